// Game screen: level start and refusal, the step handler in play, demo and playback, recording,
// finishes, deaths and best times, Escape and restart, zoom, and one frame drawn and read back.
#include "game/screen_zirn.h"

#include "game/best_run.h"
#include "game/game_keys.h"
#include "game/platform.h"
#include "game/scene.h"
#include "game/replay.h"
#include "tests/game/game_fixture.h"
#include "tests/physics/bike_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using ovk::key_enter;
using ovk::key_left;
using ovk::key_right;
using ovk::key_s;
using ovk::key_space;

}

TEST(ScreenZirn, StartsABuiltInLevel)
{
    test_game g;
    ASSERT_TRUE(g.in_menu());
    append_frame(g.ctx->replay, 0, {});
    start_played_run(g, 2);
    screen_zirn& z = g.zirn();
    EXPECT_EQ(g.current(), &z);
    EXPECT_TRUE(g.ctx->running);
    EXPECT_TRUE(z.run_ready);
    EXPECT_EQ(z.level->level_id, builtin_level_ids[2]);
    EXPECT_EQ(z.world.lev, z.level.get());
    EXPECT_EQ(z.world.time, 0);
    EXPECT_NE(z.scene->ground_list, 0u);
    EXPECT_TRUE(is_empty(g.ctx->replay)) << "a played run starts with an empty replay";
    EXPECT_NEAR(z.world.start_clock, g.ctx->now(), 1.0);
}

// A replay can name any level file, so the level check is what keeps the best-time table's index in
// range: a refused level ends the program and no run starts on it.
TEST(ScreenZirn, RefusesALevelThatIsNotTheBuiltInOne)
{
    struct refusal_case
    {
        const char* what;
        int32_t level_index;
        const char* file;
        const char* reason;
    };
    const refusal_case cases[] = {
        { "identifier of another level", 1, "int01.lev", "not the built-in level" },
        { "index past the table", 5, "int05.lev", "not the built-in level" },
        { "negative index", -49, "int01.lev", "not the built-in level" },
        { "missing file", 0, "int99.lev", "cannot open file" },
        { "not a level file", 0, "../res/chat.txt", "not a level file" },
        { "beyond the collision grid", 3, "int04.lev", "too large for the collision grid" },
        { "too many outline crossings", 2, "int03.lev", "too many outline crossings" },
    };
    for (const refusal_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        // A level read earlier must not be what a refused start keeps playing.
        start_played_run(g, 0);
        ASSERT_TRUE(g.zirn().run_ready);
        g.ctx->switch_screen("menu");
        // Legal files the game cannot play: a floor 1e15 wide, two crossing 1000-vertex zigzags.
        level wide = fixture_level(3, {});
        wide.polygons.push_back(ground_polygon({ { -5e14, -20 }, { 5e14, -20 }, { 5e14, -30 }, { -5e14, -30 } }));
        write_fixture_level(g.dir.path, 3, wide);
        level crossing = fixture_level(2, {});
        for (const polygon& p : crossing_zigzags())
            crossing.polygons.push_back(p);
        write_fixture_level(g.dir.path, 2, crossing);

        g.ctx->level_index = c.level_index;
        std::snprintf(g.ctx->level_file, sizeof g.ctx->level_file, "%s", c.file);
        testing::internal::CaptureStdout();
        g.ctx->switch_screen("zirn");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("couldnt start level lev/") + c.file + ": " + c.reason + "\n");
        EXPECT_EQ(g.ctx->exit_status, 1);
        screen_zirn& z = g.zirn();
        EXPECT_FALSE(g.ctx->running) << "the program ends";
        EXPECT_FALSE(z.run_ready);
        EXPECT_FALSE(z.run_active);
        double time = z.world.time;
        g.age_run(1);
        z.update();
        EXPECT_EQ(z.world.time, time) << "nothing is stepped";
    }
}

TEST(ScreenZirn, DemoDrawsRandInTheGivenOrder)
{
    test_game g;
    start_played_run(g, 0);
    g.ctx->demo = true;
    g.ctx->step_counter = 17;
    screen_zirn& z = g.zirn();

    const unsigned seed = 12345;
    const int steps = 20000;    // enough for the 1-in-1500 kicks to differ from each other
    std::srand(seed);
    std::vector<bike_controls> expected(steps);
    for (bike_controls& c : expected)
    {
        c.throttle = std::rand() % 3 == 0;
        c.brake = std::rand() % 40 == 0;
        c.kick_ccw = std::rand() % 1500 == 0;
        c.kick_cw = std::rand() % 1500 == 0;
        c.turn = std::rand() % 800 == 0;
    }
    std::srand(seed);
    int kicks_apart = 0;
    for (int i = 0; i < steps; ++i)
    {
        z.on_simulation_event(outcome_before_step, 0);
        ASSERT_EQ(controls_of(*z.bike), expected[i]) << "step " << i;
        kicks_apart += expected[i].kick_ccw != expected[i].kick_cw;
    }
    EXPECT_GT(kicks_apart, 0) << "the seed must tell the two kicks apart";
    EXPECT_TRUE(is_empty(g.ctx->replay)) << "a demo records nothing";
    EXPECT_EQ(g.ctx->step_counter, 17);
}

TEST(ScreenZirn, KeyBindingsDriveTheControls)
{
    struct key_case
    {
        const char* what;
        std::vector<int> held;
        bike_controls expected;        // throttle, brake, kick_ccw, kick_cw, turn
        int32_t rebind_throttle = key_up;
    };
    const key_case cases[] = {
        { "nothing held", {}, { 0, 0, 0, 0, 0 } },
        { "throttle and brake", { key_up, key_down }, { 1, 1, 0, 0, 0 } },
        { "rotations", { key_left, key_right }, { 0, 0, 1, 1, 0 } },
        { "alovolt alone sets both kicks", { key_s }, { 0, 0, 1, 1, 0 } },
        { "alovolt with rotate left", { key_s, key_left }, { 0, 0, 1, 1, 0 } },
        { "flip", { key_space }, { 0, 0, 0, 0, 1 } },
        { "rebound throttle", { 'W' }, { 1, 0, 0, 0, 0 }, 'W' },
        { "the old key no longer drives it", { key_up }, { 0, 0, 0, 0, 0 }, 'W' },
        { "a binding past the key table reads as not held", { key_up }, { 0, 0, 0, 0, 0 }, 9000 },
        { "a negative binding reads as not held", { key_up }, { 0, 0, 0, 0, 0 }, -1 },
    };
    for (const key_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        unsigned char keys[ovk::key_count] = {};
        for (int k : c.held)
            keys[k] = 1;
        int32_t bindings[6] = { c.rebind_throttle, key_down, key_left, key_right, key_s, key_space };
        bike_state bike = {};
        read_key_controls(bike, keys, bindings);
        EXPECT_EQ(controls_of(bike), c.expected);
    }
}

TEST(ScreenZirn, RecordsAFrameOnlyWhenTheControlsChange)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    unsigned char* keys = g.ctx->input->keys;

    // Steps 0..3 nothing, 4..5 throttle, 6 throttle and alovolt, 7..9 nothing again.
    for (int step = 0; step < 10; ++step)
    {
        keys[key_up] = step >= 4 && step <= 6;
        keys[key_s] = step == 6;
        z.on_simulation_event(outcome_before_step, 0);
    }
    const replay& r = g.ctx->replay;
    ASSERT_EQ(r.frames.size(), 4u);
    const int32_t steps[] = { 0, 4, 6, 7 };
    const bike_controls controls[] = { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 1, 0, 1, 1, 0 },
                                       { 0, 0, 0, 0, 0 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.frames[i].step, steps[i]);
        EXPECT_EQ(r.frames[i].controls, controls[i]);
    }
    EXPECT_EQ(r.last_step, 9);
    EXPECT_EQ(g.ctx->step_counter, 10);
}

TEST(ScreenZirn, PlaybackAppliesFramesByStepAndEndsBeforeTheLastStep)
{
    test_game g;
    start_played_run(g, 0);
    g.ctx->replay_mode = true;
    g.ctx->step_counter = 0;
    g.ctx->playback_index = 0;
    replay& r = g.ctx->replay;
    clear_replay(r);
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    append_frame(r, 3, { 0, 1, 0, 0, 0 });
    append_frame(r, 5, { 0, 0, 1, 1, 1 });
    r.last_step = 8;
    screen_zirn& z = g.zirn();

    // The controls each call leaves on the bike, and whether playback has ended after it.
    const bike_controls seen[] = {
        { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0 },
        { 0, 1, 0, 0, 0 }, { 0, 0, 1, 1, 1 }, { 0, 0, 1, 1, 1 }, { 0, 0, 1, 1, 1 },
    };
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(g.in_menu());
        z.on_simulation_event(outcome_before_step, 0);
        EXPECT_EQ(controls_of(*z.bike), seen[i]);
    }
    EXPECT_TRUE(g.in_menu()) << "step_counter reached last_step - 1";
    EXPECT_EQ(g.ctx->step_counter, 7);
    EXPECT_EQ(g.ctx->playback_index, 3);
    EXPECT_EQ(r.frames.size(), 3u) << "playback records nothing";
    EXPECT_EQ(g.ctx->last_result, result_none);
}

TEST(ScreenZirn, BestTimesAndResults)
{
    struct finish_case
    {
        const char* what;
        int32_t stored;
        int32_t finish;
        bool new_best;
    };
    const finish_case cases[] = {
        { "first finish", -1, 1234, true },
        { "faster", 2000, 1999, true },
        { "equal is not a best", 1234, 1234, false },
        { "slower", 1000, 1001, false },
    };
    for (const finish_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        start_played_run(g, 3);
        g.ctx->progress.best_times[3] = c.stored;
        screen_zirn& z = g.zirn();
        z.bike->finish_time = c.finish;
        // The value the world passes is not what counts: the bike's finish_time is.
        z.on_simulation_event(outcome_finished, 1);
        EXPECT_TRUE(g.in_menu());
        EXPECT_EQ(g.ctx->last_result, c.finish);
        EXPECT_EQ(g.ctx->new_best, c.new_best);
        EXPECT_EQ(g.ctx->progress.best_times[3], c.new_best ? c.finish : c.stored);
        progress saved = default_progress();
        bool file = access("state.dat", F_OK) == 0;
        EXPECT_EQ(file, c.new_best) << "state.dat is written only for a new best";
        if (file)
        {
            EXPECT_TRUE(read_progress(saved));
            EXPECT_EQ(saved.best_times[3], c.finish);
        }
    }
}

TEST(ScreenZirn, RealRunsFinishAndDie)
{
    struct run_case
    {
        const char* what;
        level lev;
        bool finished;          // else died
        bool throttle = true;
    };
    const run_case cases[] = {
        { "held throttle reaches the exit", ride_to_exit_level(1), true },
        { "held throttle hits the killer", killer_level(1), false },
        // The killer and the exit touched in the same step: the world reports the finish, then
        // the death. The finish stands and its time is saved.
        { "exit and killer in the same step", exit_and_killer_level(1), true, false },
    };
    for (const run_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        write_fixture_level(g.dir.path, 1, c.lev);
        start_played_run(g, 1);
        screen_zirn& z = g.zirn();
        g.ctx->input->keys[key_up] = c.throttle;
        g.play_for(30);
        ASSERT_TRUE(g.in_menu()) << "the run ended within 30 seconds";
        if (c.finished)
        {
            ASSERT_GT(z.bike->finish_time, 0);
            EXPECT_EQ(g.ctx->last_result, z.bike->finish_time);
            EXPECT_EQ(g.ctx->progress.best_times[1], z.bike->finish_time);
            EXPECT_TRUE(g.ctx->new_best);
            progress saved;
            EXPECT_TRUE(read_progress(saved));
            EXPECT_EQ(saved.best_times[1], z.bike->finish_time);
        }
        else
        {
            EXPECT_TRUE(z.bike->dead);
            EXPECT_EQ(g.ctx->last_result, result_failed);
            EXPECT_EQ(g.ctx->progress.best_times[1], -1);
            EXPECT_NE(access("state.dat", F_OK), 0);
        }
        if (std::string(c.what).find("same step") != std::string::npos)
        {
            EXPECT_TRUE(z.bike->dead) << "the fixture must really kill in the finishing step";
        }
        ASSERT_EQ(g.ctx->replay.frames.size(), 1u) << "the same keys from the first step";
        EXPECT_EQ(g.ctx->replay.frames[0].controls.throttle, c.throttle);
    }
}

TEST(ScreenZirn, PlaybackReproducesARecordedRun)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    unsigned char* keys = g.ctx->input->keys;
    // Throttle, a short brake, throttle again: several frames.
    keys[key_up] = 1;
    g.age_run(0.5);
    z.update();
    keys[key_up] = 0;
    keys[key_down] = 1;
    g.zirn().world.start_clock -= 0.1;
    z.update();
    keys[key_down] = 0;
    keys[key_up] = 1;
    g.play_for(20);
    ASSERT_TRUE(g.in_menu());
    const int32_t finish = z.bike->finish_time;
    ASSERT_GT(finish, 0);
    ASSERT_GE(g.ctx->replay.frames.size(), 3u);
    keys[key_up] = 0;

    // "Play Re": the same frames drive a fresh run to the same finish.
    g.ctx->replay_mode = true;
    g.ctx->step_counter = 0;
    g.ctx->playback_index = 0;
    g.ctx->last_result = 555;
    g.ctx->switch_screen("zirn");
    EXPECT_EQ(z.bike->finish_time, 0);
    g.play_for(30);
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(z.bike->finish_time, finish);
    EXPECT_EQ(g.ctx->last_result, 555) << "playback leaves the result alone";
    EXPECT_EQ(size_t(g.ctx->playback_index), g.ctx->replay.frames.size());
}

// The world stops asking for controls once the bike has finished or died, so a played-back run
// that ends before its recorded last step (the level changed since the recording) must still
// return to the menu.
TEST(ScreenZirn, PlaybackEndsWhenThePlayedRunEndsEarly)
{
    for (bool finish : { true, false })
    {
        SCOPED_TRACE(finish ? "finish" : "death");
        test_game g;
        if (!finish)
            write_fixture_level(g.dir.path, 0, killer_level(0));
        replay& r = g.ctx->replay;
        clear_replay(r);
        append_frame(r, 0, { 1, 0, 0, 0, 0 });
        r.last_step = 1000000;
        g.ctx->replay_mode = true;
        g.ctx->step_counter = 0;
        g.ctx->playback_index = 0;
        g.ctx->last_result = 321;
        g.ctx->level_index = 0;
        builtin_level_file(g.ctx->level_file, 0);
        g.ctx->switch_screen("zirn");
        g.play_for(30);
        EXPECT_TRUE(g.zirn().bike->dead || g.zirn().bike->finish_time > 0);
        EXPECT_TRUE(g.in_menu());
        EXPECT_EQ(g.ctx->last_result, 321);
        EXPECT_EQ(g.ctx->progress.best_times[0], -1) << "playback sets no best time";
    }
}

TEST(ScreenZirn, EscapeAndEnterByMode)
{
    struct mode_case
    {
        const char* what;
        bool demo, replay_mode;
        int32_t result_after_escape;
        bool enter_restarts;
    };
    const mode_case cases[] = {
        { "play", false, false, result_failed, true },
        { "demo", true, false, result_failed, true },
        { "playback", false, true, 777, false },
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        start_played_run(g, 0);
        g.ctx->demo = c.demo;
        g.ctx->replay_mode = c.replay_mode;
        g.ctx->last_result = 777;
        screen_zirn& z = g.zirn();
        // Run a little, then Enter.
        append_frame(g.ctx->replay, 0, { 1, 0, 0, 0, 0 });
        g.ctx->replay.last_step = 100000;
        g.age_run(0.2);
        z.update();
        ASSERT_GT(z.world.time, 0);
        g.ctx->step_counter = 5;
        g.press(key_enter);
        EXPECT_EQ(z.world.time == 0, c.enter_restarts);
        EXPECT_EQ(g.ctx->step_counter == 0, c.enter_restarts);
        EXPECT_EQ(is_empty(g.ctx->replay), c.enter_restarts);
        EXPECT_FALSE(g.in_menu());

        g.press(key_escape);
        EXPECT_TRUE(g.in_menu());
        EXPECT_EQ(g.ctx->last_result, c.result_after_escape);
    }
}

// Enter is usually seen by the poll inside a step. The advance in progress computed its target
// from the old start clock; had it gone on, the new run's first steps would be stepped (and
// recorded) against that old clock. The restart ends the frame's steps instead.
TEST(ScreenZirn, RestartDuringTheStepsStartsACleanRun)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->input->keys[key_up] = 1;
    int calls = 0;
    deliver_before_hundredth_step(z, calls, [&] { z.on_key(key_enter, true); });
    g.age_run(2);           // more steps than one advance may run
    z.update();
    ASSERT_GE(calls, 100);
    // The steps the old advance still ran belong to no run: nothing counted or recorded, and the
    // world starts over at time 0 against a clock set after them.
    EXPECT_EQ(z.world.time, 0);
    EXPECT_EQ(g.ctx->step_counter, 0);
    EXPECT_TRUE(is_empty(g.ctx->replay));
    EXPECT_NEAR(z.world.start_clock, g.ctx->now(), 0.5);

    // The next frame steps the new run from step 0 against the new clock.
    g.age_run(0.05);
    z.update();
    ASSERT_FALSE(g.ctx->replay.frames.empty());
    EXPECT_EQ(g.ctx->replay.frames[0].step, 0);
    EXPECT_LT(g.ctx->step_counter, 200) << "0.05 s is about 130 steps";
    EXPECT_GT(g.ctx->step_counter, 100);
}

// With steps slower than the clock, Escape took a minute: the frame's catch-up went on stepping a
// run that was already over. Escape, seen by the poll inside a step, now ends the steps there.
TEST(ScreenZirn, EscapeEndsTheStepsInProgress)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    int calls = 0;
    deliver_before_hundredth_step(z, calls, [&] { z.on_key(key_escape, true); });
    g.age_run(0.2);         // about 530 steps to catch up
    z.update();
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(calls, 100) << "no step after the one in which Escape was seen";
    EXPECT_NEAR(z.world.time, 100 * z.world.step, z.world.step / 2);
}

// Escape and then Enter on the menu's "Play Again" can arrive in one poll inside a step: the game
// screen is entered again while its world is stepping. The new start waits for the frame's steps.
// (The menu takes keys only once it has drawn a frame; here it draws one in between.)
TEST(ScreenZirn, EnteredAgainDuringTheStepsStartsACleanRun)
{
    test_game g;
    screen_menu& m = g.menu();
    m.page = page_after_run;
    m.selection = item_play_again;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->input->keys[key_up] = 1;
    int calls = 0;
    deliver_before_hundredth_step(z, calls, [&] {
        g.current()->on_key(key_escape, true);
        m.draw();
        g.current()->on_key(key_enter, true);
    });
    g.age_run(2);
    z.update();
    EXPECT_EQ(g.current(), &z);
    EXPECT_TRUE(z.run_active);
    EXPECT_EQ(z.world.time, 0);
    EXPECT_EQ(g.ctx->step_counter, 0);
    EXPECT_TRUE(is_empty(g.ctx->replay));
    EXPECT_EQ(g.ctx->last_result, result_failed) << "the run left with Escape";
}

TEST(ScreenZirn, MissingPictureFailsInit)
{
    test_game g(false);
    ASSERT_EQ(unlink("res/SKY.PNG"), 0);
    testing::internal::CaptureStdout();
    g.start();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("resource loading errors occured\nfailed to initialize screen: 'zirn'\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(g.ctx->running) << "no frame runs";
    EXPECT_EQ(g.ctx->exit_status, 1) << "the program reports the failure";
}

TEST(ScreenZirn, ZoomKeys)
{
    test_game g;
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    g.ctx->frame_time = 0.25;
    const float start = z.scene->zoom;

    g.ctx->input->keys['='] = 1;
    z.update();
    EXPECT_EQ(z.scene->zoom, float(start * 1.25));
    g.ctx->input->keys['-'] = 1;
    for (int i = 0; i < 20; ++i)
        z.update();
    EXPECT_NEAR(z.scene->zoom, float(start * 1.25), 1e-5) << "both keys held cancel out";
    g.ctx->input->keys['='] = 0;
    z.update();
    EXPECT_NEAR(z.scene->zoom, start, 1e-5);
}

TEST(ScreenZirn, DrawsTheLevel)
{
    test_game g;
    start_played_run(g, 0);
    g.zirn().update();
    std::vector<unsigned char> pixels = read_pixels(800, 600);
    auto is = [](const unsigned char* p, const rgb (&colours)[2]) {
        for (const rgb& c : colours)
            if (p[0] == c.r && p[1] == c.g && p[2] == c.b)
                return true;
        return false;
    };
    int sky = 0, ground = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        sky += is(&pixels[i], fixture_sky);
        ground += is(&pixels[i], fixture_ground);
    }
    // The bike stands on flat ground in the window centre: sky above, ground below.
    EXPECT_GT(sky, 800 * 600 / 5);
    EXPECT_GT(ground, 800 * 600 / 5);
    const unsigned char* top = &pixels[(50 * 800 + 400) * 4];
    const unsigned char* bottom = &pixels[(550 * 800 + 400) * 4];
    EXPECT_TRUE(is(top, fixture_sky));
    EXPECT_TRUE(is(bottom, fixture_ground));
}

TEST(ScreenZirn, ResizeWhileCurrentLaysOutTheClock)
{
    test_game g;
    start_played_run(g, 0);
    g.zirn().on_resize(1024, 480);
    EXPECT_EQ(g.zirn().scene->hud.timer_width, 108);
    EXPECT_EQ(g.zirn().scene->hud.margin_x, 40);
}

// A finish that sets a new best keeps its run; the next ride of the level has the ghost, which
// re-rides it bit for bit beside the player and leaves the player's run exactly as it was.
TEST(ScreenZirn, ANewBestIsKeptAndRiddenAgainAsAGhost)
{
    test_game g;
    screen_zirn& z = g.zirn();
    start_played_run(g, 1);
    EXPECT_EQ(z.ghost.bike, nullptr) << "no best run yet";
    g.ctx->input->keys[key_up] = 1;
    g.play_for(30);
    ASSERT_TRUE(g.in_menu());
    const int32_t finish = z.bike->finish_time;
    ASSERT_GT(finish, 0);
    const uint64_t alone = state_hash(*z.bike);
    replay best;
    ASSERT_TRUE(read_best_run(best, 1));
    EXPECT_EQ(best.result, finish);
    EXPECT_TRUE(list_replay_files("rek").empty()) << "the replay list does not show best runs";
    const std::string verify = std::string("'") + binary_dir() + "/radirav-tool' replay verify "
                               + best_run_path(1) + " --levels lev >/dev/null";
    EXPECT_EQ(std::system(verify.c_str()), 0) << "an ordinary replay that verifies";

    start_played_run(g, 1);
    ASSERT_NE(z.ghost.bike, nullptr);
    EXPECT_EQ(z.ghost.best_time, finish);
    g.age_run(0.3);
    z.update();
    ASSERT_GT(g.ctx->step_counter, 0);
    EXPECT_EQ(z.ghost.steps, g.ctx->step_counter) << "one ghost step per step of the player";
    EXPECT_EQ(z.scene->ghost, z.ghost.bike) << "drawn";
    g.play_for(30);
    ASSERT_TRUE(g.in_menu());
    EXPECT_EQ(z.ghost.bike->finish_time, finish) << "the ghost reaches the exit at the best time";
    EXPECT_EQ(state_hash(*z.ghost.bike), alone) << "the very run that was kept";
    EXPECT_EQ(z.bike->finish_time, finish);
    EXPECT_EQ(state_hash(*z.bike), alone) << "the player's run as it was without a ghost";
    EXPECT_FALSE(g.ctx->new_best);
}

// Demo mode and replays show no ghost; G shows and hides it in a played run only, once per press,
// and the choice is kept in settings.txt.
TEST(ScreenZirn, GhostOnlyInPlayedRunsAndGTogglesIt)
{
    struct mode_case
    {
        const char* what;
        bool demo, replay_mode;
        bool ghost;
    };
    const mode_case cases[] = {
        { "play", false, false, true },
        { "demo", true, false, false },
        { "playback", false, true, false },
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        replay run;
        append_frame(run, 0, { 1, 0, 0, 0, 0 });
        run.last_step = 100000;
        ASSERT_EQ(save_best_run(run, 0, 4321), best_run_save::written);
        g.ctx->replay = run;
        start_played_run(g, 0);
        g.ctx->demo = c.demo;
        g.ctx->replay_mode = c.replay_mode;
        g.ctx->switch_screen("zirn");
        screen_zirn& z = g.zirn();
        EXPECT_EQ(z.ghost.bike != nullptr, c.ghost);

        EXPECT_EQ(g.ctx->on_key_first(key_ghost, true, false), c.ghost) << "G is the screen's own elsewhere";
        EXPECT_EQ(g.ctx->settings.ghost, !c.ghost);
        if (!c.ghost)
            continue;
        EXPECT_FALSE(read_settings().ghost) << "kept in settings.txt";
        z.update();
        EXPECT_EQ(z.scene->ghost, nullptr) << "hidden";
        EXPECT_GT(z.ghost.steps, 0) << "a hidden ghost keeps its place in the run";
        EXPECT_TRUE(g.ctx->on_key_first(key_ghost, true, true));
        EXPECT_FALSE(g.ctx->settings.ghost) << "an auto-repeat does not toggle";
        EXPECT_TRUE(g.ctx->on_key_first(key_ghost, false, false));
        EXPECT_TRUE(g.ctx->on_key_first(key_ghost, true, false));
        EXPECT_TRUE(read_settings().ghost);
        g.ctx->switch_screen("menu");
        EXPECT_FALSE(g.ctx->on_key_first(key_ghost, true, false)) << "the menu's to type";
        EXPECT_TRUE(g.ctx->settings.ghost);
    }
}

// Whatever stops the player's steps stops the ghost's, and Enter's restart restarts it.
TEST(ScreenZirn, GhostStopsAndRestartsWithThePlayersRun)
{
    test_game g;
    replay run;
    append_frame(run, 0, { 1, 0, 0, 0, 0 });
    run.last_step = 100000;
    ASSERT_EQ(save_best_run(run, 0, 4321), best_run_save::written);
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    int calls = 0;
    deliver_before_hundredth_step(z, calls, [&] { z.on_key(key_enter, true); });
    g.age_run(0.5);
    z.update();
    EXPECT_EQ(calls, 100) << "the restart ended the frame's steps";
    EXPECT_EQ(z.ghost.steps, 0) << "restarted with the player's run";
    EXPECT_EQ(z.ghost.world.time, 0);
    EXPECT_EQ(g.ctx->step_counter, 0);

    z.world.on_outcome = [&z](int32_t event, int32_t value) { z.on_simulation_event(event, value); };
    g.age_run(0.2);
    z.update();
    EXPECT_GT(z.ghost.steps, 0);
    EXPECT_EQ(z.ghost.steps, g.ctx->step_counter);
    const int32_t steps = z.ghost.steps;
    g.press(key_escape);
    g.age_run(1);
    z.update();
    EXPECT_EQ(z.ghost.steps, steps) << "nothing steps it once the run is left";
}

// The ghost is the bike's own sprites, pale and translucent, under the player's bike.
TEST(ScreenZirn, DrawsTheGhostTranslucentUnderTheBike)
{
    test_game g;
    replay run;
    append_frame(run, 0, {});
    run.last_step = 100000;
    ASSERT_EQ(save_best_run(run, 0, 4321), best_run_save::written);
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    ASSERT_NE(z.ghost.bike, nullptr);
    const float pixels_per_unit = z.scene->zoom * 48;
    // The window pixel (top row first) of a level point, the camera on the player's frame.
    auto window_pixel = [&](vec2 p) {
        int x = int(std::lround(400 + (p.x - z.bike->frame.pos.x) * pixels_per_unit));
        int y = int(std::lround(300 - (p.y - z.bike->frame.pos.y) * pixels_per_unit));
        return size_t(y * 800 + x) * 4;
    };
    auto near_colour = [](const unsigned char* p, double r, double gr, double b) {
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - gr) <= 3 && std::abs(p[2] - b) <= 3;
    };

    // Three units behind the player, over the sky: 40 % of the tinted grey over the sky.
    bike_state& ghost = *z.ghost.bike;
    for (vec2* p : { &ghost.frame.pos, &ghost.wheel1.pos, &ghost.wheel2.pos, &ghost.rider, &ghost.head })
        p->x += 3;
    z.draw();
    std::vector<unsigned char> shown = read_pixels(800, 600);
    const unsigned char* at_ghost = &shown[window_pixel(ghost.wheel1.pos)];
    bool blended = false;
    for (const rgb& sky : fixture_sky)
        blended = blended || near_colour(at_ghost, 0.4 * 128 * 0.7 + 0.6 * sky.r, 0.4 * 128 * 0.85 + 0.6 * sky.g,
                                         0.4 * 128 + 0.6 * sky.b);
    EXPECT_TRUE(blended) << int(at_ghost[0]) << " " << int(at_ghost[1]) << " " << int(at_ghost[2]);

    g.ctx->settings.ghost = false;
    z.draw();
    std::vector<unsigned char> hidden = read_pixels(800, 600);
    const unsigned char* there = &hidden[window_pixel(ghost.wheel1.pos)];
    EXPECT_TRUE(near_colour(there, fixture_sky[0].r, fixture_sky[0].g, fixture_sky[0].b)
                || near_colour(there, fixture_sky[1].r, fixture_sky[1].g, fixture_sky[1].b));

    // On the player's own place the player's opaque bike covers it.
    for (vec2* p : { &ghost.frame.pos, &ghost.wheel1.pos, &ghost.wheel2.pos, &ghost.rider, &ghost.head })
        p->x -= 3;
    g.ctx->settings.ghost = true;
    z.draw();
    std::vector<unsigned char> covered = read_pixels(800, 600);
    EXPECT_TRUE(near_colour(&covered[window_pixel(z.bike->wheel1.pos)], 128, 128, 128));
}
