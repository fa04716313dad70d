// framework/context.cpp — window creation, the main loop, the window callbacks and the window-mode
// toggles.
#include "framework/context.h"

#include "framework/draw.h"
#include "framework/gl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ovk {

namespace {

// The window system's callbacks carry no user pointer we control before the window exists, and
// there is one context per process: open records it here.
context* active_context = nullptr;

struct rect
{
    int x, y, w, h;
};

// Works in long long. For {0,0,100,100} and {50,50,100,100}, w = 100 - 50 = 50 and h = 50, giving
// 2500. Rectangles that only touch give 0.
long long overlap_area(rect a, rect b)
{
    long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from the rectangle's centre to the nearest point of `m`.
long long centre_distance(rect r, rect m)
{
    long long cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    // Each axis is 0 inside the monitor's span. For a centre at (50,50) and a monitor at x
    // 200..300, dx = 150 and dy = 0, giving 22500.
    long long dx = cx < m.x ? m.x - cx : cx > m.x + m.w ? cx - (m.x + m.w) : 0;
    long long dy = cy < m.y ? m.y - cy : cy > m.y + m.h ? cy - (m.y + m.h) : 0;
    return dx * dx + dy * dy;
}

// The monitor whose area overlaps `r` most; when none overlaps, the one nearest to its centre.
// Writes that monitor's whole area to `area`. False when the window system knows no monitor.
bool nearest_monitor_area(rect r, rect& area)
{
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    bool found = false;
    long long best_overlap = -1, best_distance = 0;
    for (int i = 0; i < count; ++i)
    {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // A monitor without a video mode is skipped.
        if (!mode)
            continue;
        rect m = {0, 0, mode->width, mode->height};
        glfwGetMonitorPos(monitors[i], &m.x, &m.y);
        long long overlap = overlap_area(r, m);
        long long distance = centre_distance(r, m);
        // Overlap decides first. Distance only separates monitors that both have zero overlap.
        // Equal overlaps keep the earlier monitor.
        bool better = !found || overlap > best_overlap
                      || (overlap == 0 && best_overlap == 0 && distance < best_distance);
        if (better)
        {
            area = m;
            best_overlap = overlap;
            best_distance = distance;
            found = true;
        }
    }
    return found;
}

}

context::~context()
{
    if (active_context == this)
        active_context = nullptr;
    // Screens hold plain pointers into the registry: they go first.
    screens.clear();
}

bool context::open(const char* window_title, int windowed_w, int windowed_h, int fullscreen_w,
                   int fullscreen_h, bool full)
{
    // Recorded before the window exists, so callbacks during creation find it. input_enabled stays
    // false until input and the registry exist, so those callbacks return early.
    active_context = this;
    title = window_title ? window_title : "";
    windowed_width = windowed_w;
    windowed_height = windowed_h;
    fullscreen_width = fullscreen_w;
    fullscreen_height = fullscreen_h;
    fullscreen = full;
    current_screen = 0;

    if (!create_window(title.c_str(), full ? fullscreen_w : windowed_w,
                       full ? fullscreen_h : windowed_h, full))
        return false;
    init_gl_state(this);
    input = std::make_unique<input_state>();
    resources = std::make_unique<resource_registry>();
    running = true;
    input_enabled = true;

    if (!on_open() || screens.empty())
    {
        // No frame will run: give the window back rather than leave it open behind a failure.
        input_enabled = false;
        // glfwTerminate also destroys the window and its GL context.
        glfwTerminate();
        window = nullptr;
        return false;
    }

    // The first iteration's frame_time is measured from just before the loop.
    double previous = now();
    while (running)
    {
        if (glfwWindowShouldClose(window))
            break;
        double t = now();
        frame_time = t - previous;
        previous = t;
        // The order is fixed: the screen updates, then on_frame, then window events and gamepads.
        // Input arriving during glfwPollEvents is first seen by the next update.
        if (screen* s = current())
            s->update();
        on_frame();
        glfwPollEvents();
        poll_gamepads();
    }

    if (screen* s = current())
        s->leave();
    on_close();
    glfwTerminate();
    window = nullptr;
    return true;
}

bool context::create_window(const char* window_title, int w, int h, bool full)
{
    if (!glfwInit())
        return false;
    // These hold the requested size until the size callback reports the real one.
    width = w;
    height = h;
    window = glfwCreateWindow(w, h, window_title, full ? glfwGetPrimaryMonitor() : nullptr, nullptr);
    if (!window)
    {
        glfwTerminate();
        return false;
    }

    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = primary ? glfwGetVideoMode(primary) : nullptr;
    // Centring example: a 1920x1080 monitor and an 800x600 window give position (560, 240).
    if (mode)
    {
        // A full-screen window has no position of its own.
        if (!full)
            glfwSetWindowPos(window, mode->width / 2 - width / 2, mode->height / 2 - height / 2);
        monitor_width = mode->width;
        monitor_height = mode->height;
    }

    glfwMakeContextCurrent(window);
    glfwSetWindowSizeCallback(window, window_size_callback);
    glfwSetKeyCallback(window, key_callback);
    glfwSetCharCallback(window, char_callback);
    glfwSetMouseButtonCallback(window, mouse_button_callback);
    glfwSetCursorPosCallback(window, cursor_position_callback);
    glfwSetWindowFocusCallback(window, window_focus_callback);

    // Must be set before glewInit to take effect.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
    {
        glfwTerminate();
        window = nullptr;
        return false;
    }
    return true;
}

screen* context::add_screen(std::unique_ptr<screen> s, const char* name)
{
    // A null screen is not appended and returns null.
    if (!s)
        return nullptr;
    // snprintf cuts the name to the field and always terminates it.
    std::snprintf(s->name, sizeof s->name, "%s", name ? name : "");
    s->context = this;
    s->input = input.get();
    s->resources = resources.get();
    // The pointers are set before init, so init can use the input state and registry. A failed
    // init still appends the screen, so open's empty check passes and fail() alone stops the loop.
    if (!s->init())
    {
        std::printf("failed to initialize screen: '%s'\n", s->name);
        fail();
    }
    screens.push_back(std::move(s));
    return screens.back().get();
}

void context::switch_screen(const char* name)
{
    if (!name)
        return;
    for (size_t i = 0; i < screens.size(); ++i)
    {
        if (std::strcmp(screens[i]->name, name) == 0)
        {
            current_screen = int32_t(i);
            // enter runs even when the screen was already current.
            screens[i]->enter();
            return;
        }
    }
}

screen* context::current() const
{
    // Covers negative and past-the-end indices. With no screens the result is null.
    if (current_screen < 0 || size_t(current_screen) >= screens.size())
        return nullptr;
    return screens[size_t(current_screen)].get();
}

void context::poll_gamepads()
{
    read_gamepads(gamepads, read_gamepad);
    on_gamepads();
}

double context::now() const
{
    return glfwGetTime();
}

void context::show_cursor(bool visible)
{
    if (window)
        glfwSetInputMode(window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

bool context::toggle_borderless()
{
    if (!window)
        return false;
    // width and height are refreshed from the window before anything is saved. A full-screen
    // window returns true unchanged.
    glfwGetWindowSize(window, &width, &height);
    if (glfwGetWindowMonitor(window))
        return true;

    if (borderless)
    {
        glfwSetWindowAttrib(window, GLFW_DECORATED, saved_decorated ? GLFW_TRUE : GLFW_FALSE);
        glfwSetWindowPos(window, saved_x, saved_y);
        glfwSetWindowSize(window, saved_width, saved_height);
        borderless = false;
        return false;
    }

    // The client position and size are saved so the normal window can be restored exactly.
    glfwGetWindowPos(window, &saved_x, &saved_y);
    saved_width = width;
    saved_height = height;
    saved_decorated = glfwGetWindowAttrib(window, GLFW_DECORATED) == GLFW_TRUE;

    // The monitor is chosen by the outer rectangle, title bar and frame included, as the user
    // sees the window.
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    // Example: client at (100,100), 800x600, frame 1 left, 30 top, 1 right, 1 bottom gives outer
    // {99, 70, 802, 631}.
    rect outer = {saved_x - left, saved_y - top, saved_width + left + right,
                  saved_height + top + bottom};
    rect area = {};
    // The decoration goes even when no monitor is found. The window then keeps its place and size
    // but still counts as borderless.
    glfwSetWindowAttrib(window, GLFW_DECORATED, GLFW_FALSE);
    if (nearest_monitor_area(outer, area))
    {
        glfwSetWindowPos(window, area.x, area.y);
        glfwSetWindowSize(window, area.w, area.h);
    }
    borderless = true;
    return true;
}

bool context::toggle_fullscreen()
{
    // Re-initialising the window system restarts its clock; carry the time over so that frame
    // times and the simulation's start clock stay valid.
    double t = now();
    fullscreen = !fullscreen;
    // Terminating destroys the window and its GL context. That is why the GL state is set up again
    // and every resource is rebuilt below.
    glfwTerminate();
    window = nullptr;
    // The new window starts decorated, so any borderless state is dropped without restoring saved
    // values.
    borderless = false;
    if (!create_window(title.c_str(), fullscreen ? fullscreen_width : windowed_width,
                       fullscreen ? fullscreen_height : windowed_height, fullscreen))
    {
        running = false;
        return false;
    }
    // Toggling at 12.5 s sets the new clock to 12.5, so the next frame_time stays small instead of
    // jumping back to a restarted clock.
    glfwSetTime(t);
    init_gl_state(this);
    if (resources)
        resources->rebuild_all();
    return fullscreen;
}

void context::window_size_callback(GLFWwindow*, int w, int h)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    c->width = w;
    c->height = h;
    set_viewport(unsigned(w), unsigned(h));
    if (screen* s = c->current())
        s->on_resize(w, h);
}

void context::key_callback(GLFWwindow*, int key, int, int action, int)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    // Keypad enter is folded into enter before storing, so both keys drive the same slot and look
    // alike to the screen.
    if (key == key_keypad_enter)
        key = key_enter;
    // An auto-repeat counts as pressed.
    bool pressed = action != GLFW_RELEASE;
    // Codes outside the table, such as the window system's unknown key, are not stored but still
    // reach on_key_first and the screen.
    if (key >= 0 && key < key_count)
        c->input->keys[key] = pressed;
    if (c->on_key_first(key, pressed, action == GLFW_REPEAT))
        return;
    if (screen* s = c->current())
        s->on_key(key, pressed);
}

void context::char_callback(GLFWwindow*, unsigned code_point)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    if (screen* s = c->current())
        s->on_char(code_point, 1);
}

void context::mouse_button_callback(GLFWwindow*, int button, int action, int)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    bool pressed = action != GLFW_RELEASE;
    // Buttons outside the table are not stored but still go to the screen.
    if (button >= 0 && button < mouse_button_count)
        c->input->buttons[button] = pressed;
    if (screen* s = c->current())
        s->on_mouse_button(button, pressed);
}

void context::cursor_position_callback(GLFWwindow*, double x, double y)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    // The fractional cursor position is truncated toward zero, and the screen receives the stored
    // integers.
    c->input->cursor_x = int32_t(x);
    c->input->cursor_y = int32_t(y);
    if (screen* s = c->current())
        s->on_cursor(c->input->cursor_x, c->input->cursor_y);
}

void context::window_focus_callback(GLFWwindow*, int focused)
{
    context* c = active_context;
    if (!c || !c->input_enabled)
        return;
    if (screen* s = c->current())
        s->on_focus(focused == GLFW_TRUE);
}

}
