// tests/benchmarks/ghost_bench.cpp — what the ghost adds to the simulation: the five shipped levels
// played by their solutions as the game steps them, alone (Arg 0) and with the ghost of the same
// run stepped before every step (Arg 1). The difference of the two ns_per_step figures is the
// ghost's cost per step; the game runs about 2647 steps a wall-clock second, some 44 a frame at 60
// frames a second. Counts heap allocations made while stepping (there should be none).
#include "game/best_run.h"
#include "level/builtin_level_table.h"
#include "physics/bike_controls.h"
#include "physics/headless_run.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct shipped_run
{
    level lev;
    replay solution;
    std::vector<control_frame> frames;
    physics_world world;
    ghost g;
};

void SolutionsSteppedAsTheGameDoes(benchmark::State& state)
{
    const bool with_ghost = state.range(0) != 0;
    std::vector<std::unique_ptr<shipped_run>> runs;
    for (const char* name : builtin_level_names)
    {
        const std::string data = std::string(source_dir()) + "/data/";
        auto run = std::make_unique<shipped_run>();
        if (!read_level(run->lev, (data + "lev/" + name + ".lev").c_str())
            || !read_replay(run->solution, (data + "solutions/" + name + ".rek").c_str()))
        {
            state.SkipWithError("cannot read the shipped levels and solutions");
            return;
        }
        run->frames = playback_frames(run->solution);
        prepare_headless(run->world, run->lev);
        run->world.on_outcome = [](int32_t, int32_t) {};
        if (with_ghost)
            start_ghost(run->g, run->lev, run->solution);
        runs.push_back(std::move(run));
    }
    int64_t steps = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const std::unique_ptr<shipped_run>& run : runs)
        {
            reset(run->world);
            restart_ghost(run->g);
        }
        state.ResumeTiming();
        long before = allocation_count();
        for (const std::unique_ptr<shipped_run>& run : runs)
        {
            bike_state& bike = *run->world.bikes[0];
            const std::vector<control_frame>& frames = run->frames;
            size_t next = 0;
            for (int32_t step = 0; !bike.dead && bike.finish_time == 0 && step < 1000000; ++step)
            {
                if (next < frames.size() && frames[next].step == step)
                    apply_controls(bike, frames[next++].controls);
                step_ghost(run->g);
                step_bike(run->world, bike);
                run->world.time = run->world.time + run->world.step;
                ++steps;
            }
            benchmark::DoNotOptimize(bike);
        }
        allocs += allocation_count() - before;
    }
    // Seconds per step of the player's run (shown with an SI prefix: 250n is 250 ns).
    state.counters["time_per_step"] = benchmark::Counter(
        double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (counting_allocations)
        state.counters["allocations_per_step"] = double(allocs) / double(steps);
    state.SetLabel(with_ghost ? "with the ghost" : "alone");
}
BENCHMARK(SolutionsSteppedAsTheGameDoes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
