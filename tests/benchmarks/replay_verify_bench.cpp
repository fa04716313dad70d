// tests/benchmarks/replay_verify_bench.cpp — what `radirav-tool replay verify` does for a
// ten-minute run: read the replay and the level, then play every recorded step back headless.
// Ten minutes are 600 / (2.2893772893772897 · 0.000165) ≈ 1,588,370 steps.
#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_levels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The step count worked out in the header.
const int32_t ten_minutes = 1588370;

// A wide floor; the bike drives, brakes, turns round and drives back, every 8000 steps, and
// survives the whole ten minutes.
struct ten_minute_run
{
    temp_dir dir;
    std::string level_path, replay_path;

    ten_minute_run()
    {
        level lev;
        lev.level_id = 1;
        // A floor 180 units wide, from x −90 to 90, between y 0.5 and 5.
        lev.polygons.push_back(stored_polygon({ { -90, 0.5 }, { 90, 0.5 }, { 90, 5 }, { -90, 5 } }));
        lev.objects.push_back({ 0, 0, object_start, 0, 0, 0 });
        lev.objects.push_back({ 80, 30, object_exit, 0, 0, 0 });
        level_path = dir.file("long.lev");
        replay_path = dir.file("long.rek");

        replay r;
        std::strcpy(r.level_file, "long.lev");
        // 199 periods, at s = 0, 8000, …, 1584000, each with four control frames at offsets 0,
        // 2500, 5000 and 5010: 796 frames in all.
        for (int32_t s = 0; s < ten_minutes; s += 8000)
        {
            append_frame(r, s, { 1, 0, 0, 0, 0 });
            append_frame(r, s + 2500, { 0, 1, 0, 0, 0 });
            append_frame(r, s + 5000, { 0, 1, 0, 0, 1 });
            append_frame(r, s + 5010, { 0, 0, 0, 0, 0 });
        }
        // run_headless is given last_step + 1 steps, which is ten_minutes exactly.
        r.last_step = ten_minutes - 1;
        r.result = -1;
        // An empty level_path is the failure signal the benchmark checks.
        if (!write_level(lev, level_path.c_str()) || !write_replay(r, replay_path.c_str()))
            level_path.clear();
    }
};

void BM_ReplayVerifyTenMinutes(benchmark::State& state)
{
    // Static, so the files are written once and not timed.
    static ten_minute_run run;
    if (run.level_path.empty())
    {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    int64_t steps = 0;
    for (auto _ : state)
    {
        replay r;
        level lev;
        // Both files are read again on every iteration, so parsing is timed along with the
        // playback.
        if (!read_replay(r, run.replay_path.c_str()) || !read_level(lev, run.level_path.c_str()))
        {
            state.SkipWithError("cannot read the fixture");
            return;
        }
        physics_world world;
        prepare_headless(world, lev);
        // Copies the frames into a contiguous vector for run_headless's pointer and count.
        std::vector<control_frame> frames;
        for (const control_frame& f : r.frames)
            frames.push_back(f);
        headless_result result = run_headless(world, frames.data(), frames.size(), r.last_step + 1);
        // Any outcome other than none means the run ended before the last step, and the figure
        // would not cover ten minutes.
        if (result.outcome != run_outcome::none)
        {
            state.SkipWithError("the run ended early");
            return;
        }
        steps += result.steps;
        benchmark::DoNotOptimize(world.bikes[0]->frame.pos);
    }
    // The rate of steps played back per second of measured time.
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
// Five fixed iterations, each about 1.59 million steps.
BENCHMARK(BM_ReplayVerifyTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
