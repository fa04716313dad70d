// tests/support/gl_window.cpp — the shared hidden test window, textures made in memory.
#include "tests/support/gl_window.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/texture.h"

#include <gtest/gtest.h>

#include <cstdio>

gl_window& test_gl_window(int width, int height)
{
    static gl_window w;
    if (!w.window)
    {
        if (!glfwInit())
        {
            ADD_FAILURE() << "glfwInit failed: is DISPLAY set (scripts/test starts Xvfb)?";
            return w;
        }
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        w.window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
        if (!w.window)
        {
            ADD_FAILURE() << "glfwCreateWindow failed";
            return w;
        }
        glfwMakeContextCurrent(w.window);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK)
            ADD_FAILURE() << "glewInit failed";
        w.width = width;
        w.height = height;
    }
    else if (w.width != width || w.height != height)
    {
        glfwSetWindowSize(w.window, width, height);
        w.width = width;
        w.height = height;
    }
    glfwMakeContextCurrent(w.window);
    return w;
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
    t->pixels.reset(new unsigned char[size_t(width) * height * 4]);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t c = argb(x, y);
            unsigned char* p = &t->pixels[(size_t(y) * width + x) * 4];
            p[0] = c >> 16 & 255;
            p[1] = c >> 8 & 255;
            p[2] = c & 255;
            p[3] = c >> 24;
        }
    EXPECT_NE(ovk::upload(t.get()), nullptr);
    return t;
}

std::vector<unsigned char> read_pixels(int width, int height)
{
    std::vector<unsigned char> gl_rows(size_t(width) * height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl_rows.data());
    // GL delivers the bottom row first; tests think in window pixels, top row first.
    std::vector<unsigned char> rows(gl_rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&gl_rows[size_t(height - 1 - y) * width * 4], size_t(width) * 4,
                    &rows[size_t(y) * width * 4]);
    return rows;
}
