// tests/physics/bike_levels.h — small levels built in memory for the simulation's tests and
// benchmarks, and a recorded ride over the hills with the hash of its final state (the tool's
// state_hash, which a new field of the bike cannot miss). Header-only.
#pragma once

#include "level/level.h"
#include "physics/headless_run.h"
#include "physics/physics_world.h"
#include "tests/support/test_levels.h"
#include "tools/radirav-tool/state_hash.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Flat ground whose top is y = 0 from x = −50 to 50, and a start object that sets wheel1 resting
// on it (centre 0.3 above the ground).
inline level flat_level()
{
    level lev;
    lev.polygons.push_back(ground_polygon({ { -50, 0 }, { 50, 0 }, { 50, -10 }, { -50, -10 } }));
    lev.objects.push_back(make_object(object_start, { 0, 0.3 }));
    return lev;
}

// Height of hill_level's ground at x.
inline double hill_height(double x)
{
    return x > -5 ? 0 : 0.8 * std::sin(x * 0.37) + 0.5 * std::sin(x * 0.11);
}

// A 150-unit ride towards −x (the way a fresh bike drives) over rolling hills, with two food on
// the way and the exit before a wall at the far end. Start at x = 0; objects sit 1.0 above the
// ground, within reach of a wheel riding by.
inline level hill_level()
{
    level lev;
    std::vector<vec2> outline = { { -152, 10 }, { -150, 10 } };
    for (int i = -150; i <= 10; ++i)
        outline.push_back({ double(i), hill_height(i) });
    outline.push_back({ 10, -8 });
    outline.push_back({ -152, -8 });
    lev.polygons.push_back(ground_polygon(outline));
    lev.objects.push_back(make_object(object_start, { 0, 0.3 }));
    for (double x : { -40.0, -90.0 })
        lev.objects.push_back(make_object(object_food, { x, hill_height(x) + 1.0 }));
    lev.objects.push_back(make_object(object_exit, { -140, hill_height(-140) + 1.0 }));
    return lev;
}

// A ride recorded by record_ride: its control frames, how it ended and the bike's final state.
struct recorded_run
{
    std::vector<control_frame> frames;
    int32_t steps = 0;
    int32_t finish_time = 0;
    uint64_t final_hash = 0;
};

// Rides hill_level with controls chosen from the bike's own state (ease off the throttle while
// the front wheel is up) and records them as the game does: a frame whenever they change.
inline recorded_run record_ride()
{
    level lev = hill_level();
    physics_world world;
    prepare_headless(world, lev);
    world.on_outcome = [](int32_t, int32_t) {};
    reset(world);
    bike_state& bike = *world.bikes[0];
    recorded_run run;
    while (!bike.dead && bike.finish_time == 0 && run.steps < 200000)
    {
        control_frame f = { run.steps, {} };
        f.controls.throttle = bike.frame.angle > -0.15 && bike.frame.angle < 0.6;
        const control_frame* last = run.frames.empty() ? nullptr : &run.frames.back();
        if (!last || !(last->controls == f.controls))
            run.frames.push_back(f);
        apply_controls(bike, f.controls);
        step_bike(world, bike);
        world.time = world.time + world.step;
        ++run.steps;
    }
    run.finish_time = bike.finish_time;
    run.final_hash = state_hash(bike);
    return run;
}
