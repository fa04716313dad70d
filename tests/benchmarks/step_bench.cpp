// tests/benchmarks/step_bench.cpp — speed of the simulation step: a headless ride over a hilly
// level, the same at full throttle until the bike flips, the shipped levels played through by
// their solutions, and the game's catch-up of ten wall-clock seconds through advance. Counts heap
// allocations made while stepping (there should be none).
#include "physics/headless_run.h"

#include "game/replay.h"
#include "level/builtin_level_table.h"
#include "level/level.h"
#include "tests/physics/bike_levels.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void report(benchmark::State& state, int64_t steps, long allocs)
{
    state.counters["steps_per_second"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    // Counted around the stepping only, so the benchmark framework's own allocations do not show.
    if (counting_allocations)
        state.counters["allocations_per_step"] = double(allocs) / double(steps);
}

} // namespace

static void HeadlessRide(benchmark::State& state)
{
    const std::vector<control_frame> frames = record_ride().frames;
    level lev = hill_level();
    physics_world world;
    prepare_headless(world, lev);
    int64_t steps = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        long before = allocation_count();
        headless_result r = run_headless(world, frames.data(), frames.size(), 1000000);
        allocs += allocation_count() - before;
        benchmark::DoNotOptimize(r);
        steps += r.steps;
    }
    report(state, steps, allocs);
}
BENCHMARK(HeadlessRide)->Unit(benchmark::kMillisecond);

static void FullThrottleUntilFlipped(benchmark::State& state)
{
    level lev = hill_level();
    physics_world world;
    prepare_headless(world, lev);
    const control_frame throttle = { 0, { 1, 0, 0, 0, 0 } };
    int64_t steps = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        long before = allocation_count();
        headless_result r = run_headless(world, &throttle, 1, 1000000);
        allocs += allocation_count() - before;
        benchmark::DoNotOptimize(r);
        steps += r.steps;
    }
    report(state, steps, allocs);
}
BENCHMARK(FullThrottleUntilFlipped)->Unit(benchmark::kMillisecond);

// The five shipped levels, each finished by its solution: real level sizes, object counts and
// riding (jumps, turns, gravity food, kicks).
static void ShippedSolutions(benchmark::State& state)
{
    struct shipped
    {
        level lev;
        std::vector<control_frame> frames;
        physics_world world;
    };
    std::vector<std::unique_ptr<shipped>> runs;
    for (const char* name : builtin_level_names)
    {
        const std::string data = std::string(source_dir()) + "/data/";
        auto run = std::make_unique<shipped>();
        replay r;
        if (!read_level(run->lev, (data + "lev/" + name + ".lev").c_str())
            || !read_replay(r, (data + "solutions/" + name + ".rek").c_str()))
        {
            state.SkipWithError("cannot read the shipped levels and solutions");
            return;
        }
        run->frames = playback_frames(r);
        prepare_headless(run->world, run->lev);
        runs.push_back(std::move(run));
    }
    int64_t steps = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        long before = allocation_count();
        for (const std::unique_ptr<shipped>& run : runs)
        {
            headless_result r = run_headless(run->world, run->frames.data(), run->frames.size(),
                                             1000000);
            benchmark::DoNotOptimize(r);
            steps += r.steps;
        }
        allocs += allocation_count() - before;
    }
    report(state, steps, allocs);
}
BENCHMARK(ShippedSolutions)->Unit(benchmark::kMillisecond);

// The game's path: advance from a fresh start through ten wall-clock seconds of frames, the owner's
// callback setting the controls before every step as replay playback does.
static void CatchUpTenSeconds(benchmark::State& state)
{
    const std::vector<control_frame> frames = record_ride().frames;
    level lev = hill_level();
    physics_world world;
    bike_state& bike = add_bike(world);
    set_rate(world, 1000);
    (void)build(world, lev);
    int32_t step_counter = 0;
    size_t next = 0;
    world.on_outcome = [&](int32_t kind, int32_t) {
        if (kind != outcome_before_step)
            return;
        if (next < frames.size() && frames[next].step == step_counter)
        {
            apply_controls(bike, frames[next].controls);
            ++next;
        }
        ++step_counter;
    };
    int64_t steps = 0;
    long allocs = 0;
    for (auto _ : state)
    {
        reset(world);
        set_start_clock(world, 0);
        step_counter = 0;
        next = 0;
        long before = allocation_count();
        // Sixty frames a second: one advance catches up at most max_catch_up_seconds.
        for (int frame = 1; frame <= 600; ++frame)
            advance(world, frame / 60.0);
        allocs += allocation_count() - before;
        steps += step_counter;
    }
    state.counters["steps_per_catch_up"] = double(step_counter);
    report(state, steps, allocs);
}
BENCHMARK(CatchUpTenSeconds)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
