// tests/framework/context_test.cpp — the real context under Xvfb: screen switching, the window
// callbacks, resizing, window placement and the window-mode toggles, driven from inside the loop.
#include "framework/context.h"
#include "framework/gl.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using log_t = std::vector<std::string>;

// Window-system errors explain a failed open in the test output.
const bool error_callback_installed = [] {
    // The lambda runs once during static initialisation, so the callback is in place before any
    // test opens a window.
    glfwSetErrorCallback([](int code, const char* text) {
        std::fprintf(stderr, "GLFW error %d: %s\n", code, text);
    });
    return true;
}();

// A screen that records every call as "<name>:<call>" and runs `script` on each update.
class probe_screen : public ovk::screen
{
public:
    // init_result is what init reports; false makes this screen's initialisation fail.
    probe_screen(log_t& log, bool init_result = true) : log(log), init_result(init_result) {}

    bool init() override
    {
        note("init");
        return init_result;
    }
    void update() override
    {
        note("update");
        // The script runs after "update" is logged, so its own calls appear after it in the log.
        if (script)
            script(*this);
    }
    void enter() override { note("enter"); }
    void leave() override { note("leave"); }
    void on_resize(int w, int h) override
    {
        note("resize " + std::to_string(w) + " " + std::to_string(h));
        // The probe runs after the entry is logged, while the screen is still handling the resize,
        // so it sees the context's size and GL state at that moment.
        if (resize_probe)
            resize_probe();
    }
    void on_key(int key, bool pressed) override
    {
        note("key " + std::to_string(key) + " " + std::to_string(pressed));
    }
    void on_char(unsigned code_point, int flag) override
    {
        note("char " + std::to_string(code_point) + " " + std::to_string(flag));
    }
    void on_mouse_button(int button, bool pressed) override
    {
        note("button " + std::to_string(button) + " " + std::to_string(pressed));
    }
    void on_focus(bool focused) override
    {
        // The X server focuses and unfocuses the test's windows too.
        if (record_focus)
            note("focus " + std::to_string(focused));
    }
    void on_cursor(int x, int y) override
    {
        // The X server's own pointer sends events too; only the test's matter.
        if (record_cursor)
            note("cursor " + std::to_string(x) + " " + std::to_string(y));
    }

    // Every entry is prefixed with the screen's name, as in "menu:init", so one shared log shows
    // which screen got each call.
    void note(const std::string& what) { log.push_back(std::string(name) + ":" + what); }

    // The same vector the context writes to, so screen and context calls interleave in one order.
    log_t& log;
    bool init_result;
    bool record_cursor = false;
    bool record_focus = false;
    std::function<void(probe_screen&)> script;
    std::function<void()> resize_probe;
};

// Creates the screens named in `names` (a leading '!' makes that screen's init fail) and makes
// `first` current.
class probe_context : public ovk::context
{
public:
    // The log may live outside the context, to be read after the context is gone.
    // Without a display the test ends here as skipped.
    explicit probe_context(log_t* external_log = nullptr) : log(external_log ? *external_log : own_log)
    {
        // Called before anything else; with no display the test stops here.
        require_display();
    }

    // The '!' is stripped from the registered name, so "!menu" is switched to and logged as
    // "menu". probes follows the order of names. before_loop runs after the screens exist, so it
    // can attach scripts to them, and open_result decides whether open goes on.
    bool on_open() override
    {
        log.push_back("on_open");
        for (const std::string& n : names)
        {
            bool ok = n[0] != '!';
            auto* s = static_cast<probe_screen*>(
                add_screen(std::make_unique<probe_screen>(log, ok), ok ? n.c_str() : n.c_str() + 1));
            probes.push_back(s);
        }
        if (!first.empty())
            switch_screen(first.c_str());
        if (before_loop)
            before_loop();
        return open_result;
    }
    void on_close() override { log.push_back("on_close"); }

    // open returns only after the loop ends, which is why the tests read the full log right after
    // run.
    bool run() { return open("ctx test", 800, 600, 640, 480, false); }

    log_t own_log;
    log_t& log;
    std::vector<std::string> names;
    std::string first;
    bool open_result = true;
    std::function<void()> before_loop;
    std::vector<probe_screen*> probes;
};

// Entries of `log` after the one equal to `from`.
log_t after(const log_t& log, const std::string& from)
{
    // Only the first matching entry counts; with no match the result is empty.
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == from)
            return log_t(log.begin() + long(i) + 1, log.end());
    return {};
}

TEST(Context, SwitchingRunsEnterOnlyAndLeaveOnlyAtTheEnd)
{
    probe_context ctx;
    ctx.names = {"menu", "zirn"};
    ctx.first = "menu";
    int menu_updates = 0;
    ctx.before_loop = [&] {
        ctx.probes[0]->script = [&](probe_screen&) {
            // Only the first menu update acts; later frames belong to zirn anyway.
            if (++menu_updates > 1)
                return;
            ctx.switch_screen("zirn");
            ctx.switch_screen("zirn");           // again: enter runs again
            ctx.switch_screen("nobody");         // unknown: nothing changes
            ctx.switch_screen("zir");            // names match exactly, not by prefix
        };
        // zirn quits on its first update, so the loop runs exactly one frame per screen.
        ctx.probes[1]->script = [&](probe_screen&) { ctx.quit(); };
    };
    ASSERT_TRUE(ctx.run());
    // The two switches to zirn log two enters with no leave in between, and menu is never left.
    // The only leave is for the screen current when the loop ends.
    const log_t expected = {"on_open",     "menu:init",   "zirn:init",   "menu:enter",
                            "menu:update", "zirn:enter",  "zirn:enter",  "zirn:update",
                            "zirn:leave",  "on_close"};
    EXPECT_EQ(ctx.log, expected);
    // Index 1 is zirn, in the order the screens were added.
    EXPECT_EQ(ctx.current_screen, 1);
    EXPECT_EQ(ctx.window_handle(), nullptr);
}

TEST(Context, FirstFrameTimeStartsJustBeforeTheLoop)
{
    probe_context ctx;
    ctx.names = {"a"};
    ctx.first = "a";
    double first_frame_time = -1;
    ctx.before_loop = [&] {
        // A slow start must not count into the first frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The 400 ms slept in before_loop must not appear here.
        ctx.probes[0]->script = [&](probe_screen&) {
            first_frame_time = ctx.frame_time;
            ctx.quit();
        };
    };
    ASSERT_TRUE(ctx.run());
    EXPECT_GE(first_frame_time, 0.0);
    // The bound is well under the 400 ms sleep, so the frame clock must start after before_loop
    // returns.
    EXPECT_LT(first_frame_time, 0.2);
}

TEST(Context, OpenFailsWithoutScreensOrWhenOnOpenFails)
{
    struct open_case { std::vector<std::string> names; bool open_result; const char* what; };
    const open_case cases[] = {
        {{}, true, "no screen created"},
        {{"a"}, false, "on_open returned false"},
    };
    for (const open_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        probe_context ctx;
        ctx.names = c.names;
        ctx.open_result = c.open_result;
        // In both cases the loop never runs a frame.
        EXPECT_FALSE(ctx.run());
        for (const std::string& entry : ctx.log)
            EXPECT_EQ(entry.find(":update"), std::string::npos) << entry;
        // on_close runs only after a successful open.
        EXPECT_EQ(std::count(ctx.log.begin(), ctx.log.end(), "on_close"), 0);
    }
}

TEST(Context, FailedScreenInitStopsBeforeTheFirstFrame)
{
    probe_context ctx;
    ctx.names = {"game", "!menu"};
    ctx.first = "game";
    // The failure message goes to stdout and is captured for the comparison below.
    testing::internal::CaptureStdout();
    bool result = ctx.run();
    std::string out = testing::internal::GetCapturedStdout();
    // The failure is not a failure of open: the program ends normally.
    EXPECT_TRUE(result);
    EXPECT_EQ(out, "failed to initialize screen: 'menu'\n");
    const log_t expected = {"on_open",    "game:init",  "menu:init",
                            "game:enter", "game:leave", "on_close"};
    EXPECT_EQ(ctx.log, expected);
    ASSERT_EQ(ctx.screens.size(), 2u);   // appended all the same
}

TEST(Context, CallbacksStoreInputAndForwardToTheCurrentScreen)
{
    struct event { std::function<void(GLFWwindow*)> send; std::vector<std::string> log; };
    using C = ovk::context;
    // Each event is sent once in the order listed, and its expected lines are concatenated. Repeat
    // counts as pressed. 0x263A is 9786 in the log.
    const event events[] = {
        // Keypad Enter is Enter, in keys and for the screen.
        {[](GLFWwindow* w) { C::key_callback(w, 335, 0, GLFW_PRESS, 0); }, {"b:key 257 1"}},
        {[](GLFWwindow* w) { C::key_callback(w, 335, 0, GLFW_REPEAT, 0); }, {"b:key 257 1"}},
        {[](GLFWwindow* w) { C::key_callback(w, 65, 0, GLFW_PRESS, 0); }, {"b:key 65 1"}},
        {[](GLFWwindow* w) { C::key_callback(w, 372, 0, GLFW_PRESS, 0); }, {"b:key 372 1"}},
        // Unknown and out-of-range codes reach the screen but are not stored.
        {[](GLFWwindow* w) { C::key_callback(w, -1, 0, GLFW_PRESS, 0); }, {"b:key -1 1"}},
        {[](GLFWwindow* w) { C::key_callback(w, 373, 0, GLFW_PRESS, 0); }, {"b:key 373 1"}},
        {[](GLFWwindow* w) { C::key_callback(w, 65, 0, GLFW_RELEASE, 0); }, {"b:key 65 0"}},
        {[](GLFWwindow* w) { C::char_callback(w, 0x263A); }, {"b:char 9786 1"}},
        {[](GLFWwindow* w) { C::mouse_button_callback(w, 7, GLFW_PRESS, 0); }, {"b:button 7 1"}},
        {[](GLFWwindow* w) { C::mouse_button_callback(w, 2, GLFW_PRESS, 0); }, {"b:button 2 1"}},
        {[](GLFWwindow* w) { C::mouse_button_callback(w, 2, GLFW_RELEASE, 0); }, {"b:button 2 0"}},
        // Truncated toward zero, not rounded or floored.
        {[](GLFWwindow* w) { C::cursor_position_callback(w, 10.9, -3.7); }, {"b:cursor 10 -3"}},
        {[](GLFWwindow* w) { C::window_focus_callback(w, GLFW_FALSE); }, {"b:focus 0"}},
        {[](GLFWwindow* w) { C::window_focus_callback(w, GLFW_TRUE); }, {"b:focus 1"}},
    };

    log_t log;
    // Owned through a pointer so the test can destroy the context and still call a callback
    // afterwards; the external log outlives it.
    auto owned = std::make_unique<probe_context>(&log);
    probe_context& ctx = *owned;
    ctx.names = {"a", "b"};
    ctx.first = "b";
    std::vector<unsigned char> keys_after;
    std::vector<unsigned char> buttons_after;
    ctx.before_loop = [&] {
        ctx.probes[1]->record_cursor = true;
        ctx.probes[1]->record_focus = true;
        ctx.probes[1]->script = [&](probe_screen&) {
            ctx.log.push_back("events");
            for (const event& e : events)
                e.send(ctx.window_handle());
            // Snapshots are taken right after the events, before the disabled-input calls and the
            // quit.
            keys_after.assign(ctx.input->keys, ctx.input->keys + ovk::key_count);
            buttons_after.assign(ctx.input->buttons, ctx.input->buttons + ovk::mouse_button_count);
            // Nothing is forwarded while input is disabled.
            ctx.input_enabled = false;
            C::key_callback(ctx.window_handle(), 66, 0, GLFW_PRESS, 0);
            // Besides not reaching the screen, this size is not stored either: width is still 800
            // afterwards.
            C::window_size_callback(ctx.window_handle(), 10, 10);
            // Stays disabled: the real pointer's events of the last poll must not mix in.
            ctx.quit();
        };
    };
    ASSERT_TRUE(ctx.run());

    log_t expected;
    for (const event& e : events)
        expected.insert(expected.end(), e.log.begin(), e.log.end());
    expected.push_back("b:leave");
    expected.push_back("on_close");
    // Key 66 and the 10×10 resize are absent: right after the events come only b's leave and
    // on_close.
    EXPECT_EQ(after(ctx.log, "events"), expected);

    std::vector<unsigned char> keys_expected(ovk::key_count, 0);
    // 257 is held from the keypad Enter press and its repeat, and 372 from its press. 65 was
    // released, and −1 and 373 were never stored.
    keys_expected[257] = 1;
    keys_expected[372] = 1;
    EXPECT_EQ(keys_after, keys_expected);
    // Button 7 stays pressed; button 2 was pressed and then released.
    EXPECT_EQ(buttons_after, std::vector<unsigned char>({0, 0, 0, 0, 0, 0, 0, 1}));
    // 10.9 and −3.7 became 10 and −3.
    EXPECT_EQ(ctx.input->cursor_x, 10);
    EXPECT_EQ(ctx.input->cursor_y, -3);
    EXPECT_EQ(ctx.width, 800);

    // A destroyed context is forgotten: late callbacks find no context and reach no screen.
    owned.reset();
    size_t entries = log.size();
    // The log does not grow, so no screen of the destroyed context heard the key.
    C::key_callback(nullptr, 65, 0, GLFW_PRESS, 0);
    EXPECT_EQ(log.size(), entries);
}

TEST(Context, ResizeSetsSizeAndProjectionBeforeTheScreenHearsOfIt)
{
    probe_context ctx;
    ctx.names = {"a"};
    ctx.first = "a";
    int seen_width = 0, seen_height = 0;
    GLint viewport[4] = {};
    GLdouble projection[16] = {};
    int frames = 0;
    bool resized = false;
    ctx.before_loop = [&] {
        ctx.probes[0]->resize_probe = [&] {
            seen_width = ctx.width;
            seen_height = ctx.height;
            glGetIntegerv(GL_VIEWPORT, viewport);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            resized = true;
        };
        ctx.probes[0]->script = [&](probe_screen&) {
            // A real resize, delivered by the window system through the installed callback.
            if (frames++ == 0)
                glfwSetWindowSize(ctx.window_handle(), 1024, 768);
            // Quits once the resize has arrived, or after about 2000 frames of 1 ms, so a lost
            // event cannot hang the test.
            if (resized || frames > 2000)
                ctx.quit();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    };
    ASSERT_TRUE(ctx.run());
    ASSERT_TRUE(resized);
    EXPECT_EQ(seen_width, 1024);
    EXPECT_EQ(seen_height, 768);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    // glOrtho(0, 1024, 768, 0, 0, 1): window pixel (0, 0) is the top-left corner.
    // GL keeps its matrices in single precision.
    EXPECT_FLOAT_EQ(float(projection[0]), float(2.0 / 1024));
    EXPECT_FLOAT_EQ(float(projection[5]), float(-2.0 / 768));
    EXPECT_FLOAT_EQ(float(projection[12]), -1.0f);
    EXPECT_FLOAT_EQ(float(projection[13]), 1.0f);
    // Exactly one resize to 1024×768 reaches the screen.
    EXPECT_EQ(std::count(ctx.log.begin(), ctx.log.end(), "a:resize 1024 768"), 1);
}

TEST(Context, WindowIsCentredOnThePrimaryMonitor)
{
    probe_context ctx;
    ctx.names = {"a"};
    ctx.first = "a";
    int x = -1, y = -1, w = 0, h = 0;
    ctx.before_loop = [&] {
        ctx.probes[0]->script = [&](probe_screen&) {
            glfwGetWindowPos(ctx.window_handle(), &x, &y);
            glfwGetWindowSize(ctx.window_handle(), &w, &h);
            ctx.quit();
        };
    };
    ASSERT_TRUE(ctx.run());
    const GLFWvidmode* mode = nullptr;
    // The test initialises the window system itself to query the monitor after run returns, and
    // terminates it again at the end.
    ASSERT_TRUE(glfwInit());
    mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(ctx.monitor_width, mode->width);
    EXPECT_EQ(ctx.monitor_height, mode->height);
    glfwTerminate();
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The top-left corner is half the monitor minus half the window: on a 1920×1080 monitor, (960
    // − 400, 540 − 300) = (560, 240).
    EXPECT_EQ(x, ctx.monitor_width / 2 - 400);
    EXPECT_EQ(y, ctx.monitor_height / 2 - 300);
}

// Polls until the size has reached the context through the window-size callback, or two seconds
// have passed.
bool wait_for_size(const ovk::context& ctx, int width, int height)
{
    for (int i = 0; i < 2000; ++i)
    {
        // Called from inside a frame, so the test polls itself; size changes reach the context
        // only through callbacks run during polling.
        glfwPollEvents();
        if (ctx.width == width && ctx.height == height)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(Context, BorderlessCoversTheMonitorAndComesBack)
{
    probe_context ctx;
    ctx.names = {"a"};
    ctx.first = "a";
    bool first = false, second = true;
    int x = -1, y = -1, decorated = -1;
    bool covered = false, restored = false;
    ctx.before_loop = [&] {
        ctx.probes[0]->script = [&](probe_screen&) {
            GLFWwindow* w = ctx.window_handle();
            // true means the window is now borderless; the second toggle returns false on going
            // back.
            first = ctx.toggle_borderless();
            covered = wait_for_size(ctx, ctx.monitor_width, ctx.monitor_height);
            glfwGetWindowPos(w, &x, &y);
            decorated = glfwGetWindowAttrib(w, GLFW_DECORATED);
            second = ctx.toggle_borderless();
            restored = wait_for_size(ctx, 800, 600);
            ctx.quit();
        };
    };
    ASSERT_TRUE(ctx.run());
    EXPECT_TRUE(first);
    EXPECT_TRUE(covered);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(decorated, GLFW_FALSE);
    EXPECT_FALSE(second);
    EXPECT_TRUE(restored);
    EXPECT_EQ(ctx.width, 800);
    EXPECT_EQ(ctx.height, 600);
    // The return to 800×600 also reaches the screen as a resize.
    EXPECT_NE(std::count(ctx.log.begin(), ctx.log.end(), "a:resize 800 600"), 0);
}

TEST(Context, FullscreenToggleRecreatesTheWindowAndKeepsTheClock)
{
    probe_context ctx;
    ctx.names = {"a"};
    ctx.first = "a";
    bool to_full = false, to_windowed = true, borderless_on_full = false;
    bool monitor_when_full = false, blend_after = false, texturing_after = false;
    double before = 0, after_toggle = 0;
    int w = 0, h = 0;
    ctx.before_loop = [&] {
        ctx.probes[0]->script = [&](probe_screen&) {
            // The sleep makes sure some time has passed before the toggle, so a clock that
            // restarted at zero would read lower afterwards.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            before = ctx.now();
            to_full = ctx.toggle_fullscreen();
            after_toggle = ctx.now();
            monitor_when_full = glfwGetWindowMonitor(ctx.window_handle()) != nullptr;
            borderless_on_full = ctx.toggle_borderless();
            to_windowed = ctx.toggle_fullscreen();
            glfwGetWindowSize(ctx.window_handle(), &w, &h);
            // The recreated window's GL context must have blending and texturing enabled again
            // after the toggles.
            blend_after = glIsEnabled(GL_BLEND);
            texturing_after = glIsEnabled(GL_TEXTURE_2D);
            ctx.quit();
        };
    };
    ASSERT_TRUE(ctx.run());
    EXPECT_TRUE(to_full);
    EXPECT_TRUE(monitor_when_full);
    EXPECT_TRUE(borderless_on_full);   // a full-screen window is left alone
    EXPECT_FALSE(to_windowed);
    EXPECT_FALSE(ctx.fullscreen);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(blend_after);
    EXPECT_TRUE(texturing_after);
    // Re-initialising the window system must not restart the clock the game times runs with.
    EXPECT_GE(after_toggle, before);
}

TEST(Context, ProgramWithoutDisplayReportsFailedOpen)
{
    std::string binary = std::string(binary_dir()) + "/radirav";
    temp_dir saves;   // the game makes its save folder before it opens the window
    // DISPLAY and WAYLAND_DISPLAY are unset so opening a window must fail. stderr is dropped, so
    // only the program's stdout is compared.
    std::string command = "cd / && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + saves.path +
                          "' '" + binary + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    // Reads until the program closes its output.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(out, "context::open() failed\n");
    EXPECT_TRUE(WIFEXITED(status));
    // pclose's status must show a normal exit with code 1.
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a failure at start is not a success";
}

}
