// tests/physics/step_test.cpp — the fixed-step loop and the controls of one bike's step.
#include "physics/step.h"

#include "physics/outcome.h"
#include "tests/physics/bike_levels.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A world with one bike and the game's rate. `lev` must outlive it.
struct bike_world
{
    physics_world world;
    bike_state* bike = nullptr;
    int before_step_calls = 0;
    std::vector<std::pair<int32_t, int32_t>> outcomes;

    explicit bike_world(level& lev)
    {
        bike = &add_bike(world);
        set_rate(world, 1000);
        world.on_outcome = [this](int32_t kind, int32_t value) {
            if (kind == outcome_before_step)
                ++before_step_calls;
            else
                outcomes.push_back({ kind, value });
        };
        EXPECT_TRUE(build(world, lev));
        reset(world);
    }
    // What advance does for one step.
    void step()
    {
        step_bike(world, *bike);
        world.time = world.time + world.step;
    }
};

// No ground at all: the bike falls freely, nothing but the controls acts on its spins.
level empty_level()
{
    level lev;
    lev.objects.push_back(make_object(object_start, { 0, 0 }));
    return lev;
}

} // namespace

TEST(Advance, RunsOnlyWholeStepsBehindTheClock)
{
    level lev = empty_level();
    bike_world w(lev);
    set_start_clock(w.world, 100);
    const double step = w.world.step;
    const double threshold = seconds_per_time_unit * (step + 1e-6);

    advance(w.world, 100 + threshold * 0.999);
    EXPECT_EQ(w.world.time, 0);
    advance(w.world, 50);
    EXPECT_EQ(w.world.time, 0) << "a clock earlier than the start runs nothing";
    EXPECT_EQ(w.before_step_calls, 0);

    advance(w.world, 100 + threshold * 1.001);
    EXPECT_EQ(w.world.time, step);
    EXPECT_EQ(w.before_step_calls, 1);

    // Catching up a fifth of a wall-clock second: the loop's own sum decides the count.
    const double now = 100.2;
    advance(w.world, now);
    double target = (now - 100) / seconds_per_time_unit - 1e-6;
    double t = step;
    int expected = 1;
    while (t + step <= target)
    {
        t = t + step;
        ++expected;
    }
    EXPECT_EQ(w.world.time, t);
    EXPECT_EQ(w.before_step_calls, expected);
    EXPECT_GT(expected, 520);
    EXPECT_LT(expected, 540);
    EXPECT_EQ(w.world.start_clock, 100) << "below the budget nothing slips";
}

// A step slower than the clock made every frame catch up longer than the last (a minute for
// Escape to be seen). One advance now runs at most max_catch_up_seconds of steps and lets the
// start clock slip by the rest, as if the game had been paused.
TEST(Advance, CatchUpIsCappedAndTheClockSlips)
{
    level lev = empty_level();
    bike_world w(lev);
    set_start_clock(w.world, 100);
    const double budget_steps = max_catch_up_seconds / seconds_per_time_unit / w.world.step;

    advance(w.world, 100 + 3600);
    EXPECT_EQ(w.before_step_calls, int(std::ceil(budget_steps)));
    EXPECT_NEAR(w.world.time, w.before_step_calls * w.world.step, w.world.step / 100);
    // The simulation now stands at the clock: the same moment runs nothing more ...
    const int after_cap = w.before_step_calls;
    advance(w.world, 100 + 3600);
    EXPECT_EQ(w.before_step_calls, after_cap);
    // ... and a later frame runs only what its own time asks for.
    advance(w.world, 100 + 3600 + 0.1);
    const int frame_steps = w.before_step_calls - after_cap;
    EXPECT_GT(frame_steps, 250);
    EXPECT_LT(frame_steps, 280);
}

TEST(Advance, OwnerStopsTheStepsInProgress)
{
    level lev = empty_level();
    bike_world w(lev);
    w.world.on_outcome = [&](int32_t kind, int32_t) {
        if (kind == outcome_before_step && ++w.before_step_calls == 10)
            w.world.stop_advance = true;
    };
    advance(w.world, 0.2);
    EXPECT_EQ(w.before_step_calls, 10) << "the step that asked still runs, no later one";
    EXPECT_EQ(w.world.time, 10 * w.world.step);
    EXPECT_FALSE(w.world.stop_advance) << "the next advance runs again";
    advance(w.world, 0.2);
    EXPECT_GT(w.before_step_calls, 500);
}

TEST(Advance, TimeRunsOnWithoutLiveBikes)
{
    level lev = empty_level();
    bike_world w(lev);
    w.bike->dead = 1;
    advance(w.world, 1);
    EXPECT_GT(w.world.time, 0);
    EXPECT_EQ(w.before_step_calls, 0);
    EXPECT_EQ(w.bike->frame.pos.y, (0 - 3.0) + 3.6) << "a dead bike is not stepped";
}

TEST(Step, HeldTurnTurnsOnce)
{
    level lev = empty_level();
    bike_world w(lev);
    w.bike->turn = 1;
    for (int i = 0; i < 50; ++i)
        w.step();
    EXPECT_EQ(w.bike->facing, 1);
    EXPECT_EQ(w.bike->turn_anim.state, 1u);
    w.bike->turn = 0;
    w.step();
    EXPECT_EQ(w.bike->facing, 1);
    w.bike->turn = 1;
    w.step();
    EXPECT_EQ(w.bike->facing, 0);
}

TEST(Step, DeadBikeHasItsControlsCleared)
{
    level lev = empty_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    b.dead = 1;
    b.throttle = b.brake = b.kick_ccw = b.kick_cw = b.turn = 1;
    w.step();
    EXPECT_EQ(b.throttle + b.brake + b.kick_ccw + b.kick_cw + b.turn, 0);
    EXPECT_EQ(b.facing, 0);
    EXPECT_EQ(b.turn_was_on, 0);
    EXPECT_EQ(b.last_kick_time, -100) << "no kick fired";
}

TEST(Step, BothKicksFireInOneStepAndAreUndone)
{
    level lev = empty_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    w.step();
    const double spin_before = b.frame.spin;
    b.kick_cw = b.kick_ccw = 1;
    const double kick_time = w.world.time;
    w.step();
    EXPECT_EQ(b.last_kick_time, kick_time);
    EXPECT_EQ(b.last_kick_cw, 0) << "the counter-clockwise kick fires second";
    EXPECT_EQ(b.kick_cw_on, 1);
    EXPECT_EQ(b.kick_ccw_on, 1);
    EXPECT_EQ(b.kick_cw_spin, spin_before);
    EXPECT_EQ(b.kick_ccw_spin, spin_before - 12);
    // Free fall, no ground: only the kicks change the frame's spin (suspension torques stay tiny).
    EXPECT_NEAR(b.frame.spin, spin_before, 1e-6);
    EXPECT_EQ(w.world.event_count, 0) << "kick events were drained";

    b.kick_cw = b.kick_ccw = 0;
    while (w.world.time <= kick_time + 0.1)
    {
        w.step();
        ASSERT_EQ(b.kick_cw_on, 1);
    }
    w.step();
    EXPECT_EQ(b.kick_cw_on, 0);
    EXPECT_EQ(b.kick_ccw_on, 0);
    EXPECT_EQ(b.kick_cw_spin, -1);
    EXPECT_EQ(b.kick_ccw_time, -1);
}

TEST(Step, KickNeedsFourTenthsSinceTheLastAndAHeldFlag)
{
    level lev = empty_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    b.kick_ccw = 1;
    w.step();
    const double first = b.last_kick_time;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(b.kick_fade, 0) << "x is computed before the kick";
    w.step();
    EXPECT_EQ(b.kick_fade, 1 - (w.world.step - first) / 0.4);

    // Held throughout: the next kick fires at the first step later than 0.4 after the first.
    while (w.world.time <= first + 0.4)
    {
        w.step();
        ASSERT_EQ(b.last_kick_time, first);
    }
    const double second_time = w.world.time;
    w.step();
    EXPECT_EQ(b.last_kick_time, second_time);

    // Released while the time passes: nothing fires until the flag is held again.
    b.kick_ccw = 0;
    while (w.world.time <= second_time + 0.6)
        w.step();
    EXPECT_EQ(b.last_kick_time, second_time);
    b.kick_cw = 1;
    const double third_time = w.world.time;
    w.step();
    EXPECT_EQ(b.last_kick_time, third_time);
    EXPECT_EQ(b.last_kick_cw, 1);
}

TEST(Step, ThrottleStopsAtTheSpinLimit)
{
    struct throttle_case { uint8_t facing; double spin; bool torque; const char* what; };
    const throttle_case cases[] = {
        { 0, 109.99, true, "facing 0 below 110" },
        { 0, 110, false, "facing 0 at 110" },
        { 0, 150, false, "facing 0 beyond" },
        { 1, -109.99, true, "facing 1 below 110 the other way" },
        { 1, -110, false, "facing 1 at -110" },
    };
    for (const throttle_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level lev = empty_level();
        bike_world w(lev);
        bike_state& b = *w.bike;
        b.facing = c.facing;
        b.turn_anim.state = c.facing;
        rigid_body& driven = c.facing == 0 ? b.wheel2 : b.wheel1;
        driven.spin = c.spin;
        b.throttle = 1;
        w.step();
        // In the air a wheel's spin changes only by its own torque.
        double torque = c.torque ? (c.facing == 0 ? 600 : -600) : 0;
        EXPECT_EQ(driven.spin, c.spin + (torque / 0.32) * w.world.step);
    }
}

TEST(Step, BrakeLocksWheelAnglesWithoutWrapping)
{
    level lev = empty_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    b.wheel1.angle = 3.2;
    b.wheel2.angle = -3.3;
    b.brake = 1;
    w.step();
    EXPECT_EQ(b.brake_angle1, 3.2);
    EXPECT_EQ(b.brake_angle2, -3.3);
    EXPECT_GT(b.wheel1.angle, 3.141592);
    EXPECT_LT(b.wheel2.angle, -3.141592);
    // The brake's spring holds the captured angles: the torque is −1000 · 0 − 100 · (0 − 0).
    EXPECT_EQ(b.wheel1.angle, 3.2);

    b.brake = 0;
    w.step();
    EXPECT_EQ(b.brake_was_on, 0);
    EXPECT_EQ(b.wheel1.angle, 3.2 - 6.283184);
    EXPECT_EQ(b.wheel2.angle, -3.3 + 6.283184);
}

TEST(Step, FirstStepClampsTheRiderIntoItsRegion)
{
    level lev = flat_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    // Facing 0, angle 0: the rider's point starts 1.0 behind the frame centre along the axis.
    ASSERT_EQ(b.rider.x - b.frame.pos.x, 1.0);
    const vec2 a = { std::cos(0.0), std::sin(0.0) };
    const vec2 n = perp(a);
    // A zero step leaves the spring's move out and shows the clamp alone.
    rider_step(b, 0, unit_down, a, n);

    const double scale = 0.48 / std::sqrt(3.4082840236686387 * (0.26 * 0.26) + 0.48 * 0.48);
    const double e = 0.26 * scale, h = 0.48 * scale;
    EXPECT_EQ(e, 0.18384776310850234);
    EXPECT_EQ(h, 0.3394112549695428);
    EXPECT_EQ(b.rider.x, (b.frame.pos.x + e * a.x) + h * n.x);
    EXPECT_EQ(b.rider.y, (b.frame.pos.y + e * a.y) + h * n.y);
    EXPECT_NEAR(b.rider.x - b.frame.pos.x, 0.18384776310850234, 1e-15);
    EXPECT_NEAR(b.rider.y - b.frame.pos.y, 0.3394112549695428, 1e-15);
}

// At the rest point the spring has no direction: its guard keeps the force 0 instead of 0 · ∞.
TEST(Step, RiderAtRestFeelsOnlyGravity)
{
    level lev = flat_level();
    bike_world w(lev);
    bike_state& b = *w.bike;
    const vec2 a = { 1, 0 }, n = perp(a);
    b.rider = b.frame.pos + b.rider_rest * n;
    b.rider_velocity = { 0, 0 };
    rider_step(b, w.world.step, unit_down, a, n);
    EXPECT_EQ(b.rider_velocity.y, (-10 * 200.0) * (1 / 200.0) * w.world.step);
    EXPECT_EQ(b.rider_velocity.x, 0);
}

TEST(Step, TurnTimerBlendsBackFromWhereItStood)
{
    turn_timer timer = { 0, -1000, -1000, 0, 0 };
    update_timer(timer, 2.0, true);
    EXPECT_EQ(timer.changed_at, 2.0);
    EXPECT_EQ(timer.ref_time, 2.0);
    EXPECT_EQ(timer.blend, 1);
    update_timer(timer, 2.25, true);
    EXPECT_EQ(timer.blend, 1 - 2 * 0.25);
    EXPECT_EQ(timer.progress, 0.25 / 0.35);
    // Turned back halfway through: the blend continues from 0.5 instead of jumping.
    update_timer(timer, 2.25, false);
    EXPECT_EQ(timer.ref_time, ((2.25 - 2.0) + 2.25) - 0.5);
    EXPECT_EQ(timer.blend, 2 * (2.25 - timer.ref_time));
    EXPECT_EQ(timer.blend, 0.5);
    EXPECT_EQ(timer.progress, 0);
    update_timer(timer, 3.0, false);
    EXPECT_EQ(timer.blend, 1);
    EXPECT_EQ(timer.progress, 1);
}

// The shortcut that spares the second sincos may only say "not down" when the exact direction
// agrees, over angles from a fraction of a turn to many turns and vectors lying across down (where
// the sign is closest to the margin); it must still decide the plain cases, and stay silent on
// huge angles, tiny vectors and NaN.
TEST(Step, NotDownVerdictAgreesWithTheExactDirection)
{
    int decided = 0, wrong = 0;
    for (double theta : { 0.0, 0.4, -1.3, 3.0, 17.25, -250.5, 9.9e5 })
    {
        const vec2 a = frame_axis(theta);
        const vec2 down = { std::cos(theta - quarter_turn), std::sin(theta - quarter_turn) };
        for (double lean = -2e-6; lean <= 2e-6; lean += 1e-7)
            for (double size : { 1e-280, 0.004, 1.0, -1.0, 3e4 })
            {
                const vec2 v = size * perp(down) + std::fabs(size) * lean * down;
                if (certainly_not_down(v, a, theta))
                {
                    ++decided;
                    if (dot(v, down) > 0)
                        ++wrong;
                }
            }
        EXPECT_TRUE(certainly_not_down(-1.0 * down, a, theta)) << theta;
        EXPECT_FALSE(certainly_not_down(down, a, theta)) << theta;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(decided, 0);
    EXPECT_FALSE(certainly_not_down({ -std::sin(2e6), std::cos(2e6) }, frame_axis(2e6), 2e6));
    EXPECT_FALSE(certainly_not_down({ 0, -1e-300 }, frame_axis(0), 0));
    EXPECT_FALSE(certainly_not_down({ NAN, -1 }, frame_axis(0), 0));
    EXPECT_FALSE(certainly_not_down({ 0, -1 }, frame_axis(NAN), NAN));
}

// A step runs a thousand times a simulated second for as long as the game is played: it may not
// touch the heap. Counted around the stepping only: a ride to the exit with food on the way, then
// one that takes a gravity food at once and turns and kicks both ways while it lasts.
TEST(Step, RidingMakesNoHeapAllocation)
{
    if (!counting_allocations)
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer, which owns operator new";
    const std::vector<control_frame> ride = record_ride().frames;
    level hills = hill_level();
    physics_world world;
    long before = allocation_count();
    prepare_headless(world, hills);
    ASSERT_GT(allocation_count(), before) << "building a world allocates: the counter must see it";

    before = allocation_count();
    headless_result run = run_headless(world, ride.data(), ride.size(), 200000);
    EXPECT_EQ(allocation_count(), before);
    EXPECT_EQ(run.outcome, run_outcome::finished);
    EXPECT_EQ(world.bikes[0]->food_eaten, 2);

    level lev = flat_level();
    lev.objects.push_back(make_object(object_food, { 0, 0.3 }, 3));    // under wheel1: left
    physics_world sideways;
    prepare_headless(sideways, lev);
    std::vector<control_frame> controls;
    for (int32_t at = 0; at < 5000; at += 100)
        controls.push_back({ at, { 1, uint8_t(at % 300 == 0), uint8_t(at % 500 == 0),
                                   uint8_t(at % 700 == 0), uint8_t(at % 400 == 0) } });
    before = allocation_count();
    run = run_headless(sideways, controls.data(), controls.size(), 5000);
    EXPECT_EQ(allocation_count(), before);
    EXPECT_EQ(sideways.bikes[0]->gravity, 2);
    EXPECT_GT(run.steps, 100);
}
