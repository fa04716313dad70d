// level/asset_set.cpp — loading the asset set and giving each texture its pivot and cell size.
#include "level/asset_set.h"

#include "framework/context.h"
#include "framework/resource_registry.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "level/bike_parts.h"

#include <cstdlib>
#include <ctime>

namespace {

const int object_cell = 40;     // pixels; the object sheets' cells are square

}

bike_texture_set load_bike_textures(ovk::resource_registry& registry, const std::string& prefix)
{
    // Value-initialised, so every slot starts null.
    bike_texture_set textures = {};
    for (int i = 0; i < bike_texture_count; ++i)
        textures[i] = registry.load_texture(prefix + bike_parts[i].file);
    pin_bike_textures(textures);
    return textures;
}

void pin_bike_textures(const bike_texture_set& textures)
{
    for (int i = 0; i < bike_texture_count; ++i)
    {
        ovk::texture* t = textures[i];
        if (!t)
            continue;
        // Example: a 128-pixel-wide wheel texture gets pivot 64, 64 and scale 0.6 / 128 =
        // 0.0046875 per pixel. Fixed parts keep their table pivot whatever the texture's size.
        bike_part_placement at = placement(bike_parts[i], t->width, t->height);
        t->set_pivot(at.pivot_x, at.pivot_y);
    }
}

void load_level_assets(scene& s, ovk::context& context, physics_world& world)
{
    s.zoom = 1.5f;
    s.context = &context;
    s.anim_time = 0;
    s.world = &world;

    // Without a registry the scene fields above are still set, but no texture reference is touched
    // and neither srand nor init runs.
    if (!context.resources)
        return;
    ovk::resource_registry& registry = *context.resources;
    s.sky = registry.load_texture("res/SKY.PNG");
    s.ground = registry.load_texture("res/GROUND.PNG");
    s.food = registry.load_texture("res/QFOOD1.PNG");
    s.exit = registry.load_texture("res/QEXIT.PNG");
    s.killer = registry.load_texture("res/QKILLER.PNG");
    s.bike_textures = load_bike_textures(registry, "res/Q1");

    ovk::texture* sheets[] = { s.food, s.exit, s.killer };
    // Every sheet gets its frame size in a first pass, so the second pass centres the pivot on the
    // 40 × 40 cell.
    for (ovk::texture* t : sheets)
        if (t)
            t->set_frame_size(object_cell, object_cell);
    for (ovk::texture* t : sheets)
        if (t)
            t->centre_pivot_on_frame();

    s.font = registry.load_font("res/small.abc");
    s.chat_text = registry.load_text("res/chat.txt");
    std::srand(unsigned(std::time(nullptr)));
    init(s.pose, s.bike_textures);
}
