// tests/support/gl_window.cpp — the shared hidden test window, textures made in memory.
#include "tests/support/gl_window.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The one window of the process, shared by every test; a null window means none has been made yet,
// and each helper below checks that before touching the window system.
gl_window shared_window;

// Kept in a void function of its own because GTEST_SKIP() records the skip and then returns from
// the function it is in; here that return only comes back to end_test, which goes on to throw.
void record_skip(const std::string& why)
{
    GTEST_SKIP() << why;
}

// Ends the calling test without its GL calls, which would crash with no context. googletest
// takes an AssertionException as "already reported": after a recorded skip the test counts as
// skipped, after a failure as failed.
[[noreturn]] void end_test(testing::TestPartResult::Type how, const std::string& why)
{
    // No test is running, as in a benchmark: there is nothing to mark skipped or failed, so the
    // reason goes to stderr and the process exits with 1.
    if (!testing::UnitTest::GetInstance()->current_test_info())
    {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(1);
    }
    if (how == testing::TestPartResult::kSkip)
        record_skip(why);
    else
        ADD_FAILURE() << why;
    throw testing::AssertionException(testing::TestPartResult(how, __FILE__, __LINE__, why.c_str()));
}

// Initialises the window system, or ends the test as skipped.
void init_window_system()
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset, and glfwInit is only tried with a non-empty one, so its
    // failure is reported as that display not answering, e.g. "the display :99 does not answer".
    if (!display || !*display || !glfwInit())
    {
        const std::string why = display && *display
                                    ? "the display " + std::string(display) + " does not answer"
                                    : "DISPLAY is unset";
        end_test(testing::TestPartResult::kSkip,
                 "skipped, no GL window: " + why + " (scripts/test starts Xvfb for these tests)");
    }
}

}

void require_display()
{
    // A window already exists, so the display has answered and the window system must stay
    // initialised for it.
    if (shared_window.window)
        return;
    init_window_system();
    // Terminated again at once, so a test that opens its own windows finds the window system
    // uninitialised, as it was before the probe.
    glfwTerminate();
}

gl_window& test_gl_window(int width, int height)
{
    gl_window& w = shared_window;
    if (!w.window)
    {
        init_window_system();
        // The hint applies to windows created after it, so it must come before glfwCreateWindow.
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        w.window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
        if (!w.window)
            end_test(testing::TestPartResult::kFatalFailure,
                     "glfwCreateWindow failed on the display: no usable GL?");
        glfwMakeContextCurrent(w.window);
        // Set before glewInit, which reads it; glewInit in turn needs the context made current
        // just above.
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK)
            end_test(testing::TestPartResult::kFatalFailure, "glewInit failed");
        w.width = width;
        w.height = height;
    }
    else if (w.width != width || w.height != height)
    {
        // Resized only when the size differs, e.g. 800×600 then 320×240; an equal size leaves the
        // window alone.
        glfwSetWindowSize(w.window, width, height);
        w.width = width;
        w.height = height;
    }
    // Made current on every call, so the caller can rely on this context whichever context was
    // current before.
    glfwMakeContextCurrent(w.window);
    return w;
}

void require_gl_window()
{
    // The defaults 800×600 apply only when the window is first made here; an existing window keeps
    // its size.
    if (!shared_window.window)
        test_gl_window();
}

void test_gl_context(ovk::context& context, int width, int height)
{
    test_gl_window(width, height);
    context.width = width;
    context.height = height;
    ovk::init_gl_state(&context);
}

std::unique_ptr<ovk::texture> argb_texture(int width, int height,
                                           const std::function<uint32_t(int x, int y)>& argb)
{
    auto t = std::make_unique<ovk::texture>();
    t->width = width;
    t->height = height;
    // Four bytes per pixel, multiplied in size_t so large sizes do not overflow int: a 3×2 texture
    // takes 24 bytes.
    t->pixels.reset(new unsigned char[size_t(width) * height * 4]);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t c = argb(x, y);
            unsigned char* p = &t->pixels[(size_t(y) * width + x) * 4];
            // Unpacks 0xAARRGGBB into R, G, B, A bytes: 0x80FF0000 gives 255, 0, 0, 128.
            p[0] = c >> 16 & 255;
            p[1] = c >> 8 & 255;
            p[2] = c & 255;
            p[3] = c >> 24;
        }
    // EXPECT, not ASSERT: a refused upload fails the test, but the texture is still returned to
    // the caller.
    EXPECT_NE(ovk::upload(t.get()), nullptr);
    return t;
}

std::vector<unsigned char> read_pixels(int width, int height)
{
    std::vector<unsigned char> gl_rows(size_t(width) * height * 4);
    // Waits for all drawing to finish before the read.
    glFinish();
    // Rows come back with no padding, matching the width × 4 stride the copy below indexes by.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl_rows.data());
    // GL delivers the bottom row first; tests think in window pixels, top row first.
    std::vector<unsigned char> rows(gl_rows.size());
    // Row y of the result is GL row height − 1 − y: with height 2, row 0 comes from GL row 1.
    for (int y = 0; y < height; ++y)
        std::copy_n(&gl_rows[size_t(height - 1 - y) * width * 4], size_t(width) * 4,
                    &rows[size_t(y) * width * 4]);
    return rows;
}
