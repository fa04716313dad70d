// Best runs on file and the ghost: where and how the file is kept, which files are trusted, the
// ghost finishing at the stored best on every shipped level, and the player's run untouched by it.
#include "game/best_run.h"

#include "game/save_file.h"
#include "level/builtin_level_table.h"
#include "physics/bike_controls.h"
#include "tests/physics/bike_levels.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The best-run paths are relative: each test works inside a fresh directory.
struct in_temp_directory
{
    temp_dir dir;
    std::string previous;

    in_temp_directory()
    {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(dir.path.c_str()), 0);
    }
    ~in_temp_directory()
    {
        if (chdir(previous.c_str()) != 0)
            ADD_FAILURE() << "could not return to " << previous;
    }
};

replay short_run()
{
    replay r;
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    append_frame(r, 40, { 0, 1, 0, 0, 1 });
    r.last_step = 90;
    return r;
}

bool shipped_level_and_solution(int index, level& lev, replay& solution)
{
    const std::string data = std::string(source_dir()) + "/data/";
    const std::string name = builtin_level_names[index];
    return read_level(lev, (data + "lev/" + name + ".lev").c_str())
           && read_replay(solution, (data + "solutions/" + name + ".rek").c_str());
}

// Steps the ghost to the end of its run; the number of steps it took.
int32_t run_to_end(ghost& g)
{
    int32_t steps = 0;
    while (!ghost_ended(g) && steps < 10'000'000)
    {
        step_ghost(g);
        ++steps;
    }
    return steps;
}

} // namespace

TEST(BestRun, KeptAsAnOrdinaryReplayInAPrivateFolder)
{
    in_temp_directory here;
    EXPECT_EQ(best_run_path(0), "rek/best/int01.rek");
    EXPECT_EQ(best_run_path(4), "rek/best/int05.rek");

    const replay run = short_run();
    ASSERT_EQ(save_best_run(run, 1, 1234), best_run_save::written);
    struct stat info;
    ASSERT_EQ(stat(best_run_directory, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "made private to the user";

    replay on_file;
    ASSERT_TRUE(read_replay(on_file, "rek/best/int02.rek")) << "a valid replay file";
    EXPECT_STREQ(on_file.level_file, "int02.lev");
    EXPECT_EQ(on_file.result, 1234);
    EXPECT_EQ(on_file.last_step, run.last_step);
    ASSERT_EQ(on_file.frames.size(), run.frames.size());
    EXPECT_EQ(on_file.frames[1].step, 40);
    EXPECT_EQ(on_file.frames[1].controls, run.frames[1].controls);

    replay best;
    EXPECT_TRUE(read_best_run(best, 1));
    EXPECT_FALSE(read_best_run(best, 0)) << "level 1 has none";
}

TEST(BestRun, AFasterRunOnFileIsKept)
{
    struct save_case
    {
        const char* what;
        int32_t time;
        best_run_save expected;
        int32_t on_file_after;
    };
    const save_case cases[] = {
        { "faster replaces it", 999, best_run_save::written, 999 },
        { "as fast replaces it", 1000, best_run_save::written, 1000 },
        { "slower leaves it (state.dat lost or unreadable)", 1001, best_run_save::kept_faster, 1000 },
    };
    for (const save_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        in_temp_directory here;
        ASSERT_EQ(save_best_run(short_run(), 2, 1000), best_run_save::written);
        EXPECT_EQ(save_best_run(short_run(), 2, c.time), c.expected);
        replay on_file;
        ASSERT_TRUE(read_best_run(on_file, 2));
        EXPECT_EQ(on_file.result, c.on_file_after);
    }

    // Where nothing can be written the previous file stays.
    in_temp_directory here;
    ASSERT_TRUE(ensure_directory("rek"));
    std::FILE* blocker = std::fopen("rek/best", "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    EXPECT_EQ(save_best_run(short_run(), 0, 500), best_run_save::failed);
}

TEST(BestRun, UntrustedFilesAreNotFollowed)
{
    struct file_case
    {
        const char* what;
        std::function<void(replay&)> damage;     // applied before writing; null: no file at all
        bool break_checksum;
    };
    const file_case cases[] = {
        { "no file", nullptr, false },
        { "checksum fails", [](replay&) {}, true },
        { "another level's run", [](replay& r) { std::snprintf(r.level_file, sizeof r.level_file, "int04.lev"); }, false },
        { "a run that did not finish", [](replay& r) { r.result = -1; }, false },
        { "a result of 0", [](replay& r) { r.result = 0; }, false },
    };
    for (const file_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        in_temp_directory here;
        ASSERT_TRUE(ensure_directory("rek") && ensure_directory(best_run_directory));
        if (c.damage)
        {
            replay r = short_run();
            std::snprintf(r.level_file, sizeof r.level_file, "int03.lev");
            r.result = 700;
            c.damage(r);
            std::vector<unsigned char> bytes = encode_replay(r);
            if (c.break_checksum)
                bytes[42] ^= 1;     // inside the stored checksum
            ASSERT_TRUE(write_file_atomically(best_run_path(2).c_str(), bytes.data(), bytes.size()));
        }
        replay r;
        EXPECT_FALSE(read_best_run(r, 2));
    }
    replay r;
    EXPECT_FALSE(read_best_run(r, -1));
    EXPECT_FALSE(read_best_run(r, builtin_level_count));
    EXPECT_EQ(save_best_run(short_run(), builtin_level_count, 100), best_run_save::failed);
}

// The ghost replays the recorded run itself: on each shipped level, the shipped solution kept as
// the best run reaches the exit at exactly its stored time, and then stands still.
TEST(Ghost, FinishesAtTheStoredBestOnEveryShippedLevel)
{
    in_temp_directory here;
    for (int i = 0; i < builtin_level_count; ++i)
    {
        SCOPED_TRACE(i + 1);
        level lev;
        replay solution;
        if (!shipped_level_and_solution(i, lev, solution))
            GTEST_SKIP() << "no shipped levels or solutions";
        ASSERT_GT(solution.result, 0);
        ASSERT_EQ(save_best_run(solution, i, solution.result), best_run_save::written);
        replay best;
        ASSERT_TRUE(read_best_run(best, i));

        ghost g;
        start_ghost(g, lev, best);
        ASSERT_NE(g.bike, nullptr);
        EXPECT_EQ(g.best_time, solution.result);
        EXPECT_EQ(g.bike->sound.listener, nullptr) << "a ghost is never heard";
        const int32_t steps = run_to_end(g);
        EXPECT_FALSE(g.bike->dead);
        EXPECT_EQ(g.bike->finish_time, solution.result);
        EXPECT_EQ(steps, best.last_step + 1) << "the finish comes in the last step recorded";

        const uint64_t at_end = state_hash(*g.bike);
        physics_world headless;
        prepare_headless(headless, lev);
        const std::vector<control_frame> frames = playback_frames(best);
        const headless_result r = run_headless(headless, frames.data(), frames.size(), recorded_steps(best));
        EXPECT_EQ(r.finish_time, solution.result);
        EXPECT_EQ(state_hash(*headless.bikes[0]), at_end) << "the headless runner's run, bit for bit";

        step_ghost(g);
        EXPECT_EQ(state_hash(*g.bike), at_end) << "after its run the ghost stays where it ended";

        // A restart plays it again from the start, to the same finish.
        restart_ghost(g);
        EXPECT_EQ(g.bike->finish_time, 0);
        EXPECT_EQ(run_to_end(g), steps);
        EXPECT_EQ(state_hash(*g.bike), at_end);
    }
}

// The ghost rides its own copy of the level: were the food shared, the ghost riding the same run
// a step ahead would take every food first, and the player could never finish.
TEST(Ghost, NeverChangesThePlayersRun)
{
    for (int i = 0; i < builtin_level_count; ++i)
    {
        SCOPED_TRACE(i + 1);
        level lev;
        replay solution;
        if (!shipped_level_and_solution(i, lev, solution))
            GTEST_SKIP() << "no shipped levels or solutions";
        const std::vector<control_frame> frames = playback_frames(solution);

        physics_world alone;
        prepare_headless(alone, lev);
        const headless_result expected =
            run_headless(alone, frames.data(), frames.size(), recorded_steps(solution));
        ASSERT_EQ(expected.outcome, run_outcome::finished);
        const uint64_t expected_hash = state_hash(*alone.bikes[0]);

        // The player's run stepped as the game steps it, the ghost before every step.
        level player_level = lev;
        physics_world world;
        prepare_headless(world, player_level);
        world.on_outcome = [](int32_t, int32_t) {};
        reset(world);
        ghost g;
        start_ghost(g, player_level, solution);
        bike_state& bike = *world.bikes[0];
        size_t next = 0;
        for (int32_t step = 0; step < recorded_steps(solution) && !bike.dead && bike.finish_time == 0; ++step)
        {
            if (next < frames.size() && frames[next].step == step)
                apply_controls(bike, frames[next++].controls);
            step_ghost(g);
            step_bike(world, bike);
            world.time = world.time + world.step;
        }
        EXPECT_EQ(bike.finish_time, expected.finish_time);
        EXPECT_EQ(state_hash(bike), expected_hash);
        EXPECT_EQ(world.food_eaten, alone.food_eaten);
        EXPECT_EQ(g.bike->finish_time, solution.result) << "and the ghost finished its own run";
    }
}

// A recording that ends before its run did (a best run on file is trusted by its checksum, not
// re-played) stops the ghost after the steps it sampled, and a run cleared is no ghost at all.
TEST(Ghost, StopsAfterTheRecordedStepsAndClears)
{
    level lev = hill_level();
    replay r;
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    r.last_step = 499;
    r.result = 100;
    ghost g;
    start_ghost(g, lev, r);
    EXPECT_EQ(run_to_end(g), 500);
    EXPECT_EQ(g.bike->finish_time, 0);
    EXPECT_TRUE(ghost_ended(g));

    clear_ghost(g);
    EXPECT_EQ(g.bike, nullptr);
    EXPECT_TRUE(ghost_ended(g));
    step_ghost(g);
    restart_ghost(g);
    EXPECT_EQ(g.steps, 0);
}
