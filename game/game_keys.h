// game/game_keys.h — the key codes (window-system numbering) the game reads by their code, and the
// keys with a fixed job, which the six driving controls may not take.
#pragma once

#include "framework/input_state.h"

const int key_escape = 256;         // back, or quit
const int key_backspace = 259;
const int key_down = 264;
const int key_up = 265;
const int key_f1 = 290;             // borderless window
const int key_zoom_in = 61;         // "=", read directly, not through the bindings
const int key_zoom_out = 45;        // "-"
const int key_mute = 77;            // M, on every page but the replay-name page, where it types
const int key_ghost = 71;           // G, the best run's ghost on and off, on the game screen

// Keys whose job is fixed: bound as a control, a press would do both (Enter as throttle restarts
// the run at every press). Keypad Enter arrives as Enter but is listed for what it is.
const int fixed_job_keys[] = { key_escape, ovk::key_enter, ovk::key_keypad_enter, key_f1,
                               key_zoom_in, key_zoom_out, key_mute, key_ghost };

// True when `key` may drive a control: it has no fixed job and the input state can hold it (the
// window system's -1 for an unknown key never reads as held).
bool can_bind_to_control(int key);
