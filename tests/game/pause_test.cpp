// Pause: P, a lost focus and the modes that pause; nothing stepped while paused, the paused time
// never caught up, and the replay of a paused run finishing with the time the run had.
#include "game/screen_zirn.h"

#include "framework/gl.h"
#include "game/game_keys.h"
#include "game/replay.h"
#include "game/scene.h"
#include "physics/headless_run.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The wall clock jumps on, as if that much time had passed (the window system's clock is the
// game's now()).
void wall_clock_passes(double seconds)
{
    glfwSetTime(glfwGetTime() + seconds);
}

}

// Without the start clock moved on, the first frame after a pause would run the catch-up budget
// (0.25 s of steps) and then give the rest up; with it, only the unpaused time is stepped.
TEST(Pause, PausedTimeIsNeitherSteppedNorCaughtUp)
{
    test_game g;
    write_fixture_level(g.dir.path, 0, fixture_level(0, {}));
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->input->keys[key_up] = 1;
    g.age_run(0.2);
    z.update();
    const double time = z.world.time;
    const int32_t clock = z.bike->time_cs;
    const int32_t steps = g.ctx->step_counter;
    const double start_clock = z.world.start_clock;
    ASSERT_GT(clock, 0);

    g.press(key_pause);
    ASSERT_TRUE(z.paused);
    const double paused_at = z.pause_started;
    wall_clock_passes(30);
    for (int i = 0; i < 3; ++i)
        z.update();
    EXPECT_EQ(z.world.time, time) << "nothing is simulated";
    EXPECT_EQ(z.bike->time_cs, clock) << "the clock stands still";
    EXPECT_EQ(g.ctx->step_counter, steps);

    const double resume_low = g.ctx->now();
    g.press(key_pause);
    const double resume_high = g.ctx->now();
    EXPECT_FALSE(z.paused);

    // From here the run stands where the unpaused wall time takes it: the time since its start
    // less the paused interval (known to lie between the two readings around the resume). The
    // bounds are read around each update: a slow machine's delays are unpaused time too.
    double start = start_clock;
    auto stands_at_unpaused_time = [&](const char* when) {
        SCOPED_TRACE(when);
        const double before = g.ctx->now();
        z.update();
        const double after = g.ctx->now();
        const double low = (before - start - (resume_high - paused_at)) / seconds_per_time_unit;
        const double high = (after - start - (resume_low - paused_at)) / seconds_per_time_unit;
        EXPECT_GE(z.world.time, low - 2 * z.world.step);
        EXPECT_LE(z.world.time, high);
    };
    stands_at_unpaused_time("the first frame after the pause");
    EXPECT_GT(z.world.time, time) << "the run goes on";
    start -= 0.1;
    z.world.start_clock -= 0.1;
    stands_at_unpaused_time("a tenth of a second later");
}

// The poll inside a step sees P: the frame's remaining steps would run into the pause.
TEST(Pause, PauseSeenDuringTheStepsEndsThem)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    int calls = 0;
    deliver_before_hundredth_step(z, calls, [&] { g.press(key_pause); });
    g.age_run(0.2);             // some 530 steps to catch up
    z.update();
    EXPECT_TRUE(z.paused);
    EXPECT_EQ(calls, 100) << "no step after the one in which P was seen";
    EXPECT_EQ(g.ctx->step_counter, 100);
    wall_clock_passes(5);
    z.update();
    EXPECT_EQ(calls, 100);
}

// Controls changed during the pause count from the first step after it; the replay records what
// the steps consumed, so it plays back to the same finish, headless and in the game.
TEST(Pause, ReplayOfAPausedRunFinishesWithTheSameTime)
{
    test_game g;
    start_played_run(g, 0);             // the fixture's ride to an exit
    screen_zirn& z = g.zirn();
    unsigned char* keys = g.ctx->input->keys;
    keys[key_up] = 1;
    g.age_run(0.05);
    z.update();
    g.press(key_pause);
    keys[key_up] = 0;
    keys[key_down] = 1;
    wall_clock_passes(20);
    z.update();
    g.press(key_pause);
    z.world.start_clock -= 0.05;
    z.update();
    keys[key_down] = 0;
    keys[key_up] = 1;
    g.play_for(30);
    ASSERT_TRUE(g.in_menu());
    const int32_t finish = z.bike->finish_time;
    ASSERT_GT(finish, 0);
    EXPECT_EQ(g.ctx->last_result, finish);
    ASSERT_GE(g.ctx->replay.frames.size(), 3u) << "throttle, brake, throttle";

    physics_world world;
    level lev = ride_to_exit_level(0);
    prepare_headless(world, lev);
    const std::vector<control_frame> frames = playback_frames(g.ctx->replay);
    headless_result verified = run_headless(world, frames.data(), frames.size(),
                                            g.ctx->replay.last_step + 1000);
    EXPECT_EQ(verified.outcome, run_outcome::finished);
    EXPECT_EQ(verified.finish_time, finish);

    keys[key_up] = 0;
    g.ctx->replay_mode = true;
    g.ctx->step_counter = 0;
    g.ctx->playback_index = 0;
    g.ctx->switch_screen("zirn");
    g.play_for(30);
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(z.bike->finish_time, finish);
}

TEST(Pause, EveryModePausesAndEscapeAndEnterWorkAsAlways)
{
    struct mode_case
    {
        const char* what;
        bool demo, replay_mode;
        int32_t result_after_escape;
    };
    const mode_case cases[] = {
        { "play", false, false, result_failed },
        { "demo", true, false, result_failed },
        { "playback", false, true, 777 },
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        start_played_run(g, 0);
        g.ctx->demo = c.demo;
        g.ctx->replay_mode = c.replay_mode;
        g.ctx->last_result = 777;
        append_frame(g.ctx->replay, 0, { 0, 0, 0, 0, 0 });
        g.ctx->replay.last_step = 100000;
        screen_zirn& z = g.zirn();
        g.age_run(0.1);
        z.update();
        const double time = z.world.time;
        ASSERT_GT(time, 0);

        g.press(key_pause);
        wall_clock_passes(2);
        z.update();
        EXPECT_EQ(z.world.time, time);

        if (!c.replay_mode)
        {
            // Enter restarts, and the new run is not paused.
            g.press(ovk::key_enter);
            EXPECT_FALSE(z.paused);
            EXPECT_EQ(z.world.time, 0);
            g.press(key_pause);
        }
        ASSERT_TRUE(z.paused);
        g.press(key_escape);
        EXPECT_TRUE(g.in_menu());
        EXPECT_EQ(g.ctx->last_result, c.result_after_escape);

        // The next start is not paused.
        g.ctx->demo = false;
        g.ctx->replay_mode = false;
        start_played_run(g, 0);
        EXPECT_FALSE(z.paused);
    }
}

TEST(Pause, LosingTheFocusPausesAndGettingItBackDoesNotResume)
{
    test_game g;
    g.current()->on_focus(false);      // on the menu: nothing to pause
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    EXPECT_FALSE(z.paused);
    z.on_focus(false);
    EXPECT_TRUE(z.paused);
    z.on_focus(true);
    EXPECT_TRUE(z.paused) << "resuming is the player's choice";
    z.on_focus(false);
    EXPECT_TRUE(z.paused) << "a second loss does not resume";
    g.press(key_pause);
    EXPECT_FALSE(z.paused);
}

// A state.dat from before P paused may bind P to a control: it keeps driving and does not pause.
TEST(Pause, PBoundToAControlDrivesInstead)
{
    test_game g;
    g.ctx->progress.key_bindings[binding_throttle] = key_pause;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->input->keys[key_pause] = 1;
    z.on_key(key_pause, true);
    EXPECT_FALSE(z.paused);
    z.on_simulation_event(outcome_before_step, 0);
    EXPECT_EQ(z.bike->throttle, 1);
}

// The paused frame holds still: no object animation, no new chat line, and "Pause" over it.
TEST(Pause, PausedFrameHoldsStill)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->frame_time = 6;              // a new chat line every frame that updates the chat
    z.update();
    const std::vector<unsigned char> running = read_pixels(800, 600);
    g.press(key_pause);
    char chat[chat_line_count][chat_line_size];
    std::memcpy(chat, z.scene->chat_lines, sizeof chat);
    const float anim = z.scene->anim_time;
    z.update();
    EXPECT_EQ(z.scene->anim_time, anim);
    EXPECT_EQ(std::memcmp(chat, z.scene->chat_lines, sizeof chat), 0);
    // The band across the middle is darker than the running frame there.
    const std::vector<unsigned char> paused = read_pixels(800, 600);
    auto brightness = [](const std::vector<unsigned char>& px, int x, int y) {
        const unsigned char* p = &px[(size_t(y) * 800 + x) * 4];
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(brightness(paused, 5, 300), brightness(running, 5, 300));
    EXPECT_EQ(brightness(paused, 5, 100), brightness(running, 5, 100)) << "outside the band";
    // "Pause" in white at its centre.
    int white = 0;
    for (int y = 270; y < 330; ++y)
        for (int x = 300; x < 500; ++x)
            white += brightness(paused, x, y) == 3 * 255;
    EXPECT_GT(white, 100);
}

// The ghost of the best run steps in lockstep inside the player's step handler: the pause holds it
// too, and after the pause the two still stand at the same step.
TEST(Pause, HoldsTheGhost)
{
    test_game g;
    start_played_run(g, 0);             // the fixture's ride to an exit: a first best, kept
    g.ctx->input->keys[key_up] = 1;
    g.play_for(30);
    ASSERT_GT(g.zirn().bike->finish_time, 0);
    g.ctx->input->keys[key_up] = 0;

    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    ASSERT_NE(z.ghost.bike, nullptr) << "the best run rides beside";
    g.age_run(0.05);
    z.update();
    const int32_t ghost_steps = z.ghost.steps;
    const double ghost_time = z.ghost.world.time;
    ASSERT_GT(ghost_steps, 0);
    g.press(key_pause);
    wall_clock_passes(5);
    z.update();
    EXPECT_EQ(z.ghost.steps, ghost_steps);
    EXPECT_EQ(z.ghost.world.time, ghost_time);
    g.press(key_pause);
    z.world.start_clock -= 0.05;
    z.update();
    EXPECT_GT(z.ghost.steps, ghost_steps);
    EXPECT_EQ(z.ghost.steps, g.ctx->step_counter) << "still in lockstep";
}
