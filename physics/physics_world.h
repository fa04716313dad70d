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

const double seconds_per_time_unit = 2.2893772893772897;
const double default_step = 0.0055;
const double step_base = 0.16499999999999998;   // step = step_base / rate
const int max_events = 200;                      // a full queue drops new events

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
    double ref_time;
    double blend;       // 0..1
    double progress;    // 0..1 over 0.35 time units since the last change
};

struct bike_state;

// Where sound attaches: both operations are empty in this game.
struct bike_sound
{
    void engine(const bike_state&, double /*time*/) {}
    void event(double /*time*/, int8_t /*kind*/, float /*value*/, int16_t /*object*/) {}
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
    int32_t gravity;            // index into gravity_directions: 0 up, 1 down, 2 left, 3 right
    int32_t food_eaten;
    double brake_angle1;
    double brake_angle2;
    uint8_t kick_cw_on;
    uint8_t kick_ccw_on;
    double kick_cw_time;
    double kick_ccw_time;
    double kick_cw_spin;
    double kick_ccw_spin;
    double engine_pitch;        // 1..2, −1 after death
    double impact;
    uint8_t engine_on;
    double last_kick_time;
    uint8_t last_kick_cw;
    uint8_t dead;
    int32_t finish_time;        // hundredths of a second; 0 while not finished
    double kick_fade;           // 1 right after a kick, 0 after 0.4 time units
    double rider_rest;
    turn_timer turn_anim;
    vec2 anchor2;
    vec2 anchor1;
    // Controls, written by the owner before each step.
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
const int32_t outcome_finished = 0;    // value: finish time in hundredths
const int32_t outcome_died = 1;
const int32_t outcome_before_step = 3; // about to step a live bike: set its controls now

struct physics_world
{
    std::function<void(int32_t kind, int32_t value)> on_outcome;
    level* lev = nullptr;                           // not owned
    std::unique_ptr<collision_world> collision;     // replaced on every build
    double time = 0;
    double start_clock = 0;                         // application clock at time 0, seconds
    double step = default_step;
    int32_t food_eaten = 0;
    int32_t event_count = 0;
    double event_value[max_events] = {};
    int32_t event_kind[max_events] = {};
    int32_t event_object[max_events] = {};
    double max_impact = 0;
    std::vector<std::unique_ptr<bike_state>> bikes;
};

void set_rate(physics_world& world, double rate);
void set_start_clock(physics_world& world, double seconds);
bike_state& add_bike(physics_world& world);
// Builds the collision world (edges, object scan, grid with radius 0.3) and sorts the objects.
bool build(physics_world& world, level& lev);
// Starts a run: time 0, every bike at the start, food active again, no queued events.
void reset(physics_world& world);
void init_bike(bike_state& bike);
void place_at_start(const physics_world& world, bike_state& bike);
void update_head(bike_state& bike);

// Runs every whole step that fits between start_clock and `now` (seconds); calls
// on_outcome(3, 0) before each step of each live bike.
void advance(physics_world& world, double now);
// One step of one bike; only advance and headless runs call it.
void step_bike(physics_world& world, bike_state& bike);
