// game/gamepad_controls.cpp — latches, blocking and the mapping from pad inputs to actions.
#include "game/gamepad_controls.h"

namespace {

// Inputs that drive each action: any one of them held holds the action.
struct action_inputs
{
    // An action with a single input names it in both fields.
    pad_input first, second;
};
const action_inputs action_map[pad_action_count] = {
    { input_right_trigger, input_a },           // throttle
    { input_left_trigger, input_b },            // brake
    { input_stick_left, input_dpad_left },      // rotate left
    { input_stick_right, input_dpad_right },    // rotate right
    { input_left_bumper, input_right_bumper },  // alovolt
    { input_x, input_y },                       // turn
    { input_start, input_start },               // pause
    { input_back, input_back },                 // leave the run
    { input_dpad_up, input_stick_up },          // menu up
    { input_dpad_down, input_stick_down },      // menu down
    { input_a, input_a },                       // menu select
    { input_b, input_b },                       // menu back
};

// Pad buttons read as inputs, in pad_input order up to input_dpad_left.
const ovk::gamepad_button input_buttons[] = {
    ovk::pad_a, ovk::pad_b, ovk::pad_x, ovk::pad_y, ovk::pad_left_bumper, ovk::pad_right_bumper,
    ovk::pad_back, ovk::pad_start, ovk::pad_dpad_up, ovk::pad_dpad_right, ovk::pad_dpad_down,
    ovk::pad_dpad_left,
};
// The button table must cover exactly the inputs before the first stick half-axis, since
// read_inputs' button loop indexes it up to there.
static_assert(sizeof input_buttons / sizeof input_buttons[0] == input_stick_left);

void read_inputs(const ovk::gamepad_state& pad, bool (&on)[pad_input_count])
{
    for (int i = 0; i < input_stick_left; ++i)
        on[i] = pad.buttons[input_buttons[i]] != 0;
    const float x = pad.axes[ovk::pad_left_x];
    const float y = pad.axes[ovk::pad_left_y];
    // Each latch starts from the input's previous state, so on must keep its values between calls;
    // left and up negate the axis so a push that way reads positive. With x = −0.4, left stays on
    // if it was on (0.4 ≥ 0.25) and stays off if it was off (0.4 < 0.5).
    on[input_stick_left] = latch(on[input_stick_left], -x, stick_press, stick_release);
    on[input_stick_right] = latch(on[input_stick_right], x, stick_press, stick_release);
    on[input_stick_up] = latch(on[input_stick_up], -y, stick_press, stick_release);
    on[input_stick_down] = latch(on[input_stick_down], y, stick_press, stick_release);
    // Triggers report −1 at rest and 1 pulled fully.
    const float left = (pad.axes[ovk::pad_left_trigger] + 1) * 0.5f;
    const float right = (pad.axes[ovk::pad_right_trigger] + 1) * 0.5f;
    on[input_left_trigger] = latch(on[input_left_trigger], left, trigger_press, trigger_release);
    on[input_right_trigger] = latch(on[input_right_trigger], right, trigger_press, trigger_release);
}

}

bool latch(bool was_on, float value, float press, float release)
{
    // NaN fails both comparisons, so it reads as off whatever was_on is.
    return was_on ? value >= release : value >= press;
}

void update_gamepad_controls(gamepad_controls& g, const ovk::gamepad_set& pads, double now)
{
    // Actions collect across pads: one pad holding an input is enough.
    bool held[pad_action_count] = {};
    for (int p = 0; p < ovk::max_gamepads; ++p)
    {
        bool (&on)[pad_input_count] = g.on[p];
        bool (&blocked)[pad_input_count] = g.blocked[p];
        if (!pads.connected[p])
        {
            // A disconnected pad forgets its inputs; clearing was_connected makes its first update
            // after reconnecting block whatever it then holds.
            for (int i = 0; i < pad_input_count; ++i)
                on[i] = blocked[i] = false;
            g.was_connected[p] = false;
            continue;
        }
        read_inputs(pads.pads[p], on);
        // An input stays blocked until a read finds it off; a later press then counts.
        for (int i = 0; i < pad_input_count; ++i)
        {
            // A trigger that rests half-way on a pad just plugged in never counts.
            if (!g.was_connected[p])
                blocked[i] = on[i];
            else if (!on[i])
                blocked[i] = false;
        }
        g.was_connected[p] = true;
        for (int a = 0; a < pad_action_count; ++a)
        {
            const action_inputs& m = action_map[a];
            held[a] = held[a] || (on[m.first] && !blocked[m.first])
                      || (on[m.second] && !blocked[m.second]);
        }
    }
    for (int a = 0; a < pad_action_count; ++a)
    {
        // Menu up and down repeat: pressed at 0 s and held, the first repeat comes at the first
        // update from 0.4 s on, then at each update at least 0.12 s after the last repeat.
        bool press = held[a] && !g.held[a];
        if (press)
            g.held_since[a] = g.repeated_at[a] = now;
        else if (held[a] && (a == action_menu_up || a == action_menu_down)
                 && now - g.held_since[a] >= menu_repeat_delay
                 && now - g.repeated_at[a] >= menu_repeat_interval)
        {
            press = true;
            g.repeated_at[a] = now;
        }
        g.pressed[a] = press;
        // Stored after the edge check, so the next update compares against this one.
        g.held[a] = held[a];
    }
}

void hold_back_held(gamepad_controls& g)
{
    for (int p = 0; p < ovk::max_gamepads; ++p)
        for (int i = 0; i < pad_input_count; ++i)
            g.blocked[p][i] = g.blocked[p][i] || g.on[p][i];
    for (int a = 0; a < pad_action_count; ++a)
        g.held[a] = g.held[a] && a >= action_pause;
}
