// tests/support/test_levels.h — pieces of levels built in memory for tests, benchmarks and the
// fuzz seeds, and a long level for measuring what grows with a level's size. (Needs nothing but
// the level model: make_fuzz_seeds compiles it without GoogleTest.)
#pragma once

#include "level/level.h"

#include <vector>

// An empty level with an identifier and a name, in the default set with the default ground and sky.
level named_level(int32_t id, const char* name);

// A polygon from points as the level file holds them (y down), solid unless `passive`.
polygon stored_polygon(std::vector<vec2> points, int32_t passive = 0);

// A polygon from points in physics coordinates (y up); the level stores y down.
polygon ground_polygon(const std::vector<vec2>& points, int32_t passive = 0);

// Two outlines of 1000 vertices zigzagging across each other over a 100-unit square round the
// origin (physics coordinates): a legal level file, but hundreds of thousands of outline crossings,
// far more than the game will tessellate.
std::vector<polygon> crossing_zigzags();

// Objects are held with y up, as the reader leaves them.
level_object make_object(object_kind kind, vec2 at, int32_t effect = 0);

// A long level: one outline of 1000 vertices (a ceiling at y = −40 and a bumpy floor 400 units
// long, as stored), 300 round rocks of 16 vertices inside it, and 120 objects every 3.3 units at
// height `object_y`: the start first, the exit last, every seventh of the others a killer, food
// otherwise. No name or identifier, and no object marked active.
level large_level(double object_y);
