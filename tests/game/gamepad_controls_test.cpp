// Gamepads: the dead zone and hysteresis of sticks and triggers, the default mapping, pads plugged
// in and pulled out, and injected pad states (through the context's reader seam) driving the bike
// exactly as keys do, pausing and leaving a run, and moving through the menus.
#include "game/gamepad_controls.h"

#include "game/game_keys.h"
#include "game/replay.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// What the injected reader reports, by slot.
ovk::gamepad_state injected[ovk::max_gamepads];
bool plugged[ovk::max_gamepads];

bool read_injected(int slot, ovk::gamepad_state& state)
{
    if (!plugged[slot])
        return false;
    state = injected[slot];
    return true;
}

void unplug_all()
{
    for (int i = 0; i < ovk::max_gamepads; ++i)
    {
        plugged[i] = false;
        injected[i] = ovk::resting_gamepad();
    }
}

ovk::gamepad_set one_pad(const ovk::gamepad_state& pad, int slot = 0)
{
    ovk::gamepad_set set = {};
    for (int i = 0; i < ovk::max_gamepads; ++i)
        set.pads[i] = ovk::resting_gamepad();
    set.pads[slot] = pad;
    set.connected[slot] = true;
    return set;
}

// A controls record that has seen `pad` connected and at rest, so that what follows counts.
gamepad_controls settled(int slot = 0)
{
    gamepad_controls g;
    update_gamepad_controls(g, one_pad(ovk::resting_gamepad(), slot), 0);
    return g;
}

}

TEST(GamepadLatch, TurnsOnAtPressAndOffOnlyBelowRelease)
{
    struct latch_case
    {
        bool was_on;
        float value;
        bool on;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const latch_case cases[] = {
        { false, 0.0f, false }, { false, 0.49f, false }, { false, 0.5f, true }, { false, 1.0f, true },
        { true, 0.5f, true }, { true, 0.25f, true }, { true, 0.2499f, false }, { true, -1.0f, false },
        { false, nan, false }, { true, nan, false },
    };
    for (const latch_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.was_on << " " << c.value);
        EXPECT_EQ(latch(c.was_on, c.value, stick_press, stick_release), c.on);
    }
}

// One axis moved through a sequence of positions; the action it drives after each.
TEST(GamepadControls, SticksAndTriggersPassADeadZoneWithHysteresis)
{
    struct sequence_case
    {
        const char* what;
        int axis;
        pad_action action;
        std::vector<float> values;
        std::vector<bool> held;
    };
    const sequence_case cases[] = {
        { "a drifting stick never rotates", ovk::pad_left_x, action_rotate_right,
          { 0.1f, 0.24f, 0.3f, 0.45f, 0.2f, 0.49f }, { 0, 0, 0, 0, 0, 0 } },
        { "stick right: on at 0.5, held down to 0.25", ovk::pad_left_x, action_rotate_right,
          { 0.4f, 0.5f, 0.3f, 0.25f, 0.2f, 0.3f, 0.6f }, { 0, 1, 1, 1, 0, 0, 1 } },
        { "stick left is the negative half", ovk::pad_left_x, action_rotate_left,
          { 0.9f, -0.5f, -0.3f, -0.1f }, { 0, 1, 1, 0 } },
        { "stick up is the negative y (down on the axis)", ovk::pad_left_y, action_menu_up,
          { 0.8f, -0.8f, -0.26f, -0.2f }, { 0, 1, 1, 0 } },
        { "trigger rests at -1; on at 30 % of its travel, off below 15 %", ovk::pad_right_trigger,
          action_throttle, { -1.0f, -0.5f, -0.4f, -0.65f, -0.71f, 1.0f }, { 0, 0, 1, 1, 0, 1 } },
        { "left trigger brakes", ovk::pad_left_trigger, action_brake, { -1.0f, 0.0f, -1.0f },
          { 0, 1, 0 } },
    };
    for (const sequence_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamepad_controls g = settled();
        ovk::gamepad_state pad = ovk::resting_gamepad();
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            pad.axes[c.axis] = c.values[i];
            update_gamepad_controls(g, one_pad(pad), 0);
            EXPECT_EQ(g.held[c.action], c.held[i]) << "position " << i << ": " << c.values[i];
        }
    }
}

TEST(GamepadControls, DefaultMapping)
{
    struct mapping_case
    {
        const char* what;
        int button;
        std::vector<pad_action> actions;    // all the actions it holds
    };
    const mapping_case cases[] = {
        { "A throttles and selects", ovk::pad_a, { action_throttle, action_menu_select } },
        { "B brakes and goes back", ovk::pad_b, { action_brake, action_menu_back } },
        { "X turns", ovk::pad_x, { action_turn } },
        { "Y turns", ovk::pad_y, { action_turn } },
        { "left shoulder alovolts", ovk::pad_left_bumper, { action_alovolt } },
        { "right shoulder alovolts", ovk::pad_right_bumper, { action_alovolt } },
        { "d-pad left rotates left", ovk::pad_dpad_left, { action_rotate_left } },
        { "d-pad right rotates right", ovk::pad_dpad_right, { action_rotate_right } },
        { "d-pad up", ovk::pad_dpad_up, { action_menu_up } },
        { "d-pad down", ovk::pad_dpad_down, { action_menu_down } },
        { "Start pauses", ovk::pad_start, { action_pause } },
        { "Back leaves", ovk::pad_back, { action_leave } },
        { "Guide does nothing", ovk::pad_guide, {} },
        { "a thumb click does nothing", ovk::pad_left_thumb, {} },
    };
    for (const mapping_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamepad_controls g = settled();
        ovk::gamepad_state pad = ovk::resting_gamepad();
        pad.buttons[c.button] = 1;
        update_gamepad_controls(g, one_pad(pad), 0);
        for (int a = 0; a < pad_action_count; ++a)
        {
            bool expected = false;
            for (pad_action e : c.actions)
                expected = expected || e == a;
            EXPECT_EQ(g.held[a], expected) << "action " << a;
            EXPECT_EQ(g.pressed[a], expected) << "action " << a;
        }
    }
}

TEST(GamepadControls, PressesAreEdgesAndMenuMovesRepeatWhileHeld)
{
    gamepad_controls g = settled();
    ovk::gamepad_state pad = ovk::resting_gamepad();
    pad.buttons[ovk::pad_start] = 1;
    pad.buttons[ovk::pad_dpad_down] = 1;
    // Times of the polls and whether each is a press of Start and of menu down.
    const struct
    {
        double time;
        bool start, down;
    } polls[] = {
        { 1.0, true, true }, { 1.1, false, false }, { 1.39, false, false },
        { 1.41, false, true },          // the delay has passed: the first repeat
        { 1.5, false, false }, { 1.54, false, true }, { 1.6, false, false }, { 1.67, false, true },
    };
    for (const auto& p : polls)
    {
        SCOPED_TRACE(p.time);
        update_gamepad_controls(g, one_pad(pad), p.time);
        EXPECT_EQ(g.pressed[action_pause], p.start);
        EXPECT_EQ(g.pressed[action_menu_down], p.down);
    }
    pad = ovk::resting_gamepad();
    update_gamepad_controls(g, one_pad(pad), 2);
    EXPECT_FALSE(g.held[action_menu_down]);
    pad.buttons[ovk::pad_start] = 1;
    update_gamepad_controls(g, one_pad(pad), 2.1);
    EXPECT_TRUE(g.pressed[action_pause]) << "pressed again after a release";
}

TEST(GamepadControls, PadsPluggedInOrPulledOutAtAnyTime)
{
    gamepad_controls g;
    ovk::gamepad_set none = {};
    update_gamepad_controls(g, none, 0);

    // Plugged in with a trigger resting half-way (a pad that reports 0 at rest) and A held: neither
    // counts until let go.
    ovk::gamepad_state pad = ovk::resting_gamepad();
    pad.axes[ovk::pad_right_trigger] = 0;
    pad.buttons[ovk::pad_a] = 1;
    for (int i = 0; i < 3; ++i)
    {
        update_gamepad_controls(g, one_pad(pad, 5), i);
        EXPECT_FALSE(g.held[action_throttle]);
        EXPECT_FALSE(g.pressed[action_menu_select]);
    }
    pad.buttons[ovk::pad_a] = 0;
    update_gamepad_controls(g, one_pad(pad, 5), 3);
    pad.buttons[ovk::pad_a] = 1;
    update_gamepad_controls(g, one_pad(pad, 5), 4);
    EXPECT_TRUE(g.held[action_throttle]) << "A pressed again counts; the trigger still does not";
    EXPECT_TRUE(g.pressed[action_menu_select]);

    // A second pad adds its own inputs; pulling the first out releases what it held.
    ovk::gamepad_set both = one_pad(pad, 5);
    both.connected[9] = true;
    update_gamepad_controls(g, both, 5);
    both.pads[9].buttons[ovk::pad_x] = 1;
    update_gamepad_controls(g, both, 6);
    EXPECT_TRUE(g.held[action_throttle]);
    EXPECT_TRUE(g.held[action_turn]);
    both.connected[5] = false;
    update_gamepad_controls(g, both, 7);
    EXPECT_FALSE(g.held[action_throttle]);
    EXPECT_TRUE(g.held[action_turn]);
}

TEST(GamepadControls, HeldBackUntilLetGo)
{
    gamepad_controls g = settled();
    ovk::gamepad_state pad = ovk::resting_gamepad();
    pad.buttons[ovk::pad_a] = 1;
    pad.axes[ovk::pad_left_x] = -1;
    update_gamepad_controls(g, one_pad(pad), 0);
    ASSERT_TRUE(g.held[action_throttle]);
    hold_back_held(g);
    EXPECT_FALSE(g.held[action_throttle]) << "at once, before the next poll";
    update_gamepad_controls(g, one_pad(pad), 1);
    EXPECT_FALSE(g.held[action_throttle]);
    EXPECT_FALSE(g.held[action_rotate_left]);
    pad.axes[ovk::pad_left_x] = 0;
    update_gamepad_controls(g, one_pad(pad), 2);
    pad.axes[ovk::pad_left_x] = -1;
    update_gamepad_controls(g, one_pad(pad), 3);
    EXPECT_TRUE(g.held[action_rotate_left]);
    EXPECT_FALSE(g.held[action_throttle]) << "A is still the held-back press";
}

// The context reads every slot through its reader: the window system's in the game, the injected
// one here.
TEST(GamepadSeam, ContextReadsEverySlotThroughItsReader)
{
    test_game g;
    unplug_all();
    g.ctx->read_gamepad = read_injected;
    plugged[3] = true;
    injected[3].buttons[ovk::pad_x] = 1;
    g.ctx->poll_gamepads();
    for (int i = 0; i < ovk::max_gamepads; ++i)
        EXPECT_EQ(g.ctx->gamepads.connected[i], i == 3) << i;
    EXPECT_EQ(g.ctx->gamepads.pads[3].buttons[ovk::pad_x], 1);
    plugged[3] = false;
    g.ctx->poll_gamepads();
    EXPECT_FALSE(g.ctx->gamepads.connected[3]);
    EXPECT_EQ(g.ctx->gamepads.pads[3].buttons[ovk::pad_x], 0) << "an empty slot reads as a pad at rest";
    EXPECT_EQ(g.ctx->gamepads.pads[3].axes[ovk::pad_right_trigger], -1);
    g.ctx->read_gamepad = nullptr;
    g.ctx->poll_gamepads();
    EXPECT_FALSE(g.ctx->gamepads.connected[0]);
}

// The pad reaches the bike through the step handler's own path: the same steps driven by keys and
// by the pad record the same replay.
TEST(GamepadGame, PadDrivesTheBikeAndRecordsAsKeysDo)
{
    struct step_input
    {
        int key;                // held on the keyboard in the keys' run
        int button;             // or the pad button held in the pad's run, -1 for an axis
        int axis;
        float value;
    };
    const step_input inputs[] = {
        { key_up, ovk::pad_a, 0, 0 },
        { key_up, -1, ovk::pad_right_trigger, 1 },
        { ovk::key_down, -1, ovk::pad_left_trigger, 0.5f },         // brake
        { ovk::key_left, -1, ovk::pad_left_x, -0.9f },              // rotate left
        { ovk::key_right, ovk::pad_dpad_right, 0, 0 },              // rotate right
        { ovk::key_s, ovk::pad_right_bumper, 0, 0 },                // alovolt
        { ovk::key_space, ovk::pad_y, 0, 0 },                       // turn
        { -1, -1, ovk::pad_left_x, 0.2f },                  // a drifting stick: nothing
    };
    std::vector<control_frame> recorded[2];
    for (int by_pad = 0; by_pad < 2; ++by_pad)
    {
        SCOPED_TRACE(by_pad ? "pad" : "keys");
        test_game g;
        unplug_all();
        plugged[0] = true;
        g.ctx->read_gamepad = read_injected;
        g.ctx->poll_gamepads();
        start_played_run(g, 0);
        screen_zirn& z = g.zirn();
        for (const step_input& in : inputs)
        {
            injected[0] = ovk::resting_gamepad();
            if (by_pad && in.button >= 0)
                injected[0].buttons[in.button] = 1;
            else if (by_pad)
                injected[0].axes[in.axis] = in.value;
            if (!by_pad && in.key >= 0)
                g.ctx->input->keys[in.key] = 1;
            // Three steps each: the handler polls the pads itself.
            for (int i = 0; i < 3; ++i)
                z.on_simulation_event(outcome_before_step, 0);
            if (!by_pad && in.key >= 0)
                g.ctx->input->keys[in.key] = 0;
        }
        recorded[by_pad] = g.ctx->replay.frames;
    }
    // Throttle by A and then by the trigger is one frame; the drifting stick's nothing is the last.
    ASSERT_EQ(recorded[0].size(), 7u);
    ASSERT_EQ(recorded[1].size(), recorded[0].size());
    for (size_t i = 0; i < recorded[0].size(); ++i)
    {
        EXPECT_EQ(recorded[1][i].step, recorded[0][i].step) << i;
        EXPECT_EQ(recorded[1][i].controls, recorded[0][i].controls) << i;
    }
}

TEST(GamepadGame, StartPausesAndBackLeavesTheRun)
{
    test_game g;
    unplug_all();
    plugged[0] = true;
    g.ctx->read_gamepad = read_injected;
    g.ctx->poll_gamepads();
    start_played_run(g, 0);
    screen_zirn& z = g.zirn();
    injected[0].buttons[ovk::pad_start] = 1;
    g.ctx->poll_gamepads();
    EXPECT_TRUE(z.paused);
    g.ctx->poll_gamepads();
    EXPECT_TRUE(z.paused) << "held, not pressed again";
    injected[0].buttons[ovk::pad_start] = 0;
    g.ctx->poll_gamepads();
    injected[0].buttons[ovk::pad_start] = 1;
    g.ctx->poll_gamepads();
    EXPECT_FALSE(z.paused);

    injected[0] = ovk::resting_gamepad();
    injected[0].buttons[ovk::pad_back] = 1;
    g.ctx->poll_gamepads();
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(g.ctx->last_result, result_failed) << "as Escape leaves";
}

// Through the menus with the pad alone: the title, the main menu, the level list and a run, back
// out with B. The A that starts the run does not also open its throttle.
TEST(GamepadGame, PadMovesThroughTheMenus)
{
    test_game g;
    unplug_all();
    plugged[0] = true;
    g.ctx->read_gamepad = read_injected;
    g.ctx->poll_gamepads();
    screen_menu& m = g.menu();
    auto tap = [&](int button, float stick_y = 0) {
        injected[0] = ovk::resting_gamepad();
        if (button >= 0)
            injected[0].buttons[button] = 1;
        injected[0].axes[ovk::pad_left_y] = stick_y;
        g.ctx->gamepads = {};
        g.ctx->poll_gamepads();
        if (g.in_menu())
            m.draw();
    };
    auto release = [&] { tap(-1); };

    tap(ovk::pad_a);
    release();
    ASSERT_EQ(m.page, page_main);
    tap(ovk::pad_dpad_down);
    release();
    tap(-1, 0.9f);              // the stick down
    release();
    EXPECT_EQ(m.selection, 2);
    tap(-1, -0.9f);             // and up
    release();
    EXPECT_EQ(m.selection, 1);
    tap(ovk::pad_dpad_up);
    release();
    EXPECT_EQ(m.selection, item_start_play);
    tap(ovk::pad_a);
    release();
    ASSERT_EQ(m.page, page_levels);
    tap(ovk::pad_b);
    release();
    EXPECT_EQ(m.page, page_main) << "B goes back";
    tap(ovk::pad_a);
    release();
    tap(ovk::pad_a);            // level 1: the run starts with A still held
    ASSERT_EQ(g.current(), &g.zirn());
    g.zirn().on_simulation_event(outcome_before_step, 0);
    EXPECT_EQ(g.zirn().bike->throttle, 0) << "the A that chose the level";
    release();
    tap(ovk::pad_a);
    g.zirn().on_simulation_event(outcome_before_step, 0);
    EXPECT_EQ(g.zirn().bike->throttle, 1) << "A pressed again";
}

// While the settings page waits for a key, the pad's up and down would arrive as the keyboard's Up
// and Down and be bound; they are left out, and B still cancels.
TEST(GamepadGame, SettingsPageWaitingForAKeyTakesNoPadPress)
{
    test_game g;
    unplug_all();
    plugged[0] = true;
    g.ctx->read_gamepad = read_injected;
    g.ctx->poll_gamepads();
    screen_menu& m = g.menu();
    m.page = page_settings;
    m.selection = 0;
    m.waiting_for_key = true;
    for (int button : { ovk::pad_dpad_down, ovk::pad_dpad_up, ovk::pad_a })
    {
        injected[0] = ovk::resting_gamepad();
        injected[0].buttons[button] = 1;
        g.ctx->poll_gamepads();
        injected[0] = ovk::resting_gamepad();
        g.ctx->poll_gamepads();
    }
    EXPECT_TRUE(m.waiting_for_key);
    EXPECT_EQ(g.ctx->progress.key_bindings[0], default_key_bindings[0]);
    injected[0].buttons[ovk::pad_b] = 1;
    g.ctx->poll_gamepads();
    EXPECT_FALSE(m.waiting_for_key);
    EXPECT_EQ(m.page, page_settings);
}
