// physics/physics_world.h — the bike model (three rigid bodies, two suspensions, the rider's
// point), the simulation host that owns bikes and the collision world, and the fixed step.
// Units: level units, radians counter-clockwise, simulation time units (one is
// 2.2893772893772897 wall-clock seconds). Every record is plain data, zeroed at creation.
#pragma once

#include "level/level.h"
#include "physics/collision_world.h"
#include "physics/vec2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

constexpr double seconds_per_time_unit = 2.2893772893772897;
constexpr double default_step = 0.0055;
constexpr double step_base = 0.16499999999999998;   // step = step_base / rate
constexpr int max_events = 200;                      // a full queue drops new events
// The most wall-clock time one advance catches up, converted to steps; normal frames stay far
// below it. Beyond it the simulation falls behind the clock instead of running ever longer frames.
constexpr double max_catch_up_seconds = 0.25;

// The model as a fresh bike holds it. Derived values are the double results of the computations
// they are written as; the static_asserts in physics_world.cpp pin them.
constexpr vec2 frame_start = { 2.75, 3.6 };
constexpr vec2 wheel1_start = { 1.9, 3.0 };
constexpr vec2 wheel2_start = { 3.6, 3.0 };
constexpr vec2 rider_start = { 3.75, 4.04 };
constexpr double body_radius = 0.3;                  // frame and both wheels
constexpr double frame_mass = 200;
constexpr double frame_inertia = (200 * 0.55) * 0.55;   // 60.500000000000014
constexpr double wheel1_mass = 10;
constexpr double wheel2_mass = wheel1_mass * 0.1;       // 1
constexpr double wheel_inertia = 0.32;
constexpr double rider_rest_height = 4.04 - 3.6;        // 0.43999999999999995
constexpr double head_up = 0.63;                     // head above the rider's point, along the normal
constexpr double head_forward = 0.09;                // towards the side the bike faces
constexpr double gravity_strength = 10;              // times the body's mass
constexpr int32_t initial_gravity = 1;               // down
constexpr double head_radius = 0.158;                // against the ground
constexpr double object_reach = 0.4;                 // added to a point's radius against objects

struct rigid_body
{
    vec2 pos;
    double angle;       // radians
    double spin;        // radians per time unit
    double radius;
    double mass;
    double inertia;
    vec2 velocity;
};

struct turn_timer
{
    uint32_t state;     // the flag it last saw
    double changed_at;
    double ref_time;    // start of the 0.5-unit blend
    double blend;       // 0..1
    double progress;    // 0..1 over 0.35 time units since the last change
};

struct bike_state;

// What hears a bike: the owner's sound. Called from inside the step, so an implementation only
// notes what it hears and changes nothing the simulation reads.
class sound_listener
{
public:
    // Every step of a live bike, after its engine values were set; once more with engine_pitch −1
    // when the head touches the ground.
    virtual void engine(const bike_state& bike, double time) = 0;
    // Every event the step drains from the queue (kinds below), and the turn-around (kind 5).
    virtual void event(double time, int8_t kind, float value, int16_t object) = 0;

protected:
    ~sound_listener() = default;
};

// Where sound attaches: forwards to the listener the owner installed. Without one (headless runs,
// the tools) both calls do nothing.
struct bike_sound
{
    sound_listener* listener = nullptr;     // not owned; kept by init_bike and reset

    void engine(const bike_state& bike, double time)
    {
        if (listener)
            listener->engine(bike, time);
    }
    void event(double time, int8_t kind, float value, int16_t object)
    {
        if (listener)
            listener->event(time, kind, value, object);
    }
};

struct bike_state
{
    rigid_body frame;
    rigid_body wheel1;          // starts on the −x side
    rigid_body wheel2;          // starts on the +x side
    uint8_t facing;             // 0: wheel2 drives, towards −x; 1: wheel1 drives, towards +x
    vec2 head;
    vec2 rider;
    vec2 rider_velocity;
    int32_t gravity;            // index into gravity_directions, always 0..3: up, down, left, right
    int32_t food_eaten;
    double brake_angle1;        // wheel1.angle − frame.angle when the brake was last applied
    double brake_angle2;
    uint8_t kick_cw_on;         // a clockwise kick waits to be undone
    uint8_t kick_ccw_on;
    double kick_cw_time;        // −1 when none
    double kick_ccw_time;
    double kick_cw_spin;        // frame.spin just before the kick, −1 when none
    double kick_ccw_spin;
    double engine_pitch;        // 1..2, −1 after death
    double impact;              // strongest suspension impact of the step, 0 after death
    uint8_t engine_on;
    double last_kick_time;
    uint8_t last_kick_cw;
    uint8_t dead;
    int32_t finish_time;        // hundredths of a second; 0 while not finished
    double kick_fade;           // 1 right after a kick, 0 after 0.4 time units
    double rider_rest;          // rest height of the rider's point above the frame centre
    turn_timer turn_anim;       // driven by facing
    vec2 anchor2;               // suspension anchors in frame coordinates (axis, normal)
    vec2 anchor1;
    // Controls, written by the owner before each step; the step only clears them on a dead bike.
    uint8_t throttle;
    uint8_t brake;
    uint8_t turn;
    uint8_t kick_ccw;
    uint8_t kick_cw;
    uint8_t brake_was_on;
    uint8_t turn_was_on;
    bike_sound sound;
    int32_t time_cs;            // run time in hundredths of a second
};

// Outcome kinds passed to physics_world::on_outcome.
constexpr int32_t outcome_finished = 0;    // value: finish time in hundredths
constexpr int32_t outcome_died = 1;
constexpr int32_t outcome_before_step = 3; // about to step a live bike: set its controls now

// Event kinds of the world's queue (and of the sound listener).
constexpr int32_t event_touch = 0;         // object: index into the sorted object list
constexpr int32_t event_impact = 1;        // value: min(0.125 · normal speed, 0.99)
constexpr int32_t event_food = 4;
constexpr int32_t event_turn = 5;          // reported to the listener only, never queued
constexpr int32_t event_kick_cw = 6;
constexpr int32_t event_kick_ccw = 7;

struct physics_world
{
    // Must be set before stepping: calling it empty throws std::bad_function_call.
    std::function<void(int32_t kind, int32_t value)> on_outcome;
    level* lev = nullptr;                           // not owned
    std::unique_ptr<collision_world> collision;     // replaced on every build
    double time = 0;
    double start_clock = 0;                         // application clock at time 0, seconds
    // Set by the owner (from on_outcome) when its run is over or its screen left: the advance in
    // progress ends after the current step. advance clears it.
    bool stop_advance = false;
    double step = default_step;
    int32_t food_eaten = 0;
    int32_t event_count = 0;
    double event_value[max_events] = {};
    int32_t event_kind[max_events] = {};
    int32_t event_object[max_events] = {};          // −1 for none
    double max_impact = 0;
    std::vector<std::unique_ptr<bike_state>> bikes; // creation order
};

// step = step_base / rate; the game uses 1000.
void set_rate(physics_world& world, double rate);
void set_start_clock(physics_world& world, double seconds);
// A zero-filled bike, owned by the world; the reference stays valid while the world lives.
bike_state& add_bike(physics_world& world);
// Keeps a reference to `lev`, builds a new collision world from it (edges, object scan, grid with
// radius 0.3) and stable-sorts its objects, so object indices are those of the sorted list.
bool build(physics_world& world, level& lev);
// Starts a run: time 0, every bike at the start, food active again, no queued events.
void reset(physics_world& world);
// The model's initial state; engine_pitch, impact, engine_on, last_kick_cw and time_cs keep
// their values.
void init_bike(bike_state& bike);
// Shifts the bike by the level's start offset ((0, 0) without a collision world or start object).
void place_at_start(const physics_world& world, bike_state& bike);
// head = rider ∓ 0.09 · axis + 0.63 · normal of the frame's current angle.
void update_head(bike_state& bike);
// (cos angle, sin angle). The head update that ends a step and the axis that starts the next one
// ask for the same angle, so the last answer of each thread is kept: a sincos saved per step.
vec2 frame_axis(double angle);

// Runs every whole step that fits between start_clock and `now` (seconds), less a lag of 1e-6
// time units; calls on_outcome(3, 0) before each step of each live bike. Time advances even when
// no bike is live. At most max_catch_up_seconds of steps run per call: the rest is not caught up
// later but given up, start_clock moving forward so that the simulation stands at `now`. Ends
// early after the step in which the owner set stop_advance.
void advance(physics_world& world, double now);
// One step of one bike, at the world's current time (which the caller advances afterwards).
void step_bike(physics_world& world, bike_state& bike);
