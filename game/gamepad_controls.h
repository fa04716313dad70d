// game/gamepad_controls.h — what the game reads from gamepads, all connected pads together: the six
// driving controls while held, and presses for pause, leaving the run, and the menu's up, down,
// select and back. Sticks and triggers pass a dead zone with hysteresis, so that a resting or
// drifting stick never drives the bike; whatever is already held when a pad is plugged in counts
// only once it has been let go.
//
// Defaults (fixed, not rebindable): right trigger or A throttle, left trigger or B brake, left
// stick or d-pad left / right rotate, either shoulder button alovolt, X or Y turn, Start pause,
// Back leaves the run; in the menus d-pad or stick up / down move, A selects, B goes back.
#pragma once

#include "framework/gamepad.h"
#include "game/progress.h"

// Dead zone and hysteresis. A stick's half-axis (say, left: −x) turns on at stick_press and off
// again only below stick_release; a trigger the same on its travel, 0 at rest to 1 pulled fully.
const float stick_press = 0.5f;
const float stick_release = 0.25f;
const float trigger_press = 0.3f;
const float trigger_release = 0.15f;

// Menu up and down repeat while held, as a held key does.
const double menu_repeat_delay = 0.4;       // seconds from the press to the first repeat
const double menu_repeat_interval = 0.12;   // seconds between repeats

// One analogue input with hysteresis: on from `press` up; once on, off only below `release`. NaN
// is off.
bool latch(bool was_on, float value, float press, float release);

// The digital inputs a pad is read as: its buttons but Guide and the thumb clicks, and the
// analogue half-axes through their latches.
enum pad_input : int
{
    input_a, input_b, input_x, input_y, input_left_bumper, input_right_bumper, input_back,
    input_start, input_dpad_up, input_dpad_right, input_dpad_down, input_dpad_left,
    input_stick_left, input_stick_right, input_stick_up, input_stick_down,
    input_left_trigger, input_right_trigger,
    pad_input_count
};

// What the game does with them; the first six in key-binding order.
enum pad_action : int
{
    action_throttle, action_brake, action_rotate_left, action_rotate_right, action_alovolt,
    action_turn, action_pause, action_leave, action_menu_up, action_menu_down, action_menu_select,
    action_menu_back,
    pad_action_count
};
static_assert(int(action_throttle) == int(binding_throttle) && int(action_turn) == int(binding_flip));

struct gamepad_controls
{
    bool on[ovk::max_gamepads][pad_input_count] = {};       // after the latches
    bool blocked[ovk::max_gamepads][pad_input_count] = {};  // on, but held since before it counted
    bool was_connected[ovk::max_gamepads] = {};
    bool held[pad_action_count] = {};       // any pad, after the last update
    bool pressed[pad_action_count] = {};    // held now, not at the update before (or repeated)
    double held_since[pad_action_count] = {};
    double repeated_at[pad_action_count] = {};
};

// Reads one poll of the pads at time `now` (seconds; only the menu repeat uses it). A pad that was
// not connected at the last update starts with everything it holds blocked.
void update_gamepad_controls(gamepad_controls& g, const ovk::gamepad_set& pads, double now);

// Whatever is held now counts only after it has been let go: the A that chose "Play Again" does not
// also open the throttle of the run it starts.
void hold_back_held(gamepad_controls& g);
