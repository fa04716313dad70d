// tools/levels/routes.h — the way a good ride goes through each built-in level, for the solver.
#pragma once

#include "level/level.h"
#include "physics/vec2.h"

#include <vector>

// Waypoints a good ride passes, start first, physics coordinates, in legs: a ride moves on to the
// next leg once it has taken all the food nearest to the legs before (a route that turns back on
// itself is two legs, and only such a route lets the solver turn round).
using route_legs = std::vector<std::vector<vec2>>;

// The route through built-in level `index` (0 to builtin_level_count − 1; any other index gives
// the last's). Some of its heights are read off `lev`: that level as make_builtin_level made it,
// or as read back from its file.
route_legs builtin_route(int index, const level& lev);
