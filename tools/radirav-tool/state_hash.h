// tools/radirav-tool/state_hash.h — one number for the whole bike state, for comparing runs made
// by different builds and machines (`trace --hash`, scripts/determinism). Header-only.
//
// 64-bit FNV-1a over every field in declaration order, each as its exact bits in little-endian
// order: doubles by their IEEE bits (so −0 and +0 differ), integers by their two's-complement bytes.
// Padding never enters, so the hash does not depend on the compiler's layout or the byte order.
#pragma once

#include "physics/physics_world.h"

#include <cstdint>
#include <cstring>

class state_hasher
{
public:
    void bytes_of(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
    void add(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        bytes_of(bits, 8);
    }
    void add(vec2 v)
    {
        add(v.x);
        add(v.y);
    }
    void add(int32_t i) { bytes_of(uint32_t(i), 4); }
    void add(uint32_t u) { bytes_of(u, 4); }
    void add(uint8_t u) { bytes_of(u, 1); }
    void add(const rigid_body& b)
    {
        add(b.pos);
        add(b.angle);
        add(b.spin);
        add(b.radius);
        add(b.mass);
        add(b.inertia);
        add(b.velocity);
    }

    uint64_t h = 0xcbf29ce484222325ull;
};

// A field added to these records belongs in the hash below. (The bike's `sound`, a pointer to
// whoever listens, is not state and is left out.)
static_assert(sizeof(rigid_body) == 72 && sizeof(turn_timer) == 40 && sizeof(bike_state) == 488,
              "bike_state changed: hash the new field in state_hash");

inline uint64_t state_hash(const bike_state& b)
{
    state_hasher s;
    s.add(b.frame);
    s.add(b.wheel1);
    s.add(b.wheel2);
    s.add(b.facing);
    s.add(b.head);
    s.add(b.rider);
    s.add(b.rider_velocity);
    s.add(b.gravity);
    s.add(b.food_eaten);
    s.add(b.brake_angle1);
    s.add(b.brake_angle2);
    s.add(b.kick_cw_on);
    s.add(b.kick_ccw_on);
    s.add(b.kick_cw_time);
    s.add(b.kick_ccw_time);
    s.add(b.kick_cw_spin);
    s.add(b.kick_ccw_spin);
    s.add(b.engine_pitch);
    s.add(b.impact);
    s.add(b.engine_on);
    s.add(b.last_kick_time);
    s.add(b.last_kick_cw);
    s.add(b.dead);
    s.add(b.finish_time);
    s.add(b.kick_fade);
    s.add(b.rider_rest);
    s.add(b.turn_anim.state);
    s.add(b.turn_anim.changed_at);
    s.add(b.turn_anim.ref_time);
    s.add(b.turn_anim.blend);
    s.add(b.turn_anim.progress);
    s.add(b.anchor2);
    s.add(b.anchor1);
    s.add(b.throttle);
    s.add(b.brake);
    s.add(b.turn);
    s.add(b.kick_ccw);
    s.add(b.kick_cw);
    s.add(b.brake_was_on);
    s.add(b.turn_was_on);
    s.add(b.time_cs);
    return s.h;
}
