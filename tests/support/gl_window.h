// tests/support/gl_window.h — a real GL context for tests: a hidden GLFW window under the
// test run's X server (Xvfb with Mesa's software GL), with GLEW loaded.
#pragma once

#include "framework/gl.h"

#include <vector>

struct gl_window
{
    GLFWwindow* window = nullptr;
    int width = 0, height = 0;
};

// Creates (once per process) and makes current a hidden window of the given size; a later call
// with another size resizes it. Fails the calling test when there is no display.
gl_window& test_gl_window(int width = 800, int height = 600);

// Reads back the framebuffer as RGBA rows, top row first (window pixel (x, y) at index
// (y · width + x) · 4), after a glFinish.
std::vector<unsigned char> read_pixels(int width, int height);
