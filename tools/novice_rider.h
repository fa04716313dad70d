// tools/novice_rider.h — a careful beginner riding a level: the yardstick the built-in levels are
// measured with (radirav-tool novice-report). Its rules were fixed before the levels were shaped
// and are not tuned to them.
//
// What it sees is what a player sees, and it sees it late: every look is at the picture of a
// moment 200 to 350 ms ago (drawn at random per look), so each key press reacts to something at
// least 200 ms old. It looks about twenty times a second and changes keys at most six times a
// second (one change may press and release several keys at once, as two fingers do).
//
// The picture: the bike's position, angle, speed and facing, the gravity of the moment, the
// ground straight below each wheel and a few units ahead (within 8 units), and the food and the
// exit wherever they are (a player zooms out to find them). Its rules, in order:
//  1. Goal: the nearest food still waiting, or the exit once all food is taken. When the goal is
//     clearly behind (more than 3 units behind the bike's front along the ground), it brakes
//     down to a crawl and turns round; otherwise it never turns.
//  2. Balance on the ground, the bike's pitch measured against the ground under it: a nose more
//     than 20° up lets go of the throttle, more than 30° up also presses the rotation that
//     lowers the nose; a nose more than 35° down presses the rotation that lifts it, with the
//     throttle.
//  3. Balance in the air: it tries to land parallel to the ground ahead, pressing a rotation
//     when the bike is more than 20° off it.
//  4. Speed: throttle up to a cautious 14 units per time unit (about 6 per second), coasting
//     above it, braking above 18, and braking down steep slopes (over 20°) above 9.
// Every rule is seen in the frame of the gravity of the moment. It never uses the alovolt.
#pragma once

#include "game/replay.h"
#include "level/level.h"
#include "physics/bike_controls.h"
#include "physics/headless_run.h"
#include "physics/physics_world.h"

#include <cstdint>
#include <vector>

// Its timing, in simulation steps of the game's rate (about 2647 steps per second).
constexpr int32_t novice_least_delay_steps = 530;      // 200 ms: sees-to-presses, at the least
constexpr int32_t novice_most_delay_steps = 927;       // 350 ms
constexpr int32_t novice_look_steps = 132;             // 50 ms between looks
constexpr int32_t novice_key_gap_steps = 442;          // 1/6 s between key changes, at the least

// One key change: the step whose picture it reacted to and the step it was pressed on.
struct novice_change
{
    int32_t seen_step;
    int32_t pressed_step;
    bike_controls controls;
};

struct novice_attempt
{
    replay record;                  // the attempt as a replay; result −1 unless it finished
    run_outcome outcome = run_outcome::none;    // none: still riding when the time ran out
    int32_t finish_time = 0;        // hundredths of a second
    int32_t steps = 0;
    vec2 end = { 0, 0 };            // where the frame was when the attempt ended
    std::vector<novice_change> changes;
};

// One attempt on `lev` (read, not yet built; the world is built here) from `seed`, for at most
// `max_steps` steps. `level_file` names the level in the replay. The same seed gives the same
// attempt; different seeds give different reaction times and so different rides.
novice_attempt ride_novice(level& lev, const char* level_file, uint32_t seed, int32_t max_steps);
