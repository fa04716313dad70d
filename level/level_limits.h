// level/level_limits.h — what a level may ask of the game beyond its file format. Outlines that
// cross cost the mesh tessellation work that grows much faster than the crossings (two crossing
// 1000-vertex zigzags took most of a minute), and solid polygons that reach beyond the collision
// grid leave nothing to collide with. Both are checked here, without GL, for the game and tools.
#pragma once

#include "level/level.h"

#include <cstdint>

// More crossings than this between the edges of the solid (non-passive) polygons: refused. The
// tessellation of 8,000 crossings takes about 0.06 s, of 40,000 half a second, of 160,000 three.
const int64_t max_outline_crossings = 10000;
// The collision grid (physics/collision_world builds it from these): one-unit cells, at most this
// many along each axis, around the solid polygons' bounding box widened by grid_margin on every
// side (plus the one cell the build adds).
const int max_grid_cells = 200;
const double grid_margin = 6;

enum class level_limit
{
    none,
    crossings,      // more than max_outline_crossings
    extent,         // the solid polygons do not fit the collision grid (or are not finite)
};

// Words for a refusal, for messages and tools ("too many outline crossings", ...).
const char* level_limit_text(level_limit limit);

// Pairs of edges of the solid polygons that cross at a point inside both (adjacent edges sharing
// a corner do not count), counted up to `stop_after`: the count stops there so that a hostile
// level costs no more than a normal one.
int64_t count_outline_crossings(const level& lev, int64_t stop_after);

// The first limit `lev` is beyond, or none.
[[nodiscard]] level_limit check_level_limits(const level& lev);
