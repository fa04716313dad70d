// tests/physics/outcome_test.cpp — the end of a step: head against the ground, objects, the event
// queue and the outcome reported to the owner.
#include "physics/outcome.h"

#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using outcome_list = std::vector<std::pair<int32_t, int32_t>>;

// One bike resting on flat ground with wheel1 at (0, 0.3), wheel2 at (1.7, 0.3) and, once the
// first step has clamped the rider's point, the head near (0.94, 1.87). Objects are added before the build; find them again with `object_at`.
struct outcome_world
{
    level lev = flat_level();
    physics_world world;
    bike_state* bike = nullptr;
    outcome_list outcomes;

    void start()
    {
        bike = &add_bike(world);
        set_rate(world, 1000);
        world.on_outcome = [this](int32_t kind, int32_t value) {
            if (kind != outcome_before_step)
                outcomes.push_back({ kind, value });
        };
        EXPECT_TRUE(build(world, lev));
        reset(world);
    }
    level_object& object_at(vec2 p)
    {
        for (level_object& o : lev.objects)
            if (o.x == p.x && o.y == p.y)
                return o;
        ADD_FAILURE() << "no object at " << p.x << ", " << p.y;
        return lev.objects[0];
    }
    // One step at simulation time t (a step at time 0 cannot finish: time_cs 0 means unfinished).
    void step_at(double t)
    {
        world.time = t;
        step_bike(world, *bike);
    }
};

const vec2 wheel1_spot = { 0, 0.3 };
const vec2 wheel2_spot = { 1.7, 0.3 };
const vec2 head_spot = { 0.94, 1.87 };
const vec2 far_spot = { 30, 0.5 };

int32_t time_cs_at(double t)
{
    return int32_t(std::trunc((2.2893772893772897 * t) * 100));
}

} // namespace

TEST(Outcome, HeadOnTheGroundDiesBeforeAnyObject)
{
    outcome_world w;
    w.lev.polygons.push_back(ground_polygon({ { -5, 2 }, { 5, 2 }, { 5, 3 }, { -5, 3 } }));
    w.lev.objects.push_back(make_object(object_food, head_spot));
    w.start();
    w.bike->kick_cw = 1;
    w.step_at(1);
    EXPECT_EQ(w.outcomes, (outcome_list{ { 1, 0 } }));
    EXPECT_EQ(w.bike->dead, 1);
    EXPECT_EQ(w.bike->engine_pitch, -1);
    EXPECT_EQ(w.bike->impact, 0);
    EXPECT_EQ(w.bike->engine_on, 0);
    EXPECT_EQ(w.object_at(head_spot).active, 1) << "the food by the head was not reached";
    EXPECT_EQ(w.world.food_eaten, 0);
    ASSERT_EQ(w.world.event_count, 1) << "the kick's event stays queued";
    EXPECT_EQ(w.world.event_kind[0], event_kick_cw);
}

TEST(Outcome, KillerTouchedByTheHeadDies)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_killer, head_spot));
    w.start();
    w.step_at(1);
    EXPECT_EQ(w.outcomes, (outcome_list{ { 1, 0 } }));
    EXPECT_EQ(w.bike->dead, 1);
    EXPECT_GE(w.bike->engine_pitch, 1) << "died through the objects, not the ground";
}

TEST(Outcome, ExitWithoutFoodFinishes)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_exit, wheel1_spot));
    w.start();
    w.step_at(1);
    EXPECT_EQ(w.bike->finish_time, time_cs_at(1));
    EXPECT_EQ(w.outcomes, (outcome_list{ { 0, time_cs_at(1) } }));
}

TEST(Outcome, ExitNeedsAllFood)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_exit, wheel1_spot));
    w.lev.objects.push_back(make_object(object_food, wheel2_spot));
    w.lev.objects.push_back(make_object(object_food, far_spot));
    w.start();
    for (int i = 0; i < 5; ++i)
        w.step_at(1 + i * w.world.step);
    EXPECT_EQ(w.world.food_eaten, 1);
    EXPECT_EQ(w.bike->food_eaten, 1);
    EXPECT_TRUE(w.outcomes.empty()) << "one of two food taken";

    // The second food by the head: taken, and the scan run again finds the exit in the same step.
    level_object& second = w.object_at(far_spot);
    second.x = head_spot.x;
    second.y = head_spot.y;
    w.step_at(2);
    EXPECT_EQ(w.world.food_eaten, 2);
    EXPECT_EQ(w.outcomes, (outcome_list{ { 0, time_cs_at(2) } }));
}

TEST(Outcome, FoodEffectTurnsGravityOnlyForKnownDirections)
{
    struct effect_case { int32_t effect; int32_t gravity; };
    const effect_case cases[] = {
        { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 },
        { 0, 1 }, { 5, 1 }, { -2, 1 }, { 1000, 1 },   // no direction: gravity stays down
    };
    for (const effect_case& c : cases)
    {
        SCOPED_TRACE(c.effect);
        outcome_world w;
        w.lev.objects.push_back(make_object(object_food, far_spot, c.effect));
        w.start();
        EXPECT_EQ(apply_touch(w.world, 0, *w.bike), touch_nothing);
        EXPECT_EQ(w.bike->gravity, c.gravity);
        EXPECT_EQ(w.world.food_eaten, 1);
        EXPECT_EQ(w.lev.objects[0].active, 0);
        ASSERT_EQ(w.world.event_count, 1);
        EXPECT_EQ(w.world.event_kind[0], event_food);
        EXPECT_EQ(w.world.event_value[0], 0.99);
        w.step_at(1);
        EXPECT_TRUE(std::isfinite(w.bike->frame.pos.y));
    }
}

TEST(Outcome, GravityFoodTurnsTheBikeUp)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_food, wheel2_spot, 1));
    w.start();
    w.step_at(1);
    EXPECT_EQ(w.bike->gravity, 0);
    const double vy = w.bike->frame.velocity.y;
    w.step_at(1 + w.world.step);
    EXPECT_GT(w.bike->frame.velocity.y, vy) << "pulled upwards now";
}

// Food reached by two points in one pass used to be queued, and counted, twice.
TEST(Outcome, FoodReachedByTwoPointsCountsOnce)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_food, wheel1_spot));
    w.lev.objects.push_back(make_object(object_food, far_spot));
    w.lev.objects.push_back(make_object(object_exit, { -30, 0.5 }));
    w.start();
    w.bike->wheel2.pos = w.bike->wheel1.pos;
    w.world.time = 1;
    finish_step(w.world, *w.bike);
    EXPECT_EQ(w.bike->food_eaten, 1);
    EXPECT_EQ(w.world.food_eaten, 1);
}

TEST(Outcome, ExitAndKillerInOneStepReportFinishThenDeath)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_exit, wheel1_spot));
    w.lev.objects.push_back(make_object(object_killer, wheel2_spot));
    w.start();
    w.step_at(1);
    EXPECT_EQ(w.outcomes, (outcome_list{ { 0, time_cs_at(1) }, { 1, 0 } }));
    EXPECT_EQ(w.bike->dead, 1);
    EXPECT_EQ(w.bike->finish_time, time_cs_at(1));
}

TEST(Outcome, FinishTimeAndEngineValues)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_exit, wheel1_spot));
    w.start();
    w.world.time = 10;
    w.bike->wheel2.spin = 40;
    w.bike->throttle = 1;
    finish_step(w.world, *w.bike);
    EXPECT_EQ(w.bike->time_cs, 2289);
    EXPECT_EQ(w.bike->finish_time, 2289);
    EXPECT_EQ(w.bike->engine_pitch, 2 - std::exp(-(40 * 0.025)));
    EXPECT_EQ(w.bike->engine_on, 1);

    struct pitch_case { uint8_t facing; double spin1, spin2, pitch; };
    const pitch_case pitches[] = {
        { 0, 500, 0, 1 },                       // facing 0 reads wheel2
        { 1, -40, 500, 2 - std::exp(-1.0) },    // facing 1 reads wheel1, by its size
        { 0, 0, 1300, 2 - std::exp(-403.0) },   // 32.5 > 30 reads as 403
    };
    for (const pitch_case& c : pitches)
    {
        w.bike->facing = c.facing;
        w.bike->wheel1.spin = c.spin1;
        w.bike->wheel2.spin = c.spin2;
        finish_step(w.world, *w.bike);
        EXPECT_EQ(w.bike->engine_pitch, c.pitch) << c.spin1 << " " << c.spin2;
    }
}

TEST(Outcome, ApplyTouchRefusesAnIndexOutsideTheList)
{
    outcome_world w;
    w.lev.objects.push_back(make_object(object_killer, far_spot));
    w.start();
    for (int index : { 2, 100, -3 })
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(apply_touch(w.world, index, *w.bike), touch_nothing);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "internal error\n");
    }
    EXPECT_EQ(apply_touch(w.world, 0, *w.bike), touch_died);
}

// The touch scan's shortcut (three points in one walk, objects beyond the points' bounding box
// skipped) against the plain test of every object for every point, written out here, on random
// layouts: objects scattered round a bike-sized cluster of points, many of them a few ulps either
// side of the skip's edges, far from the origin too (where the differences round), with inactive
// objects, and now and then a NaN or an infinity.
TEST(Outcome, OneWalkOverTheObjectsFindsWhatThePlainTestFinds)
{
    uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return double(state >> 11) * 0x1p-53;               // [0, 1)
    };
    auto plain = [](const level& lev, vec2 p, double radius) {
        const double reach = radius + object_reach;
        for (size_t i = 0; i < lev.objects.size(); ++i)
        {
            const level_object& o = lev.objects[i];
            const double dx = p.x - o.x, dy = p.y - o.y;
            if (o.active && dx * dx + dy * dy < reach * reach)
                return int(i);
        }
        return -1;
    };
    const double nan_value = std::nan(""), inf = HUGE_VAL;
    const double origins[] = { 0, 3.25, -187.5, 1e6 + 0.1, -4.5e9, 1e15 };
    int touched = 0, untouched = 0;
    level lev;
    physics_world world;
    world.lev = &lev;
    for (int layout = 0; layout < 20000; ++layout)
    {
        SCOPED_TRACE(layout);
        const vec2 origin = { origins[layout % 6], origins[(layout / 6) % 6] };
        vec2 points[3];
        double radii[3];
        for (int k = 0; k < 3; ++k)
        {
            points[k] = origin + vec2{ next() * 3 - 1.5, next() * 3 - 1.5 };
            radii[k] = next() < 0.1 ? 0 : next() * 0.6;
        }
        if (layout % 97 == 0)
            points[layout % 3].x = nan_value;
        if (layout % 89 == 0)
            points[layout % 3].y = -inf;
        // The skip's edges: the box's sides pushed out by the largest reach.
        double low_x = points[0].x, high_x = low_x, low_y = points[0].y, high_y = low_y;
        double reach_max = 0;
        for (int k = 0; k < 3; ++k)
        {
            low_x = std::min(low_x, points[k].x);
            high_x = std::max(high_x, points[k].x);
            low_y = std::min(low_y, points[k].y);
            high_y = std::max(high_y, points[k].y);
            reach_max = std::max(reach_max, radii[k] + object_reach);
        }
        lev.objects.clear();
        const int count = 1 + int(next() * 30);
        for (int i = 0; i < count; ++i)
        {
            level_object o;
            const int k = int(next() * 3);
            if (next() < 0.5)
            {
                // On an edge, give or take a few ulps, level with one of the points.
                const int ulps = int(next() * 7) - 3;
                const double edges[4] = { high_x + reach_max, low_x - reach_max,
                                          high_y + reach_max, low_y - reach_max };
                const int side = int(next() * 4);
                double at = edges[side];
                for (int u = 0; u < std::abs(ulps); ++u)
                    at = std::nextafter(at, ulps > 0 ? inf : -inf);
                o.x = side < 2 ? at : points[k].x;
                o.y = side < 2 ? points[k].y : at;
            }
            else
            {
                o.x = points[k].x + next() * 4 - 2;
                o.y = points[k].y + next() * 4 - 2;
            }
            if (layout % 101 == 0 && i == 0)
                o.y = nan_value;
            o.kind = object_food;
            o.active = next() < 0.85;
            lev.objects.push_back(o);
        }

        int found[3];
        first_touched_objects(world, points, radii, found);
        for (int k = 0; k < 3; ++k)
        {
            const int expected = plain(lev, points[k], radii[k]);
            ASSERT_EQ(found[k], expected) << "point " << k;
            ASSERT_EQ(first_touched_object(world, points[k], radii[k]), expected) << "point " << k;
            (expected == -1 ? untouched : touched) += 1;
        }
    }
    // Both answers occur often, or the comparison proves little.
    EXPECT_GT(touched, 10000);
    EXPECT_GT(untouched, 10000);
}

TEST(EventQueue, KeepsTheFirstTwoHundredInOrder)
{
    physics_world world;
    for (int i = 0; i < 205; ++i)
        push_event(world, i * 0.5, i % 8, i);
    EXPECT_EQ(world.event_count, 200);
    int32_t kind, object;
    double value;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(pop_event(world, kind, value, object));
        EXPECT_EQ(object, i);
        EXPECT_EQ(kind, i % 8);
        EXPECT_EQ(value, i * 0.5);
    }
    EXPECT_FALSE(pop_event(world, kind, value, object));
    EXPECT_EQ(world.event_count, 0);
}
