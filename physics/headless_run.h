// physics/headless_run.h — plays a level from a list of control frames without a window or a
// clock: the fixed steps run back to back, exactly as advance would run them, so the trajectory is
// bit-identical to the game's for the same controls. For tests, tools and the level solver.
#pragma once

#include "physics/bike_controls.h"
#include "physics/physics_world.h"

#include <cstddef>
#include <cstdint>
#include <functional>

enum class run_outcome
{
    none,       // still riding after the last step allowed
    finished,
    died,       // also when a death came in the same step as the finish (finish_time is then set)
};

struct headless_result
{
    run_outcome outcome = run_outcome::none;
    int32_t finish_time = 0;    // hundredths of a second, 0 unless the exit was reached
    int32_t steps = 0;          // steps run
};

// Called after each step with that step's number and the bike as the step left it.
using step_observer = std::function<void(int32_t step, const bike_state& bike)>;

// Makes `world` ready for headless runs of `lev`: the game's rate (1000), the level built, and
// one bike if it has none.
void prepare_headless(physics_world& world, level& lev);

// One step of `bike` as playback runs it: when the next unapplied frame (`next_frame`) is for
// step number `step`, its controls are copied to the bike first and `next_frame` moves on; then the
// bike steps and the world's time moves on by one step. The loop of run_headless and of anything
// else that replays frames step by step beside it.
void play_step(physics_world& world, bike_state& bike, const control_frame* frames, size_t frame_count,
               size_t& next_frame, int32_t step);

// Resets `world` and steps its first bike until the run ends or `max_steps` steps have run.
// Before step k, when k equals the step of the next unapplied frame, that frame's controls are
// copied to the bike (at most one frame per step, as playback does; frames must be in increasing
// step order, and a frame whose step has passed is never applied). The world's on_outcome is
// replaced during the run and restored afterwards; the bike keeps its final state.
headless_result run_headless(physics_world& world, const control_frame* frames, size_t frame_count,
                             int32_t max_steps, const step_observer& observe = {});
