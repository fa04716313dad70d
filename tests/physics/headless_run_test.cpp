// tests/physics/headless_run_test.cpp — playing a level from control frames: the same run as the
// clock-driven game, bit for bit, and the same on every build.
#include "physics/headless_run.h"

#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HeadlessRun, ReplaysARecordedRideToTheSameFinish)
{
    const recorded_run ride = record_ride();
    ASSERT_GT(ride.finish_time, 0) << "the fixture ride reaches the exit";
    ASSERT_GT(ride.frames.size(), 10u);

    level lev = hill_level();
    physics_world world;
    prepare_headless(world, lev);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        int32_t observed = 0;
        headless_result r = run_headless(world, ride.frames.data(), ride.frames.size(), 1000000,
                                         [&](int32_t step, const bike_state&) {
                                             EXPECT_EQ(step, observed);
                                             ++observed;
                                         });
        EXPECT_EQ(r.outcome, run_outcome::finished);
        EXPECT_EQ(r.finish_time, ride.finish_time);
        EXPECT_EQ(r.steps, ride.steps);
        EXPECT_EQ(observed, ride.steps);
        EXPECT_EQ(state_hash(*world.bikes[0]), ride.final_hash);
    }
}

// The game steps through advance, setting the controls from the replay before each step as its
// playback does; frames of the wall clock arrive at 60 per second.
TEST(HeadlessRun, MatchesTheClockDrivenGame)
{
    const recorded_run ride = record_ride();
    level lev = hill_level();
    physics_world world;
    bike_state& bike = add_bike(world);
    set_rate(world, 1000);
    ASSERT_TRUE(build(world, lev));
    reset(world);
    set_start_clock(world, 5.0);

    int32_t step_counter = 0;
    size_t playback_index = 0;
    int32_t finished = 0;
    world.on_outcome = [&](int32_t kind, int32_t value) {
        if (kind == outcome_finished)
            finished = value;
        if (kind != outcome_before_step)
            return;
        if (playback_index < ride.frames.size() && ride.frames[playback_index].step == step_counter)
        {
            apply_controls(bike, ride.frames[playback_index++].controls);
        }
        ++step_counter;
    };
    for (int frame = 1; finished == 0 && frame < 60 * 60; ++frame)
        advance(world, 5.0 + frame / 60.0);
    EXPECT_EQ(finished, ride.finish_time);
    EXPECT_EQ(step_counter, ride.steps);
    EXPECT_EQ(state_hash(bike), ride.final_hash);

    // Frames far apart (a slow machine, a stalled window): every advance reaches its cap and the
    // clock slips, yet the steps and their controls are the same, and so is the run.
    reset(world);
    set_start_clock(world, 5.0);
    step_counter = 0;
    playback_index = 0;
    finished = 0;
    for (int frame = 1; finished == 0 && frame < 60 * 60; ++frame)
        advance(world, 5.0 + frame * 2.0);
    EXPECT_EQ(finished, ride.finish_time);
    EXPECT_EQ(step_counter, ride.steps);
    EXPECT_EQ(state_hash(bike), ride.final_hash);
    EXPECT_GT(world.start_clock, 5.0 + 100) << "the clock slipped on every frame";
}

// Pinned across builds: a Debug or sanitizer build must give the Release build's trajectory.
// A change here means the arithmetic of the step changed, and recorded replays no longer replay.
TEST(HeadlessRun, FixedRideHasTheKnownFinalState)
{
    const recorded_run ride = record_ride();
    EXPECT_EQ(ride.finish_time, 3123);
    EXPECT_EQ(ride.steps, 82687);
    EXPECT_EQ(ride.final_hash, 4276314668209710577ull);
}

TEST(HeadlessRun, AppliesEachFrameAtItsStepOnly)
{
    level lev = flat_level();
    physics_world world;
    prepare_headless(world, lev);
    const control_frame frames[] = {
        { 0, { 1, 0, 0, 0, 0 } },
        { 10, { 0, 1, 0, 0, 0 } },
        { 10, { 0, 0, 0, 0, 1 } },    // a second frame for step 10 comes too late: never applied
        { 20, { 1, 0, 0, 0, 0 } },
    };
    std::vector<int> throttle, brake, turn;
    headless_result r = run_headless(world, frames, 4, 30, [&](int32_t, const bike_state& b) {
        throttle.push_back(b.throttle);
        brake.push_back(b.brake);
        turn.push_back(b.turn);
    });
    EXPECT_EQ(r.outcome, run_outcome::none);
    EXPECT_EQ(r.steps, 30);
    ASSERT_EQ(throttle.size(), 30u);
    EXPECT_EQ(throttle[9], 1);
    EXPECT_EQ(throttle[10], 0);
    EXPECT_EQ(brake[10], 1);
    EXPECT_EQ(brake[29], 1) << "the late frame blocks the ones after it";
    EXPECT_EQ(turn[29], 0);
    EXPECT_EQ(throttle[29], 0);
}

// Each control reaches the bike's field of the same name and comes back from it: a crossed pair
// (the two kicks, say) would play every recorded run with the wrong controls.
TEST(BikeControls, EachControlReachesItsOwnField)
{
    struct control_case { bike_controls controls; uint8_t bike_state::* field; const char* what; };
    const control_case cases[] = {
        { { 1, 0, 0, 0, 0 }, &bike_state::throttle, "throttle" },
        { { 0, 1, 0, 0, 0 }, &bike_state::brake, "brake" },
        { { 0, 0, 1, 0, 0 }, &bike_state::kick_ccw, "kick_ccw" },
        { { 0, 0, 0, 1, 0 }, &bike_state::kick_cw, "kick_cw" },
        { { 0, 0, 0, 0, 1 }, &bike_state::turn, "turn" },
    };
    for (const control_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bike_state bike = {};
        bike.throttle = bike.brake = bike.kick_ccw = bike.kick_cw = bike.turn = 1;
        apply_controls(bike, c.controls);
        EXPECT_EQ(bike.throttle + bike.brake + bike.kick_ccw + bike.kick_cw + bike.turn, 1);
        EXPECT_EQ(bike.*c.field, 1);
        EXPECT_EQ(controls_of(bike), c.controls);
    }
}
