// physics/headless_run.cpp — the fixed-step loop of advance without the clock, driven by frames.
#include "physics/headless_run.h"

#include <utility>

void prepare_headless(physics_world& world, level& lev)
{
    set_rate(world, 1000);
    (void)build(world, lev);
    if (world.bikes.empty())
        add_bike(world);
}

void play_step(physics_world& world, bike_state& bike, const control_frame* frames, size_t frame_count,
               size_t& next_frame, int32_t step)
{
    // Only an exact match applies a frame. A frame whose step is already behind `step` stays at
    // next_frame and holds back every frame after it.
    if (next_frame < frame_count && frames[next_frame].step == step)
        apply_controls(bike, frames[next_frame++].controls);
    step_bike(world, bike);
    // Time moves on only after the bike has stepped, so after a reset the step numbered n runs
    // with world.time at n steps.
    world.time = world.time + world.step;
}

headless_result run_headless(physics_world& world, const control_frame* frames, size_t frame_count,
                             int32_t max_steps, const step_observer& observe)
{
    headless_result result;
    if (world.bikes.empty())
        return result;
    // The early return above comes before this swap, so nothing needs restoring there.
    std::function<void(int32_t, int32_t)> saved = std::move(world.on_outcome);
    // The outcome is read from the bike afterwards; the step still calls the callback.
    world.on_outcome = [](int32_t, int32_t) {};
    reset(world);
    bike_state& bike = *world.bikes[0];

    size_t next_frame = 0;
    int32_t step = 0;
    // A max_steps of zero or less runs no step and reports none.
    while (step < max_steps && !bike.dead && bike.finish_time == 0)
    {
        play_step(world, bike, frames, frame_count, next_frame, step);
        if (observe)
            observe(step, bike);
        ++step;
    }

    result.steps = step;
    result.finish_time = bike.finish_time;
    // Death is tested first: a death in the finishing step reports died, with finish_time still
    // set.
    if (bike.dead)
        result.outcome = run_outcome::died;
    else if (bike.finish_time > 0)
        result.outcome = run_outcome::finished;
    world.on_outcome = std::move(saved);
    return result;
}
