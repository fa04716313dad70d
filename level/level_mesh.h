// level/level_mesh.h — the level's polygons as two filled, textured areas: the ground (inside an
// even number of polygons, within a rectangle 30 units beyond the level) and the sky (inside an odd
// number), tessellated by GLU and compiled into the scene's two display lists.
// Coordinates are as stored in the level file (y down), which is how the scene draws them.
#pragma once

#include "framework/draw.h"
#include "physics/vec2.h"

#include <cstddef>
#include <vector>

struct level;
struct scene;

// A closed outline; the last point joins the first.
using contour = std::vector<vec2>;

// How far the ground rectangle reaches beyond the level's bounds on every side, level units.
const double ground_margin = 30;

// The outlines the meshes are made of: first the rectangle ground_margin beyond the level's bounds
// (corners in the order min-min, max-min, max-max, min-max), then a copy of every polygon that is
// not passive, in level order.
std::vector<contour> level_contours(const level& lev);

// Stores `lev` in the scene and replaces its ground and sky lists (deleting the old ones): the
// ground drawn with the scene's ground texture at offset (0, 0), the sky with its sky texture at
// offset (0, 5), both at 48 texture pixels per level unit. Passive polygons are left out. A missing
// texture gives an empty list. Needs the GL context current.
void build_level_meshes(scene& s, level& lev);

// The filled area of the `count` contours from `contours` on, under the odd winding rule, as the triangles, fans
// and strips GLU delivers. Crossing contours are split where they cross. Needs no GL context; not
// reentrant (one tessellation at a time). A GLU error prints "[OVK] gluTess error: %s\n" and the
// mesh keeps what was delivered.
ovk::mesh tessellate(const contour* contours, size_t count);
