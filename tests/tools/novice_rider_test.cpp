// tests/tools/novice_rider_test.cpp — the novice rider keeps a beginner's limits on a fixed seed:
// it reacts to pictures at least 200 ms old with delays drawn per reaction, changes keys at most
// six times a second, turns round only for a goal behind it, and its replay is the ride it made.
#include "tools/novice_rider.h"

#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

const int32_t two_minutes = 2 * 60 * 2648;

// A flat room 110 units long with a roof 10 up; food 0.85 over the floor, in a rolling wheel's
// reach, and the exit 70 units ahead of the start (the way a fresh bike drives).
level room(double food_x)
{
    level lev;
    lev.polygons.push_back(ground_polygon({ { -80, 10 }, { 30, 10 }, { 30, 0 }, { -80, 0 } }));
    lev.objects.push_back(make_object(object_start, { 0, 0.3 }));
    lev.objects.push_back(make_object(object_food, { food_x, 0.85 }));
    lev.objects.push_back(make_object(object_exit, { -70, 0.85 }));
    return lev;
}

bool same_frames(const replay& a, const replay& b)
{
    if (a.frames.size() != b.frames.size())
        return false;
    for (size_t i = 0; i < a.frames.size(); ++i)
        if (a.frames[i].step != b.frames[i].step || !(a.frames[i].controls == b.frames[i].controls))
            return false;
    return true;
}

}

TEST(NoviceRider, ReactsLateAndNotTooOften)
{
    for (uint32_t seed : { 1u, 7u, 1234u })
    {
        SCOPED_TRACE(seed);
        level lev = hill_level();
        novice_attempt a = ride_novice(lev, "hill.lev", seed, two_minutes);
        ASSERT_GT(a.changes.size(), 3u) << "it rode";
        std::set<int32_t> delays;
        for (size_t i = 0; i < a.changes.size(); ++i)
        {
            const novice_change& c = a.changes[i];
            int32_t delay = c.pressed_step - c.seen_step;
            EXPECT_GE(delay, novice_least_delay_steps) << "change " << i;
            EXPECT_LE(delay, novice_most_delay_steps) << "change " << i;
            delays.insert(delay);
            if (i > 0)
            {
                EXPECT_GE(c.pressed_step - a.changes[i - 1].pressed_step, novice_key_gap_steps) << "change " << i;
            }
            EXPECT_FALSE(c.controls.kick_ccw && c.controls.kick_cw) << "no alovolt";
        }
        EXPECT_GT(delays.size(), a.changes.size() / 2) << "delays are drawn per reaction";
        // 200 ms and 1/6 s at the game's 2647.2 steps a second.
        EXPECT_GE(novice_least_delay_steps / 2647.2, 0.2);
        EXPECT_GE(novice_key_gap_steps / 2647.2, 1 / 6.0);
    }
}

TEST(NoviceRider, ItsReplayIsTheRideAndSeedsDiffer)
{
    level lev = room(-40);
    novice_attempt a = ride_novice(lev, "room.lev", 5, two_minutes);
    novice_attempt again = ride_novice(lev, "room.lev", 5, two_minutes);
    novice_attempt other = ride_novice(lev, "room.lev", 6, two_minutes);
    EXPECT_TRUE(same_frames(a.record, again.record)) << "the same seed rides the same";
    EXPECT_FALSE(same_frames(a.record, other.record)) << "another seed rides otherwise";
    EXPECT_STREQ(a.record.level_file, "room.lev");
    ASSERT_EQ(a.outcome, run_outcome::finished) << "the flat room is finished";
    EXPECT_EQ(a.record.result, a.finish_time);

    physics_world world;
    prepare_headless(world, lev);
    world.on_outcome = [](int32_t, int32_t) {};
    const std::vector<control_frame> frames = playback_frames(a.record);
    headless_result run = run_headless(world, frames.data(), frames.size(), recorded_steps(a.record) + 10);
    EXPECT_EQ(run.outcome, run_outcome::finished);
    EXPECT_EQ(run.finish_time, a.finish_time);
    EXPECT_EQ(run.steps, a.steps);
}

// Everything ahead: it never turns. The only food behind the start: it turns round for it.
TEST(NoviceRider, TurnsRoundOnlyForAGoalBehind)
{
    struct turn_case
    {
        const char* name;
        double food_x;
        bool turns;
    };
    const turn_case cases[] = {
        { "food ahead", -40, false },
        { "food behind", 12, true },
    };
    for (const turn_case& t : cases)
    {
        SCOPED_TRACE(t.name);
        level lev = room(t.food_x);
        novice_attempt a = ride_novice(lev, "room.lev", 3, 30 * 2648);
        bool turned = false;
        for (const novice_change& c : a.changes)
            turned = turned || c.controls.turn;
        EXPECT_EQ(turned, t.turns);
        if (!t.turns)
        {
            EXPECT_EQ(a.outcome, run_outcome::finished);
        }
    }
}
