// framework/gamepad.cpp — reading the gamepad slots.
#include "framework/gamepad.h"

#include "framework/gl.h"

#include <cstring>

namespace ovk {

// These checks make the build fail if the layout constants in gamepad.h stop matching the window
// system's numbers, instead of indexing the wrong button or slot.
static_assert(gamepad_button_count == GLFW_GAMEPAD_BUTTON_LAST + 1);
static_assert(gamepad_axis_count == GLFW_GAMEPAD_AXIS_LAST + 1);
static_assert(max_gamepads == GLFW_JOYSTICK_LAST + 1);
static_assert(pad_start == GLFW_GAMEPAD_BUTTON_START && pad_dpad_left == GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
static_assert(pad_right_trigger == GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER);

gamepad_state resting_gamepad()
{
    gamepad_state s = {};
    // Triggers rest at −1, so a zero-filled state would read as half-pulled triggers.
    s.axes[pad_left_trigger] = -1;
    s.axes[pad_right_trigger] = -1;
    return s;
}

bool read_window_system_gamepad(int slot, gamepad_state& state)
{
    GLFWgamepadstate g;
    if (glfwGetGamepadState(slot, &g) != GLFW_TRUE)
        return false;
    for (int i = 0; i < gamepad_button_count; ++i)
        state.buttons[i] = g.buttons[i] == GLFW_PRESS;
    // Axes copy straight across: both arrays hold gamepad_axis_count floats in the same order.
    std::memcpy(state.axes, g.axes, sizeof state.axes);
    return true;
}

void read_gamepads(gamepad_set& set, gamepad_reader read)
{
    for (int slot = 0; slot < max_gamepads; ++slot)
    {
        gamepad_state s = resting_gamepad();
        // A null reader leaves every slot disconnected.
        set.connected[slot] = read && read(slot, s);
        // Whatever a failing reader wrote into s is discarded.
        set.pads[slot] = set.connected[slot] ? s : resting_gamepad();
    }
}

}
