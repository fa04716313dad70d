// tests/physics/contact_test.cpp — one wheel against the ground: resting, landing, leaving,
// rolling out of a corner and wedging in a notch.
#include "physics/contact.h"

#include "physics/outcome.h"
#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ground_world
{
    level lev;
    physics_world world;
    explicit ground_world(level l) : lev(std::move(l))
    {
        set_rate(world, 1000);
        EXPECT_TRUE(build(world, lev));
    }
};

rigid_body wheel_at(vec2 pos, vec2 velocity, double spin = 0)
{
    rigid_body b = {};
    b.pos = pos;
    b.velocity = velocity;
    b.spin = spin;
    b.radius = 0.3;
    b.mass = 10;
    b.inertia = 0.32;
    return b;
}

const vec2 wheel_gravity = { 0, -100 };

// Block to the left of x = −1 standing on a floor at y = 0.
level corner_level()
{
    level lev;
    lev.polygons.push_back(ground_polygon(
        { { -5, 5 }, { -1, 5 }, { -1, 0 }, { 10, 0 }, { 10, -5 }, { -5, -5 } }));
    return lev;
}

} // namespace

TEST(Contact, WheelComesToRestOnFlatGround)
{
    ground_world g(flat_level());
    rigid_body wheel = wheel_at({ 0, 0.295 }, { 0, -0.5 });
    integrate(g.world, wheel, wheel_gravity, 0, true);
    EXPECT_EQ(wheel.velocity.y, 0) << "the first step removes the downward velocity";
    for (int i = 0; i < 1000; ++i)
        integrate(g.world, wheel, wheel_gravity, 0, true);
    EXPECT_EQ(wheel.pos, (vec2{ 0, 0.295 }));
    EXPECT_EQ(wheel.spin, 0);
    EXPECT_EQ(g.world.event_count, 0) << "0.5 is no impact";
}

TEST(Contact, LandingReportsImpactsAboveOnePointFive)
{
    struct landing_case { double speed; int events; double value; };
    const landing_case cases[] = {
        { 1.5, 0, 0 },
        { 2, 1, 0.25 },
        { 6, 1, 0.75 },
        { 10, 1, 0.99 },
    };
    for (const landing_case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        ground_world g(flat_level());
        rigid_body wheel = wheel_at({ 0, 0.29 }, { 0, -c.speed });
        integrate(g.world, wheel, wheel_gravity, 0, true);
        EXPECT_EQ(wheel.velocity.y, 0);
        ASSERT_EQ(g.world.event_count, c.events);
        if (c.events)
        {
            EXPECT_EQ(g.world.event_kind[0], event_impact);
            EXPECT_EQ(g.world.event_value[0], c.value);
            EXPECT_EQ(g.world.event_object[0], -1);
        }
        EXPECT_EQ(wheel.pos.y, 0.295) << "pushed out to radius − 0.005";
    }
}

TEST(Contact, WheelPushedAwayFliesFreely)
{
    ground_world g(flat_level());
    const double dt = g.world.step;
    for (double vy : { 0.0, -0.005 })
    {
        SCOPED_TRACE(vy);
        rigid_body wheel = wheel_at({ 0, 0.295 }, { 0, vy }, 2);
        const vec2 lift = { 0, 200 };
        integrate(g.world, wheel, lift, 0, true);
        EXPECT_EQ(wheel.velocity.y, vy + lift.y * (1 / 10.0) * dt) << "the touching contact did not hold";
        EXPECT_EQ(wheel.spin, 2);
    }
}

TEST(Contact, KeepTestsDropTheContactTheBodyLeaves)
{
    // Resting on a floor contact q with a wall contact p on its left.
    const rigid_body body = wheel_at({ 0, 0.3 }, { 0, 0 });
    const vec2 q = { 0, 0 }, p = { -0.3, 0.3 };
    struct motion_case { vec2 velocity; double spin; bool keeps; };
    const motion_case motions[] = {
        { { 2, 0 }, 0, false },     // rolling away from the wall
        { { -2, 0 }, 0, true },     // into it
        { { 0, 0 }, 1, true },      // spinning counter-clockwise about q swings towards p
        { { 0, 0 }, -1, false },
    };
    for (const motion_case& c : motions)
    {
        rigid_body b = body;
        b.velocity = c.velocity;
        b.spin = c.spin;
        EXPECT_EQ(keeps_contact_by_motion(p, q, b), c.keeps) << c.velocity.x << " " << c.spin;
    }
    EXPECT_FALSE(keeps_contact_by_force(p, q, body, { 100, -100 }, 0));
    EXPECT_TRUE(keeps_contact_by_force(p, q, body, { -100, -100 }, 0));
    EXPECT_TRUE(keeps_contact_by_force(p, q, body, { 0, -100 }, 5));
    EXPECT_FALSE(keeps_contact_by_force(p, q, body, { 0, -100 }, -5));
}

TEST(Contact, WheelInACornerRollsOutButStopsGoingIn)
{
    const vec2 start = { -0.703, 0.297 };
    {
        SCOPED_TRACE("away from the wall: the wall contact is dropped, the wheel rolls on");
        ground_world g(corner_level());
        rigid_body wheel = wheel_at(start, { 2, 0 });
        integrate(g.world, wheel, wheel_gravity, 0, true);
        EXPECT_NEAR(wheel.velocity.x, 2, 1e-12);
        EXPECT_EQ(wheel.spin, -2 / 0.3);
        EXPECT_GT(wheel.pos.x, start.x);
    }
    {
        // Down as well as left: straight along the floor, rounding alone decides whether the
        // floor contact stays.
        SCOPED_TRACE("into the corner: both contacts hold, the wheel is stopped");
        ground_world g(corner_level());
        rigid_body wheel = wheel_at(start, { -2, -0.5 });
        wheel.angle = 0.5;
        integrate(g.world, wheel, wheel_gravity, 0, true);
        EXPECT_EQ(wheel.velocity, (vec2{ 0, 0 }));
        EXPECT_EQ(wheel.spin, 0);
        EXPECT_EQ(wheel.pos, start);
        EXPECT_EQ(wheel.angle, 0.5);
        ASSERT_EQ(g.world.event_count, 1);
        EXPECT_EQ(g.world.event_value[0], 0.25);
    }
}

TEST(Contact, WheelWedgedInAVNotchStops)
{
    level lev;
    lev.polygons.push_back(ground_polygon({ { -10, 10 }, { 0, 0 }, { 10, 10 }, { 10, -5 }, { -10, -5 } }));
    ground_world g(std::move(lev));
    // 0.42 / √2 ≈ 0.297 from each side: touching both, not pushed out.
    const vec2 start = { 0, 0.42 };
    rigid_body wheel = wheel_at(start, { 0.1, -0.5 }, 5);
    wheel.angle = 0.7;
    integrate(g.world, wheel, wheel_gravity, 0, true);
    EXPECT_EQ(wheel.velocity, (vec2{ 0, 0 }));
    EXPECT_EQ(wheel.spin, 0);
    EXPECT_EQ(wheel.pos, start);
    EXPECT_EQ(wheel.angle, 0.7);
}

// A centre exactly on the ground line gives a contact at the centre: no normal to push or roll
// along. The wheel moves freely instead of turning every value into NaN.
TEST(Contact, ContactAtTheCentreStaysFinite)
{
    ground_world g(flat_level());
    rigid_body wheel = wheel_at({ 0, 0 }, { 0.5, -1 });
    integrate(g.world, wheel, wheel_gravity, 0, true);
    EXPECT_EQ(wheel.velocity.y, -1 + wheel_gravity.y * (1 / 10.0) * g.world.step);
    EXPECT_TRUE(std::isfinite(wheel.pos.x) && std::isfinite(wheel.pos.y));
    EXPECT_TRUE(std::isfinite(wheel.spin));
}
