// framework/context.h — the application context: the one window and its GL context, the input
// state, the resource registry and the screens, and the main loop that drives them. A game derives
// from it and creates its screens in on_open.
#pragma once

#include "framework/framework_only.h"

#include "framework/gamepad.h"
#include "framework/input_state.h"
#include "framework/resource_registry.h"
#include "framework/screen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace ovk {

class context
{
public:
    context() = default;
    context(const context&) = delete;
    context& operator=(const context&) = delete;
    // Frees the screens. The window system is already shut down when open has returned.
    virtual ~context();

    // Called once after the window, input state and registry exist, to create the screens. False
    // (or no screen created) makes open fail without running the loop.
    virtual bool on_open() { return true; }
    // Called once after the main loop has ended, before the window system is shut down.
    virtual void on_close() {}
    // Once per main-loop iteration, after the current screen's update.
    virtual void on_frame() {}
    // Sees every key event before the current screen does, after the input state has stored it;
    // true keeps the event from the screen. `repeat` marks the window system's auto-repeat.
    virtual bool on_key_first(int key, bool pressed, bool repeat)
    {
        (void)key;
        (void)pressed;
        (void)repeat;
        return false;
    }

    // After every gamepad poll, with `gamepads` fresh: the place to act on the pads.
    virtual void on_gamepads() {}

    // Creates the window (centred on the primary monitor when windowed), sets the GL state, creates
    // the input state and the registry, calls on_open, runs the main loop until quit() or the
    // window's close request, then calls leave() of the current screen and on_close() and shuts the
    // window system down. Returns false, having run no frame, when the window system, the window or
    // GLEW fails, or when on_open fails or creates no screen.
    [[nodiscard]] bool open(const char* title, int windowed_width, int windowed_height,
                            int fullscreen_width, int fullscreen_height, bool fullscreen);

    // For on_open: names the screen, gives it the context, input and registry pointers, calls its
    // init() and appends it. A failed init prints "failed to initialize screen: '%s'\n" and calls
    // fail(), so the program stops before its first frame; the screen is appended all the same.
    // Names longer than 63 bytes are cut. Returns the screen.
    screen* add_screen(std::unique_ptr<screen> s, const char* name);

    // Makes the first screen named exactly `name` current and calls its enter(), also when it was
    // current already. The screen left gets no call. An unknown name changes nothing.
    void switch_screen(const char* name);
    // The loop ends after the current iteration.
    void quit() { running = false; }
    // The loop ends after the current iteration and the program reports a failure: what stopped
    // it has printed why.
    void fail() { running = false; exit_status = 1; }
    // Reads every gamepad slot through `read_gamepad` into `gamepads`, then calls on_gamepads. The
    // main loop polls once per iteration, after the window events; a screen may poll more often.
    void poll_gamepads();
    // Seconds since the window system was initialised.
    double now() const;
    GLFWwindow* window_handle() const { return window; }
    void show_cursor(bool visible);
    // Switches between the normal window and a borderless one covering the monitor the window
    // overlaps most, and back to the saved position, size and decoration. True when the window is
    // now borderless, false when it is back to normal; a full-screen window is left alone (true).
    bool toggle_borderless();
    // Re-creates the window in the other mode, re-initialises the GL state and rebuilds every
    // resource. Returns the new `fullscreen`; false, with `running` cleared, when the new window
    // cannot be created.
    bool toggle_fullscreen();

    // The window callbacks, installed by open. They find the context through the process-wide
    // pointer open records and do nothing without one or while `input_enabled` is false; events go
    // to the current screen.
    static void window_size_callback(GLFWwindow* w, int width, int height);
    static void key_callback(GLFWwindow* w, int key, int scancode, int action, int modifiers);
    static void char_callback(GLFWwindow* w, unsigned code_point);
    static void mouse_button_callback(GLFWwindow* w, int button, int action, int modifiers);
    static void cursor_position_callback(GLFWwindow* w, double x, double y);
    static void window_focus_callback(GLFWwindow* w, int focused);

    GLFWwindow* window = nullptr;
    std::unique_ptr<input_state> input;
    bool running = false;
    int exit_status = 0;                            // the program's exit status; 1 after a failure
    std::vector<std::unique_ptr<screen>> screens;   // creation order
    int32_t current_screen = 0;
    std::unique_ptr<resource_registry> resources;
    int32_t monitor_width = 0;                      // primary monitor's video mode at window creation
    int32_t monitor_height = 0;
    bool input_enabled = false;
    std::string title;
    int32_t width = 0;                              // current client size in pixels
    int32_t height = 0;
    int32_t windowed_width = 0;
    int32_t windowed_height = 0;
    int32_t fullscreen_width = 0;
    int32_t fullscreen_height = 0;
    bool fullscreen = false;
    double frame_time = 0;                          // seconds between the starts of the last two iterations
    gamepad_reader read_gamepad = read_window_system_gamepad;   // tests put their own in its place
    gamepad_set gamepads = {};                      // as the last poll_gamepads found them

protected:
    // Initialises the window system and creates the window (on the primary monitor when
    // `fullscreen`), centres it, makes its GL context current, installs the callbacks and loads
    // GLEW. On failure the window system is shut down again and `window` is null.
    [[nodiscard]] bool create_window(const char* window_title, int w, int h, bool full);
    // screens[current_screen], or null when there is none.
    screen* current() const;

private:

    // The normal window's client rectangle and decoration, kept while it is borderless.
    bool borderless = false;
    int saved_x = 0, saved_y = 0, saved_width = 0, saved_height = 0;
    bool saved_decorated = true;
};

}
