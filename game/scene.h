// game/scene.h — the game screen's drawing state and one frame of play: sky and ground of the
// level, the objects as animated sprites, the bike and rider, then the clocks and the chat.
// The camera keeps the bike's frame in the window centre; one level unit is zoom · 48 pixels.
#pragma once

#include "game/bike_pose.h"
#include "game/hud.h"

#include <cstdint>

namespace ovk {
class context;
class font;
class text;
class texture;
}
struct bike_state;
struct level;
struct physics_world;

struct scene
{
    // Set by the game screen. The context gives the window size and frame_time; the best time
    // shown is best_times[*level_index] (hundredths, -1 for none); both null: no best-time clock.
    ovk::context* context = nullptr;
    const int32_t* best_times = nullptr;
    const int32_t* level_index = nullptr;       // 0..4; another value shows no best time

    physics_world* world = nullptr;             // stored by load_level_assets
    const bike_state* ghost = nullptr;          // drawn translucent before the bike; null: none
    ::level* level = nullptr;                   // stored by build_level_meshes

    // The asset set (level/asset_set.h); the registry owns them, null where a load failed.
    ovk::font* font = nullptr;
    ovk::texture* sky = nullptr;
    ovk::texture* ground = nullptr;
    ovk::texture* food = nullptr;               // sprite sheets of 40 × 40 cells
    ovk::texture* exit = nullptr;
    ovk::texture* killer = nullptr;
    bike_texture_set bike_textures = {};
    bike_pose pose;
    ovk::text* chat_text = nullptr;             // chat line formats, one "%s" each

    char chat_lines[chat_line_count][chat_line_size] = {};   // line 0 the newest
    hud_layout hud = {};                        // set from the window height by the game screen

    unsigned ground_list = 0;                   // display lists of the level meshes; 0: none
    unsigned sky_list = 0;
    float anim_time = 0;                        // object animation clock, in animation frames
    float zoom = 1.5f;
    float camera[2] = {};                       // world offset of the current frame
};

// The cell of an object's sprite sheet shown at `anim_time`: its whole part, modulo the cells in
// the sheet's first row. A sheet without a frame size is one cell.
unsigned object_column(const ovk::texture& t, float anim_time);

// Draws one complete frame for `bike` (the caller swaps buffers): the world, then the HUD.
void render_frame(scene& s, const bike_state& bike);

// The world part of a frame: camera offset `camera` (level units, y already flipped) and
// `pixels_per_unit`. Advances the object animation clock by frame_time · 30.
void render_world(scene& s, const bike_state& bike, const float camera[2], float pixels_per_unit);
