// tests/physics/vec2_test.cpp — the numeric helpers at their edges.
#include "physics/vec2.h"

#include <gtest/gtest.h>

#include <cmath>

struct normalize_case { vec2 in, expected; const char* what; };
const normalize_case normalize_cases[] = {
    { { 0, 0 }, { 0, 0 }, "zero stays zero, not NaN" },
    { { 1e-13, 0 }, { 0, 0 }, "below the cut-off" },
    { { 1e-6, 0 }, { 1, 0 }, "just above it" },
    { { 3, 4 }, { 3 * (1 / 5.0), 4 * (1 / 5.0) }, "the reciprocal is formed once" },
};

TEST(Vec2, NormalizeGivesUnitOrZero)
{
    for (const normalize_case& c : normalize_cases)
    {
        SCOPED_TRACE(c.what);
        vec2 r = normalize(c.in);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
    }
}

TEST(Vec2, SqrtAndNearlyEqualEdges)
{
    EXPECT_EQ(guarded_sqrt(-4), -1);
    EXPECT_EQ(guarded_sqrt(0), 0);
    EXPECT_EQ(length({ 3, 4 }), 5);
    EXPECT_TRUE(std::isnan(guarded_sqrt(NAN)));
    EXPECT_TRUE(nearly_equal(0, 0));
    EXPECT_FALSE(nearly_equal(0, 1e-300));
    EXPECT_TRUE(nearly_equal(1, 1 + 1e-13));
    EXPECT_EQ(perp({ 1, 0 }), (vec2{ 0, 1 }));
    EXPECT_EQ(perp({ 0, 1 }), (vec2{ -1, 0 }));
}
