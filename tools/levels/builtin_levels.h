// tools/levels/builtin_levels.h — the five built-in levels, made in code: make_levels writes them,
// solve_level finds a ride through each (along tools/levels/routes.h).
//
// The first polygon outlines the air the bike rides in; the polygons nested inside it are solid
// rocks (ground is where an even number of outlines overlap). Levels run from the start towards
// −x, the way a fresh bike faces, unless they begin with a turn.
#pragma once

#include "level/builtin_level_table.h"
#include "level/level.h"

// Level `index` (0 to builtin_level_count − 1; any other index gives the last), ready for
// write_level.
level make_builtin_level(int index);
