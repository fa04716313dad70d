// tests/level/level_limits_test.cpp — the limits the game refuses a level beyond: outline crossings
// (what makes tessellation explode) and the extent of the collision grid.
#include "level/level_limits.h"

#include "physics/collision_world.h"
#include "physics/physics_world.h"
#include "tests/support/test_levels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

// `teeth` vertices zigzagging across a 100-unit square along x (or along y), closed behind it:
// two of them cross about teeth² times.
polygon zigzag(int teeth, bool along_y)
{
    std::vector<vec2> v;
    for (int i = 0; i < teeth; ++i)
    {
        const double run = i * 100.0 / teeth + 0.37, rise = i % 2 ? 100 : 0;
        v.push_back(along_y ? vec2{ rise, run } : vec2{ run, rise });
    }
    v.push_back(along_y ? vec2{ -5, 110 } : vec2{ 110, -5 });
    v.push_back({ -5, -5 });
    return stored_polygon(v);
}

level level_of(std::vector<polygon> polygons)
{
    level lev;
    lev.polygons = std::move(polygons);
    return lev;
}

const polygon square = stored_polygon({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });

} // namespace

TEST(LevelLimits, CountsCrossingsOfSolidOutlines)
{
    struct crossing_case { const char* what; level lev; int64_t crossings; };
    const crossing_case cases[] = {
        { "one square", level_of({ square }), 0 },
        { "a square inside another", level_of({ square, stored_polygon({ { 2, 2 }, { 8, 2 }, { 8, 8 }, { 2, 8 } }) }), 0 },
        { "two overlapping squares", level_of({ square, stored_polygon({ { 5, 5 }, { 15, 5 }, { 15, 15 }, { 5, 15 } }) }), 2 },
        { "a figure of eight crosses itself", level_of({ stored_polygon({ { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }) }), 1 },
        { "touching at a corner is no crossing", level_of({ square, stored_polygon({ { 10, 10 }, { 20, 10 }, { 20, 20 } }) }), 0 },
        { "a passive polygon is not drawn", level_of({ square, stored_polygon({ { 5, 5 }, { 15, 5 }, { 15, 15 } }, 1) }), 0 },
    };
    for (const crossing_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(count_outline_crossings(c.lev, 1 << 30), c.crossings);
    }
}

// The sweep skips pairs whose x ranges are apart; every pair tested one by one must agree.
TEST(LevelLimits, SweepCountsWhatEveryPairGives)
{
    for (int teeth : { 4, 17, 60 })
    {
        SCOPED_TRACE(teeth);
        const level lev = level_of({ zigzag(teeth, false), zigzag(teeth, true), square });
        std::vector<std::pair<vec2, vec2>> edges;
        for (const polygon& p : lev.polygons)
            for (size_t i = 0; i < p.vertices.size(); ++i)
                edges.push_back({ p.vertices[i], p.vertices[(i + 1) % p.vertices.size()] });
        auto side = [](vec2 a, vec2 b, vec2 c) {
            double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            return v > 0 ? 1 : v < 0 ? -1 : 0;
        };
        int64_t expected = 0;
        for (size_t i = 0; i < edges.size(); ++i)
            for (size_t j = i + 1; j < edges.size(); ++j)
            {
                auto [a, b] = edges[i];
                auto [c, d] = edges[j];
                expected += side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
            }
        EXPECT_GT(expected, teeth * teeth / 4);
        EXPECT_EQ(count_outline_crossings(lev, 1 << 30), expected);
    }
}

// Two crossing 1000-vertex zigzags froze the game for most of a minute in the tessellator; the
// count stops at the limit, so refusing them costs no more than a millisecond or so.
TEST(LevelLimits, RefusesTooManyCrossingsQuickly)
{
    const level lev = level_of({ zigzag(1000, false), zigzag(1000, true), zigzag(1000, false) });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(check_level_limits(lev), level_limit::crossings);
    EXPECT_EQ(count_outline_crossings(lev, max_outline_crossings + 1), max_outline_crossings + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    EXPECT_EQ(check_level_limits(level_of({ zigzag(90, false), zigzag(90, true) })), level_limit::none)
        << "about 8,000 crossings: tessellated in a twentieth of a second";
    EXPECT_STREQ(level_limit_text(level_limit::crossings), "too many outline crossings");
}

// The game refuses exactly the levels whose collision grid would not be built (the bike would
// fall through everything).
TEST(LevelLimits, ExtentMatchesTheCollisionGrid)
{
    const double huge = std::numeric_limits<double>::max();
    struct extent_case { const char* what; level lev; bool fits; };
    const extent_case cases[] = {
        { "187 units wide", level_of({ stored_polygon({ { 0, 0 }, { 187, 0 }, { 187, 10 } }) }), true },
        { "188.5 units wide", level_of({ stored_polygon({ { 0, 0 }, { 188.5, 0 }, { 188.5, 10 } }) }), false },
        { "188.5 units high", level_of({ stored_polygon({ { 0, 0 }, { 10, 0 }, { 10, 188.5 } }) }), false },
        { "a triangle at the largest doubles", level_of({ stored_polygon({ { -huge, -huge }, { huge, -huge }, { 0, huge } }) }), false },
        { "a box 1e15 wide", level_of({ stored_polygon({ { -5e14, 0 }, { 5e14, 0 }, { 5e14, 10 }, { -5e14, 10 } }) }), false },
        { "far away but small", level_of({ stored_polygon({ { 1e6, 1e6 }, { 1e6 + 50, 1e6 }, { 1e6, 1e6 + 50 } }) }), true },
        { "a wide passive polygon is not solid",
          level_of({ square, stored_polygon({ { -500, 0 }, { 500, 0 }, { 0, 5 } }, 1) }), true },
    };
    for (const extent_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level lev = c.lev;
        lev.objects.push_back(make_object(object_start, { 1, -1 }));
        EXPECT_EQ(check_level_limits(lev) == level_limit::none, c.fits);
        physics_world world;
        ASSERT_TRUE(build(world, lev));
        EXPECT_EQ(!world.collision->cells.empty(), c.fits);
    }
}
