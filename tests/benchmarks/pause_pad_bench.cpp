// tests/benchmarks/pause_pad_bench.cpp — what pause, gamepads and the food counter add to a frame:
// a gamepad poll (every slot read, the latches and the mapping; injected pads and the window
// system's own reader), the food counter and the pause label drawn with the shipped pictures under
// Mesa's software GL, and a whole paused frame. Needs a display (Xvfb).
#include "framework/gl.h"
#include "game/gamepad_controls.h"
#include "game/hud.h"
#include "game/scene.h"
#include "tests/game/game_fixture.h"

#include <benchmark/benchmark.h>

namespace {

int connected_pads = 0;

bool read_bench_pads(int slot, ovk::gamepad_state& state)
{
    if (slot >= connected_pads)
        return false;
    state = ovk::resting_gamepad();
    state.axes[ovk::pad_left_x] = 0.3f;        // inside the hysteresis band
    state.buttons[ovk::pad_a] = 1;
    return true;
}

// One poll as the step handler runs it before every step: all sixteen slots read, then the
// latches and the mapping. Argument: pads connected.
void BM_GamepadPoll(benchmark::State& state)
{
    connected_pads = int(state.range(0));
    ovk::gamepad_set pads = {};
    gamepad_controls controls;
    double t = 0;
    for (auto _ : state)
    {
        ovk::read_gamepads(pads, read_bench_pads);
        update_gamepad_controls(controls, pads, t += 0.001);
        benchmark::DoNotOptimize(controls.held);
    }
}
BENCHMARK(BM_GamepadPoll)->Arg(0)->Arg(1)->Arg(4);

// The same through glfwGetGamepadState (on this machine no joystick device exists).
void BM_GamepadPollWindowSystem(benchmark::State& state)
{
    test_gl_window();
    ovk::gamepad_set pads = {};
    gamepad_controls controls;
    double t = 0;
    for (auto _ : state)
    {
        ovk::read_gamepads(pads, ovk::read_window_system_gamepad);
        update_gamepad_controls(controls, pads, t += 0.001);
        benchmark::DoNotOptimize(controls.held);
    }
}
BENCHMARK(BM_GamepadPollWindowSystem);

struct shipped_run
{
    test_game g{ true, game_data::shipped };
    shipped_run()
    {
        start_played_run(g, 0);
        g.ctx->frame_time = 0.016;
    }
};

// The counter of food left (icon and "x3"), finished by the GPU; and the count itself.
void BM_FoodCounter(benchmark::State& state)
{
    shipped_run run;
    const scene& s = *run.g.zirn().scene;
    for (auto _ : state)
    {
        draw_food_counter(s, 3);
        glFinish();
    }
}
BENCHMARK(BM_FoodCounter)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FoodLeft(benchmark::State& state)
{
    shipped_run run;
    const physics_world& world = run.g.zirn().world;
    for (auto _ : state)
        benchmark::DoNotOptimize(food_left(world));
}
BENCHMARK(BM_FoodLeft);

// A frame with nothing but glFinish, the baseline the two above compare with.
void BM_EmptyFinish(benchmark::State& state)
{
    shipped_run run;
    for (auto _ : state)
        glFinish();
}
BENCHMARK(BM_EmptyFinish)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PauseLabel(benchmark::State& state)
{
    shipped_run run;
    const scene& s = *run.g.zirn().scene;
    for (auto _ : state)
    {
        draw_pause_label(s);
        glFinish();
    }
}
BENCHMARK(BM_PauseLabel)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Whole frames of level 1, running (0) and paused (1): a paused frame steps nothing and draws the
// same scene with the label over it.
void BM_Frame(benchmark::State& state)
{
    shipped_run run;
    screen_zirn& z = run.g.zirn();
    if (state.range(0))
        z.pause();
    for (auto _ : state)
    {
        z.update();
        glFinish();
    }
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
