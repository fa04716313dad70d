// tests/physics/vec2_test.cpp — the numeric helpers at their edges.
#include "physics/vec2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Each case pairs an input with its exact result. The cut-off for normalize lies between 1e-13 and
// 1e-6, and the last case expects multiplication by 1/5, which can differ from division by 5 in
// the last bit.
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
        // Components are compared exactly, so a one-ulp difference fails.
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
    }
}

TEST(Vec2, SqrtAndNearlyEqualEdges)
{
    // A negative argument gives -1 rather than NaN, yet NaN passes through. Nearly_equal accepts 1
    // + 1e-13 but rejects 1e-300 against 0, which no single absolute tolerance could do.
    EXPECT_EQ(guarded_sqrt(-4), -1);
    EXPECT_EQ(guarded_sqrt(0), 0);
    EXPECT_EQ(length({ 3, 4 }), 5);
    EXPECT_TRUE(std::isnan(guarded_sqrt(NAN)));
    EXPECT_TRUE(nearly_equal(0, 0));
    EXPECT_FALSE(nearly_equal(0, 1e-300));
    EXPECT_TRUE(nearly_equal(1, 1 + 1e-13));
    // Perp turns (x, y) into (−y, x), a quarter turn counter-clockwise.
    EXPECT_EQ(perp({ 1, 0 }), (vec2{ 0, 1 }));
    EXPECT_EQ(perp({ 0, 1 }), (vec2{ -1, 0 }));
}

// The shortcut must give length(v) < r exactly: vectors a few ulps either side of r, at every
// scale the game meets and at the extremes where r² rounds badly, and the non-finite values.
TEST(Vec2, ShorterThanAgreesWithLengthAtTheBoundary)
{
    // The radii include zero, a negative value, NaN, infinity, and tiny or huge magnitudes where
    // r² underflows or overflows.
    const double radii[] = { 0.3, 0.158, 0.1, 1, 1e-140, 1e-155, 1e-160, 1e-300, 1e150, 1e-150,
                             0, -0.3, NAN, INFINITY };
    for (double r : radii)
    {
        SCOPED_TRACE(r);
        // The bound is formed once per radius and passed to every shorter_than call for that
        // radius.
        const double beyond = certainly_beyond_squared(r);
        for (double angle = 0; angle < 6.3; angle += 0.37)
        {
            for (int ulps = -8; ulps <= 8; ++ulps)
            {
                // Probe lengths start from |r|, or from 1 when r is not finite. They are stepped
                // |ulps| times towards 0 or infinity, so −8..8 straddles the boundary.
                double l = std::isfinite(r) ? std::fabs(r) : 1;
                for (int k = 0; k < std::abs(ulps); ++k)
                    l = std::nextafter(l, ulps < 0 ? 0.0 : INFINITY);
                // Cos and sin round, so length(v) need not equal l, which is why the expectation
                // uses length(v) itself.
                const vec2 v = { l * std::cos(angle), l * std::sin(angle) };
                EXPECT_EQ(shorter_than(v, r, beyond), length(v) < r) << angle << " " << ulps;
            }
        }
        // Zero, NaN, infinity, a vector whose squared length overflows, and points just outside
        // and inside r.
        for (vec2 v : { vec2{ 0, 0 }, vec2{ NAN, 0 }, vec2{ INFINITY, 0 }, vec2{ 1e200, 1e200 },
                        vec2{ 1.0000001 * r, 0 }, vec2{ 0, 0.9999999 * r } })
            EXPECT_EQ(shorter_than(v, r, beyond), length(v) < r) << v.x << " " << v.y;
    }
}

// The two-lane operators must give the written scalar results bit for bit (a reciprocal
// multiply, a fused operation or swapped lanes would break replays).
TEST(Vec2, OperatorsEqualTheirScalarForms)
{
    // Memcmp compares bit patterns, so −0.0 differs from 0.0 and NaN matches itself, which ==
    // cannot show.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The values include negative zero, a subnormal, infinity, a value whose products overflow,
    // and 0.1 + 0.2, which is not 0.3.
    const double values[] = { 0.3, -0.0, 1.0 / 3, 2.2893772893772897, -7.25e-9, 1e300, 3e-310,
                              INFINITY, 0.1 + 0.2 };
    for (double ax : values)
        for (double ay : values)
            for (double s : { 0.7, -3.0, 1e-5, 10.0 / 3 })
            {
                // B's lanes are built unequally from a and s, so swapped lanes would change a
                // result.
                const vec2 a = { ax, ay }, b = { ay * s, ax - s };
                SCOPED_TRACE(testing::Message() << ax << " " << ay << " " << s);
                EXPECT_TRUE(same((a + b).x, ax + b.x) && same((a + b).y, ay + b.y));
                EXPECT_TRUE(same((a - b).x, ax - b.x) && same((a - b).y, ay - b.y));
                EXPECT_TRUE(same((-a).x, -ax) && same((-a).y, -ay));
                EXPECT_TRUE(same((s * a).x, s * ax) && same((a * s).y, ay * s));
                EXPECT_TRUE(same((a / s).x, ax / s) && same((a / s).y, ay / s));
                EXPECT_TRUE(same(dot(a, b), ax * b.x + ay * b.y));
                // Compound assignment is checked as the same two scalar steps, in order.
                vec2 c = a;
                c += b;
                c -= a;
                EXPECT_TRUE(same(c.x, (ax + b.x) - ax) && same(c.y, (ay + b.y) - ay));
            }
}
