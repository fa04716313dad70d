// tests/benchmarks/sound_bench.cpp — what sound costs the game thread per frame: the listener's
// notes for a frame's steps (about 44 at 60 frames a second), an event sound started, and the
// frame's hand-over of the engine's rate and gain to an open OpenAL device (its null output, which
// mixes on its own thread as a real one does). Reports the program's own allocations per frame.
#include "tests/support/allocation_counter.h"

#include "game/game_sound.h"
#include "level/level.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const int steps_per_frame = 44;     // 2647 steps a second over 60 frames

void BM_SoundFrame(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    temp_dir dir;
    char cwd[4096];
    std::string previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    std::filesystem::create_directory_symlink(std::string(source_dir()) + "/data/res", dir.path + "/res");
    if (chdir(dir.path.c_str()) != 0)
        state.SkipWithError("no directory");

    level lev;
    lev.objects.push_back({});
    lev.objects[0].kind = object_food;
    bike_state bike = {};
    game_sound sound;
    sound.open();
    if (!sound.device.is_open())
        state.SkipWithError("OpenAL's null output did not open");
    sound.follow(bike, lev);
    bike.engine_on = 1;

    long frame = 0;
    long allocations = allocation_count();
    for (auto _ : state)
    {
        for (int i = 0; i < steps_per_frame; ++i)
        {
            bike.engine_pitch = 1 + double((frame + i) % 100) / 100;
            bike.sound.engine(bike, double(frame));
        }
        // One event sound every tenth frame: a busy ride.
        if (frame % 10 == 0)
            bike.sound.event(double(frame), event_touch, 0, 0);
        sound.frame(1.0 / 60, true);
        ++frame;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocation_count() - allocations) / double(frame));
    sound.close();
    if (chdir(previous.c_str()) != 0)
        state.SkipWithError("could not return");
}
BENCHMARK(BM_SoundFrame)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
