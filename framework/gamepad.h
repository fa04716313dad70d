// framework/gamepad.h — gamepads in the window system's standard layout (its built-in mappings):
// fifteen buttons and six axes per pad, read for every joystick slot at each poll, so that pads
// plugged in or pulled out at any time are seen at the next poll. Reading goes through a function
// pointer: the context reads the window system, tests put injected states in its place.
#pragma once

#include "framework/framework_only.h"

namespace ovk {

const int max_gamepads = 16;            // the window system's joystick slots
const int gamepad_button_count = 15;
const int gamepad_axis_count = 6;

// Indices into gamepad_state, the window system's own numbers.
enum gamepad_button : int
{
    pad_a, pad_b, pad_x, pad_y, pad_left_bumper, pad_right_bumper, pad_back, pad_start, pad_guide,
    pad_left_thumb, pad_right_thumb, pad_dpad_up, pad_dpad_right, pad_dpad_down, pad_dpad_left,
};
enum gamepad_axis : int
{
    pad_left_x, pad_left_y, pad_right_x, pad_right_y, pad_left_trigger, pad_right_trigger,
};

struct gamepad_state
{
    unsigned char buttons[gamepad_button_count];    // 1 while pressed
    // Sticks −1..1, x to the right, y downwards; triggers −1 at rest to 1 pulled fully.
    float axes[gamepad_axis_count];
};

// A pad at rest: nothing pressed, sticks centred, triggers released.
gamepad_state resting_gamepad();

// Fills `state` for joystick slot 0..max_gamepads − 1. False, leaving `state` alone, when the slot
// holds no gamepad (nothing plugged in, or a joystick the mappings do not know).
using gamepad_reader = bool (*)(int slot, gamepad_state& state);

// The window system's glfwGetGamepadState. Needs the window system initialised.
bool read_window_system_gamepad(int slot, gamepad_state& state);

// Every slot as the last poll found it. A slot without a gamepad holds a resting pad.
struct gamepad_set
{
    gamepad_state pads[max_gamepads];
    bool connected[max_gamepads];
};

// Reads all slots through `read` (nothing connected when it is null).
void read_gamepads(gamepad_set& set, gamepad_reader read);

}
