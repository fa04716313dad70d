// game/main.cpp — the program's entry.
#include "framework/context.h"
#include "framework/draw.h"
#include "framework/gl.h"

#include <cmath>
#include <cstdio>

namespace {

// TEMPORARY stand-in until the game's own context and screens exist: one screen that clears to a
// colour and draws a few shapes with the drawing layer. Escape quits, F1 toggles the borderless
// window. Replace with the game's context when it lands.
class standin_screen : public ovk::screen
{
public:
    bool init() override { return true; }

    void update() override
    {
        clock += float(context->frame_time);
        draw();
    }

    void draw() override
    {
        ovk::clear_color(0.18f, 0.32f, 0.52f, 1);
        ovk::clear();
        float w = float(context->width), h = float(context->height);
        ovk::color(0.35f, 0.25f, 0.15f, 1);
        ovk::fill_rect({0, h * 0.7f}, {w, h});
        ovk::color(1, 1, 1, 1);
        ovk::draw_rect({20, 20}, {w - 21, h - 21});
        ovk::push_matrix();
        ovk::rotate_about(clock * 45, {w / 2, h / 2});
        ovk::color(1, 0.85f, 0.2f, 1);
        ovk::draw_ellipse({w / 2, h / 2}, {80, 40}, 48);
        ovk::draw_line({w / 2 - 80, h / 2}, {w / 2 + 80, h / 2});
        ovk::pop_matrix();
        ovk::color(1, 1, 1, 1);
        ovk::swap_buffers();
    }

    void on_key(int key, bool pressed) override
    {
        if (!pressed)
            return;
        if (key == GLFW_KEY_ESCAPE)
            context->quit();
        else if (key == GLFW_KEY_F1)
            context->toggle_borderless();
    }

private:
    float clock = 0;
};

class standin_context : public ovk::context
{
public:
    bool on_open() override
    {
        add_screen(std::make_unique<standin_screen>(), "standin");
        switch_screen("standin");
        return true;
    }
};

}

int main()
{
    standin_context ctx;
    if (!ctx.open("RAD Irav", 800, 600, 640, 480, false))
        std::printf("context::open() failed\n");
    return 0;
}
