// tests/physics/bike_levels.h — small levels built in memory for the simulation's tests and
// benchmarks, a hash of a bike's state for determinism checks, and a recorded ride over the
// hills. Header-only.
#pragma once

#include "level/level.h"
#include "physics/headless_run.h"
#include "physics/physics_world.h"
#include "tests/support/test_levels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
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

// FNV-1a over every simulated field (not padding), so equal hashes mean equal states.
struct state_hash
{
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(double v) { bytes(&v, sizeof v); }
    void add(vec2 v) { add(v.x); add(v.y); }
    void add(int64_t v) { bytes(&v, sizeof v); }
    void add(const rigid_body& b)
    {
        add(b.pos); add(b.angle); add(b.spin); add(b.radius); add(b.mass); add(b.inertia);
        add(b.velocity);
    }
};

inline uint64_t hash_bike(const bike_state& b)
{
    state_hash s;
    s.add(b.frame); s.add(b.wheel1); s.add(b.wheel2);
    s.add(int64_t(b.facing)); s.add(b.head); s.add(b.rider); s.add(b.rider_velocity);
    s.add(int64_t(b.gravity)); s.add(int64_t(b.food_eaten));
    s.add(b.brake_angle1); s.add(b.brake_angle2);
    s.add(int64_t(b.kick_cw_on)); s.add(int64_t(b.kick_ccw_on));
    s.add(b.kick_cw_time); s.add(b.kick_ccw_time); s.add(b.kick_cw_spin); s.add(b.kick_ccw_spin);
    s.add(b.engine_pitch); s.add(b.impact); s.add(int64_t(b.engine_on));
    s.add(b.last_kick_time); s.add(int64_t(b.last_kick_cw)); s.add(int64_t(b.dead));
    s.add(int64_t(b.finish_time)); s.add(b.kick_fade); s.add(b.rider_rest);
    s.add(int64_t(b.turn_anim.state)); s.add(b.turn_anim.changed_at); s.add(b.turn_anim.ref_time);
    s.add(b.turn_anim.blend); s.add(b.turn_anim.progress);
    s.add(b.anchor2); s.add(b.anchor1);
    s.add(int64_t(b.throttle)); s.add(int64_t(b.brake)); s.add(int64_t(b.turn));
    s.add(int64_t(b.kick_ccw)); s.add(int64_t(b.kick_cw));
    s.add(int64_t(b.brake_was_on)); s.add(int64_t(b.turn_was_on)); s.add(int64_t(b.time_cs));
    return s.h;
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
    run.final_hash = hash_bike(bike);
    return run;
}
