// tests/benchmarks/game_bench.cpp — the game as a player meets it, under Mesa's software GL at
// 800 × 600 with the shipped pictures: the start (both screens created, every resource loaded,
// the first menu frame drawn) and whole frames of play (catch-up steps with the key poll, scene,
// HUD) on the largest built-in level. Needs a display (Xvfb).
#include "framework/gl.h"
#include "tests/game/game_fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
        for (int i = 0; i < 5; ++i)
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
    level lev;
    lev.level_id = builtin_level_ids[0];
    polygon outline;
    outline.vertices.push_back({ 0, -40 });
    outline.vertices.push_back({ 400, -40 });
    for (int i = 0; i < 998; ++i)
    {
        double x = 400.0 - 400.0 * i / 997;
        outline.vertices.push_back({ x, 2 * std::sin(x * 0.3) + std::sin(x * 1.7) * 0.5 });
    }
    outline.vertex_count = uint32_t(outline.vertices.size());
    lev.polygons.push_back(outline);
    for (int i = 0; i < 300; ++i)
    {
        double cx = 5 + (i % 60) * 6.5, cy = -30 + (i / 60) * 5.5;
        polygon rock;
        for (int k = 0; k < 16; ++k)
        {
            double a = k * 6.283185307179586 / 16;
            rock.vertices.push_back({ cx + 0.9 * std::cos(a), cy + 0.7 * std::sin(a) });
        }
        rock.vertex_count = 16;
        lev.polygons.push_back(rock);
    }
    for (int i = 0; i < 120; ++i)
    {
        level_object o;
        o.x = 3 + i * 3.3;
        o.y = -2;
        o.kind = i == 0 ? object_start : i == 119 ? object_exit : (i % 7 == 0 ? object_killer : object_food);
        lev.objects.push_back(o);
    }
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
