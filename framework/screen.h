// framework/screen.h — one mode of the program (menu, play) that owns the picture and the input
// while it is current. The context keeps every screen for the whole run and gives only the current
// one its update and the input events; switching never destroys or re-creates a screen.
#pragma once

#include "framework/framework_only.h"

namespace ovk {

class context;
class resource_registry;
struct input_state;

class screen
{
public:
    screen() = default;
    screen(const screen&) = delete;
    screen& operator=(const screen&) = delete;
    virtual ~screen() = default;

    // Once, after the context has set the name and the three pointers. False stops the program
    // before its first frame.
    virtual bool init() = 0;
    // Once per main-loop iteration while current; a concrete screen ends it by calling draw().
    virtual void update() {}
    // Draws the picture and ends with swap_buffers().
    virtual void draw() {}
    // Each time the screen is made current, also when it already was.
    virtual void enter() {}
    // Once, for the screen that is current when the main loop ends; switching away never calls it.
    virtual void leave() {}
    // After the context has stored the new client size and reset the projection.
    virtual void on_resize(int width, int height) { (void)width; (void)height; }
    // Keypad Enter arrives as Enter; `pressed` is true for presses and auto-repeats, false for
    // releases. Codes outside 0..372 (GLFW's -1 for an unknown key) arrive too.
    virtual void on_key(int key, bool pressed) { (void)key; (void)pressed; }
    // A typed character's Unicode code point; `flag` is always 1.
    virtual void on_char(unsigned code_point, int flag) { (void)code_point; (void)flag; }
    virtual void on_mouse_button(int button, bool pressed) { (void)button; (void)pressed; }
    // Window pixels, truncated toward zero.
    virtual void on_cursor(int x, int y) { (void)x; (void)y; }
    // The window gained (true) or lost (false) the keyboard focus.
    virtual void on_focus(bool focused) { (void)focused; }

    char name[64] = {};                         // always NUL-terminated
    ovk::context* context = nullptr;            // not owned; the context owns this screen
    input_state* input = nullptr;               // the context's, not owned
    resource_registry* resources = nullptr;     // the context's, not owned
};

}
