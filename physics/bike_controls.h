// physics/bike_controls.h — the five controls a rider gives the bike, as one record: what a step
// reads, a replay records and a headless run plays back. bike_state keeps its own five fields (its
// layout is what the state hashes cover); these two conversions are the only copy between them.
#pragma once

#include "physics/physics_world.h"

#include <cstdint>

// Each 0 or 1. Replay files and their checksum take the fields in this order.
struct bike_controls
{
    uint8_t throttle = 0;
    uint8_t brake = 0;
    uint8_t kick_ccw = 0;
    uint8_t kick_cw = 0;
    uint8_t turn = 0;

    bool operator==(const bike_controls&) const = default;
};

// The controls from simulation step `step` on (0 = the first step of the run).
struct control_frame
{
    int32_t step = 0;
    bike_controls controls;
};

// The controls the bike holds now.
inline bike_controls controls_of(const bike_state& bike)
{
    return { bike.throttle, bike.brake, bike.kick_ccw, bike.kick_cw, bike.turn };
}

// Gives the bike these controls for its next step.
inline void apply_controls(bike_state& bike, const bike_controls& c)
{
    bike.throttle = c.throttle;
    bike.brake = c.brake;
    bike.kick_ccw = c.kick_ccw;
    bike.kick_cw = c.kick_cw;
    bike.turn = c.turn;
}
