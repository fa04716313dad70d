// tests/physics/physics_world_test.cpp — creating bikes, building a level and starting a run.
#include "physics/physics_world.h"

#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

TEST(PhysicsWorld, RateSetsTheStep)
{
    physics_world world;
    EXPECT_EQ(world.step, 0.0055);
    set_rate(world, 1000);
    EXPECT_EQ(world.step, 0.00016499999999999997);
}

TEST(PhysicsWorld, ResetPlacesTheBikeOnTheStartObject)
{
    level lev = flat_level();
    lev.objects[0] = make_object(object_start, { 7.3, 1.1 });
    physics_world world;
    bike_state& bike = add_bike(world);
    ASSERT_TRUE(build(world, lev));
    reset(world);

    // ox, oy is the offset that moves the model's wheel1 point (1.9, 3.0) onto the start object at
    // (7.3, 1.1). Each part is placed at its model point plus this offset, so the frame lands 0.85
    // right of and 0.6 above the start.
    const double ox = 7.3 - 1.9, oy = 1.1 - 3.0;
    EXPECT_EQ(bike.wheel1.pos.x, ox + 1.9);
    EXPECT_EQ(bike.wheel1.pos.y, oy + 3.0);
    EXPECT_EQ(bike.wheel2.pos.x, ox + 3.6);
    EXPECT_EQ(bike.frame.pos.x, ox + 2.75);
    EXPECT_EQ(bike.frame.pos.y, oy + 3.6);
    EXPECT_NEAR(bike.frame.pos.x - 7.3, 0.85, 1e-12);
    EXPECT_NEAR(bike.frame.pos.y - 1.1, 0.6, 1e-12);
    EXPECT_EQ(bike.rider.x, ox + 3.75);
    EXPECT_EQ(bike.rider.y, oy + 4.04);
    // Facing 0 at angle 0: the head sits 0.09 towards −x and 0.63 above the rider's point.
    EXPECT_EQ(bike.head.x, bike.rider.x - 0.09);
    EXPECT_EQ(bike.head.y, bike.rider.y + 0.63);

    // Derived values are compared as the exact doubles the setup yields. The anchors are the wheel
    // points relative to the frame centre, for example 1.9 − 2.75 and 3.0 − 3.6.
    EXPECT_EQ(bike.frame.inertia, 60.500000000000014);
    EXPECT_EQ(bike.wheel2.mass, 1);
    EXPECT_EQ(bike.rider_rest, 0.43999999999999995);
    EXPECT_EQ(bike.anchor1.x, -0.8500000000000001);
    EXPECT_EQ(bike.anchor1.y, -0.6000000000000001);
    EXPECT_EQ(bike.anchor2.x, 0.8500000000000001);
    EXPECT_EQ(bike.gravity, 1);
    // Timers begin at negative values, before the run's time 0.
    EXPECT_EQ(bike.kick_cw_time, -1);
    EXPECT_EQ(bike.last_kick_time, -100);
    EXPECT_EQ(bike.turn_anim.changed_at, -1000);
}

TEST(PhysicsWorld, WithoutStartObjectTheBikeKeepsModelCoordinates)
{
    level lev = flat_level();
    // With no objects at all, reset adds no offset and each part stays at its model point.
    lev.objects.clear();
    physics_world world;
    bike_state& bike = add_bike(world);
    ASSERT_TRUE(build(world, lev));
    reset(world);
    EXPECT_EQ(bike.wheel1.pos, (vec2{ 1.9, 3.0 }));
    EXPECT_EQ(bike.frame.pos, (vec2{ 2.75, 3.6 }));
}

TEST(PhysicsWorld, ResetStartsTheRunAgain)
{
    level lev = flat_level();
    lev.objects.push_back(make_object(object_food, { 20, 1 }));
    lev.objects.push_back(make_object(object_killer, { 30, 1 }));
    physics_world world;
    bike_state& bike = add_bike(world);
    world.on_outcome = [](int32_t, int32_t) {};
    ASSERT_TRUE(build(world, lev));
    reset(world);

    // Sorted: killer, food, start.
    ASSERT_EQ(lev.objects[0].kind, object_killer);
    ASSERT_EQ(lev.objects[1].kind, object_food);
    // Dirty the run state that reset must clear, plus one value it must keep, then reset again.
    lev.objects[0].active = 0;
    lev.objects[1].active = 0;
    world.food_eaten = 1;
    world.time = 3;
    world.event_count = 5;
    bike.dead = 1;
    bike.finish_time = 120;
    bike.last_kick_cw = 1;
    bike.kick_fade = 0.5;
    bike.frame.pos = { 40, 40 };

    reset(world);
    EXPECT_EQ(lev.objects[1].active, 1) << "food comes back";
    EXPECT_EQ(lev.objects[0].active, 0) << "other kinds keep their flag";
    EXPECT_EQ(world.food_eaten, 0);
    EXPECT_EQ(world.time, 0);
    EXPECT_EQ(world.event_count, 0);
    EXPECT_EQ(bike.dead, 0);
    EXPECT_EQ(bike.finish_time, 0);
    // Flat_level's start object sits at (0, 0.3), so the frame returns to that start plus the same
    // model offset.
    EXPECT_EQ(bike.frame.pos, (vec2{ (0 - 1.9) + 2.75, (0.3 - 3.0) + 3.6 }));
    EXPECT_EQ(bike.last_kick_cw, 1) << "kept from the previous run";

    // Kick_fade is checked only after a step, which recomputes it and gives 0.
    step_bike(world, bike);
    EXPECT_EQ(bike.kick_fade, 0);
}
