// game/game_keys.h — the keys the game reads by their code (named in framework/key_codes.h), and
// the keys with a fixed job, which the six driving controls may not take.
#pragma once

#include "framework/key_codes.h"

using ovk::key_escape;              // back, or quit
using ovk::key_backspace;
using ovk::key_down;
using ovk::key_up;
using ovk::key_f1;                  // borderless window
const int key_zoom_in = ovk::key_equal;     // "=", read directly, not through the bindings
const int key_zoom_out = ovk::key_minus;    // "-"
const int key_mute = ovk::key_m;            // on every page but the replay-name page, where it types
const int key_ghost = ovk::key_g;           // the best run's ghost on and off, on the game screen

// Keys whose job is fixed: bound as a control, a press would do both (Enter as throttle restarts
// the run at every press). Keypad Enter arrives as Enter but is listed for what it is.
const int fixed_job_keys[] = { key_escape, ovk::key_enter, ovk::key_keypad_enter, key_f1,
                               key_zoom_in, key_zoom_out, key_mute, key_ghost };

// True when `key` may drive a control: it has no fixed job and the input state can hold it (the
// window system's -1 for an unknown key never reads as held).
bool can_bind_to_control(int key);
