// tools/levels/placing.h — what a level needs besides its outlines: its name and identifier, and
// objects placed over the ground an outline has drawn.
#pragma once

#include "level/level.h"
#include "physics/vec2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Food, exits and killers float this far above the ground under them, within reach of a wheel
// rolling by (wheel centre 0.3 up, reach 0.7).
const double object_lift = 0.85;

// An object at (x, y), y up as the level writer takes it.
level_object place(object_kind kind, double x, double y, int32_t effect = 0);

// The identifier, the name, and the default set, ground and sky names.
void name_level(level& lev, int32_t id, const char* name);

// Height of the first stretch of `points` (up to `count`) that spans x; for placing objects on
// the ground a builder has drawn.
double height_at(const std::vector<vec2>& points, size_t count, double x);
