// physics/step.h — the pieces of one bike's step that tests and tools reach on their own: the
// turn animation timer, one suspension, and the rider's body point. advance and step_bike are
// declared in physics_world.h.
#pragma once

#include "physics/physics_world.h"

// The fixed values of the step.
constexpr double clock_lag = 1e-6;                   // time units kept behind the wall clock
constexpr double throttle_torque = 600;
constexpr double throttle_spin_limit = 110;          // no torque at or beyond this driving spin
constexpr double brake_spring = 1000, brake_damper = 100;
// Deliberately 3.141592 and 6.283184, not π and 2π: the angle is wrapped with exactly these values,
// and every recorded replay depends on them.
constexpr double wrap_limit = 3.141592, wrap_turn = 6.283184;
constexpr double kick_spin = 12;
constexpr double kick_hold = 0.1;                    // a kick is undone this long after it fired
constexpr double kick_interval = 0.4;                // at most one kick per this long
constexpr double kick_friction = 3;
constexpr double suspension_spring = 10000, suspension_damper = 1000;
constexpr double suspension_dead_zone = 1e-4;
// The rider's spring, 50000, is formed in the step as direction · 10000 · |d| · 5, that order.
constexpr double rider_damper = 3000;
constexpr double turn_blend_time = 0.5, turn_progress_time = 0.35;
constexpr double quarter_turn = 1.570796;            // the frame's "down" is angle − this

// Follows `flag`: progress runs 0..1 over 0.35 time units since the last change; blend moves
// between the two sides over 0.5, and an interrupted blend runs back from where it stood.
void update_timer(turn_timer& timer, double t, bool flag);

struct suspension_forces
{
    vec2 wheel_force;
    vec2 frame_force;
    double frame_torque;
    vec2 offset;        // the anchor's offset over the wheel centre
    vec2 approach;      // the anchor point's velocity over the wheel's
};

// Spring-damper between the frame's anchor (frame coordinates: along a, along n) and the wheel,
// plus the reaction of the wheel's torque as a couple of forces.
suspension_forces suspension(const rigid_body& frame, const rigid_body& wheel, vec2 a, vec2 n,
                             vec2 anchor, double wheel_torque);

// A wheel moving in against its compressed spring: with c = offset·down and b = approach·down,
// both positive, c·b raises max_impact. `down` is the frame's downward direction
// (cos(θ − 1.570796), sin(θ − 1.570796)).
void note_impact(const suspension_forces& s, vec2 down, double& max_impact);

// True when v·down is certainly not positive for the frame whose axis a = (cos θ, sin θ) is
// given, judged without forming down: down lies within 3.3e-7 of (a.y, −a.x) per component while
// |θ| < 1e6, so a clear negative margin decides. False when in doubt.
bool certainly_not_down(vec2 v, vec2 a, double theta);

// Clamps the rider's point into its region around the frame, then moves it one step on its
// spring towards the rest point `rider_rest` above the frame centre. It uses the frame's mass and
// pushes nothing back on the frame.
void rider_step(bike_state& bike, double step, vec2 gravity, vec2 a, vec2 n);
