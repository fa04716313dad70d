// game/scene.cpp — one frame of play: camera, level lists, object sprites, bike, HUD.
#include "game/scene.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/gl.h"
#include "framework/texture.h"
#include "level/builtin_level_table.h"
#include "level/level.h"
#include "physics/physics_world.h"

#include <cmath>

namespace {

const float object_size = 0.8f;             // level units across and down
const float level_pixels_per_texel = 48;    // the level lists map 48 texture pixels to one unit

const ovk::texture* object_texture(const scene& s, int32_t kind)
{
    switch (kind)
    {
    case object_exit: return s.exit;
    case object_food: return s.food;
    case object_killer: return s.killer;
    default: return nullptr;                // the start is never drawn
    }
}

void draw_objects(const scene& s)
{
    if (!s.level)
        return;
    for (const level_object& o : s.level->objects)
    {
        if (!o.active)
            continue;
        const ovk::texture* t = object_texture(s, o.kind);
        if (!t || t->width <= 0 || t->height <= 0)
            continue;
        int fw = t->frame_width > 0 ? t->frame_width : t->width;
        int fh = t->frame_height > 0 ? t->frame_height : t->height;
        ovk::push_translate(float(o.x), float(-o.y));
        ovk::scale(object_size / float(fw), object_size / float(fh));
        ovk::draw_frame(*t, object_column(*t, s.anim_time), 0);
    }
}

}

unsigned object_column(const ovk::texture& t, float anim_time)
{
    long long columns = 1;
    if (t.frame_width > 0 && t.width >= t.frame_width)
        columns = t.width / t.frame_width;
    long long frame = (long long)anim_time;
    long long column = frame % columns;
    return unsigned(column < 0 ? column + columns : column);
}

void render_world(scene& s, const bike_state& bike, const float c[2], float z)
{
    const int W = s.context ? s.context->width : 0;
    const int H = s.context ? s.context->height : 0;

    ovk::push_matrix();
    ovk::translate(float(W / 2), float(H / 2));

    // The level lists go to whole pixels so that their texture pattern does not shimmer as the
    // camera moves; the sprites below use the exact offset. A product of two floats is exact in
    // double, so truncating it there is truncating the exact product.
    ovk::push_matrix();
    ovk::translate(float(std::trunc(double(z) * double(c[0]))), float(std::trunc(double(z) * double(c[1]))));
    ovk::scale(z);
    ovk::set_blending(false);

    // The sky drifts horizontally at half the level's speed and stays put vertically on screen.
    ovk::matrix_mode(GL_TEXTURE);
    ovk::load_identity();
    if (s.sky && s.sky->width > 0 && s.sky->height > 0)
        ovk::translate(float(0.5 * c[0] * level_pixels_per_texel / s.sky->width),
                       float(c[1] * level_pixels_per_texel / s.sky->height));
    ovk::matrix_mode(GL_MODELVIEW);
    if (s.sky_list)
        ovk::call_list(s.sky_list);

    ovk::matrix_mode(GL_TEXTURE);
    ovk::load_identity();
    ovk::matrix_mode(GL_MODELVIEW);
    if (s.ground_list)
        ovk::call_list(s.ground_list);
    ovk::set_blending(true);

    ovk::pop_matrix();
    ovk::scale(z);
    ovk::translate(c[0], c[1]);

    s.anim_time = float(s.anim_time + (s.context ? s.context->frame_time : 0) * 30);
    draw_objects(s);

    if (s.ghost)
    {
        // The bike's own sprites, every per-frame value set from the ghost's bike; a pale blue
        // wash and low alpha tell it from the player's bike, which is drawn over it.
        bike_pose ghost = s.pose;
        update(ghost, *s.ghost);
        solve(ghost, true, true);
        ovk::color(0.7f, 0.85f, 1.0f, 0.4f);
        draw(ghost, true, true);
    }

    update(s.pose, bike);
    ovk::color(1, 1, 1, 1);
    solve(s.pose, true, true);
    draw(s.pose, true, true);

    ovk::pop_matrix();
}

void render_frame(scene& s, const bike_state& bike)
{
    s.camera[0] = float(-bike.frame.pos.x);
    s.camera[1] = float(bike.frame.pos.y);
    render_world(s, bike, s.camera, s.zoom * 48);

    update_chat(s);
    const int W = s.context ? s.context->width : 0;
    draw_timer(s, bike.time_cs, W - s.hud.timer_width - s.hud.margin_x, s.hud.margin_y);
    if (s.best_times && s.level_index && *s.level_index >= 0 && *s.level_index < builtin_level_count)
    {
        int32_t best = s.best_times[*s.level_index];
        if (best != -1)
            draw_timer(s, best, s.hud.margin_x, s.hud.margin_y);
    }
    draw_chat(s);
}
