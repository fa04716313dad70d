// tests/support/gl_window.h — a real GL context for tests: a hidden GLFW window under the
// test run's X server (Xvfb with Mesa's software GL), with GLEW loaded, and textures made in
// memory for it.
#pragma once

#include "framework/gl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovk {
class context;
class texture;
}

struct gl_window
{
    GLFWwindow* window = nullptr;
    int width = 0, height = 0;
};

// Creates (once per process) and makes current a hidden window of the given size; a later call
// with another size resizes it. Without a display (DISPLAY unset, or no X server answers) the
// calling test ends there as skipped, saying why, instead of going on to GL calls with no context;
// outside a test (a benchmark) the program says why and exits.
gl_window& test_gl_window(int width = 800, int height = 600);

// The same skip for a test that opens its own windows (through ovk::context): ends it as skipped
// when no X display answers, and leaves the window system as it was.
void require_display();

// The same skip, for a test that must not change anything (the working directory, files) before
// it knows it can have a window: the window is created if there is none, its size left as it is.
void require_gl_window();

// The window at the given size with `context` sized to it and the game's GL state set for it
// (ovk::init_gl_state): ready to draw frames as the game does.
void test_gl_context(ovk::context& context, int width, int height);

// A `width` × `height` RGBA texture whose pixel (x, y), from the top left, is argb(x, y) as
// 0xAARRGGBB, uploaded to the current context with its pivot at (0, 0). Fails the calling test
// when the upload refuses it.
std::unique_ptr<ovk::texture> argb_texture(int width, int height,
                                           const std::function<uint32_t(int x, int y)>& argb);

// Reads back the framebuffer as RGBA rows, top row first (window pixel (x, y) at index
// (y · width + x) · 4), after a glFinish.
std::vector<unsigned char> read_pixels(int width, int height);
