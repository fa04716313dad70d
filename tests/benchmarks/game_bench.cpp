// tests/benchmarks/game_bench.cpp — the game as a player meets it, under Mesa's software GL at
// 800 × 600 with the shipped pictures: the start (both screens created, every resource loaded,
// the first menu frame drawn) and whole frames of play (catch-up steps with the key poll, scene,
// HUD) on the largest built-in level. Needs a display (Xvfb).
#include "framework/gl.h"
#include "tests/game/game_fixture.h"
#include "tests/support/test_levels.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// The largest shipped level file, by size; with none shipped, a long generated level written as
// built-in level 1: a 1000-vertex outline, 300 rocks, 120 objects.
int prepare_largest_level(const std::string& dir)
{
    if (shipped_levels_present())
    {
        int largest = 0;
        std::uintmax_t largest_size = 0;
        for (int i = 0; i < builtin_level_count; ++i)
        {
            char name[64];
            builtin_level_file(name, i);
            std::uintmax_t size = std::filesystem::file_size(std::string(source_dir()) + "/data/lev/" + name);
            if (size > largest_size)
            {
                largest_size = size;
                largest = i;
            }
        }
        return largest;
    }
    level lev = large_level(-2);
    lev.level_id = builtin_level_ids[0];
    std::filesystem::remove(dir + "/lev/int01.lev");
    write_fixture_level(dir, 0, lev);
    return 0;
}

// From nothing to the first menu frame on screen: the context's screens created and initialised
// (every picture, the font and the chat text read and uploaded, the progress file read), then the
// menu's first update, finished by the GPU.
void BM_StartToFirstMenuFrame(benchmark::State& state)
{
    test_game g(false, game_data::shipped);
    for (auto _ : state)
    {
        g.start();
        g.menu().update();
        glFinish();
        state.PauseTiming();
        g.ctx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of play on the largest level with throttle held: each frame catches the simulation up
// with the wall clock (with the key poll before every step) and draws the whole scene.
void BM_PlayFrameLargestLevel(benchmark::State& state)
{
    test_game g(false, game_data::shipped);
    const int index = prepare_largest_level(g.dir.path);
    g.start();
    g.ctx->level_index = index;
    builtin_level_file(g.ctx->level_file, index);
    g.ctx->switch_screen("zirn");
    if (!g.zirn().run_ready)
    {
        state.SkipWithError("the level did not start");
        return;
    }
    g.ctx->input->keys[265] = 1;
    double previous = g.ctx->now();
    int64_t frames = 0;
    for (auto _ : state)
    {
        double t = g.ctx->now();
        g.ctx->frame_time = t - previous;
        previous = t;
        // A run that ended goes back to the menu; keep riding.
        if (!g.zirn().run_active)
            g.ctx->switch_screen("zirn");
        g.zirn().update();
        glFinish();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["level"] = index + 1;
}
BENCHMARK(BM_PlayFrameLargestLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}

BENCHMARK_MAIN();
