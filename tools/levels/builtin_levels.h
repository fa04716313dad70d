// tools/levels/builtin_levels.h — the five built-in levels, made in code: make_levels writes them,
// solve_level finds a ride through each (along tools/levels/routes.h).
//
// The first polygon outlines the air the bike rides in; the polygons nested inside it are solid
// rocks (ground is where an even number of outlines overlap). Levels run from the start towards
// −x, the way a fresh bike faces, unless they begin with a turn.
#pragma once

#include "level/level.h"

#include <cstdint>

const int builtin_level_count = 5;
const int32_t builtin_level_ids[builtin_level_count] = {
    -510327150, -211484685, -815976404, -526434234, 233320398,
};

// Level `index` (0 to 4; any other index gives the last), ready for write_level.
level make_builtin_level(int index);
