// level/asset_set.h — the fixed set of resources every level is drawn with: sky and ground, the
// three object sprite sheets, the ten bike and rider images, the font and the chat formats. Loaded
// once through the resource registry, which owns them; the scene keeps plain references.
#pragma once

#include "level/bike_parts.h"

#include <array>
#include <string>

namespace ovk {
class context;
class resource_registry;
class texture;
}
struct physics_world;
struct scene;

// The bike and rider textures by slot (level/bike_parts.h); not owned, null: failed to load.
using bike_texture_set = std::array<ovk::texture*, bike_texture_count>;

// Prepares the scene (zoom 1.5, animation clock 0, the context and the world stored) and loads the
// set through the context's registry: "res/SKY.PNG", "res/GROUND.PNG", "res/QFOOD1.PNG",
// "res/QEXIT.PNG", "res/QKILLER.PNG", the bike set under "res/Q1", "res/small.abc" and
// "res/chat.txt". The object sheets get 40 × 40 cells with the pivot at the cell centre. A file
// that fails to load leaves its reference null and is counted by the registry; the rest still
// load. Seeds the C library's rand() with the time and sets up the scene's pose.
// Needs the GL context current.
void load_level_assets(scene& s, ovk::context& context, physics_world& world);

// The ten bike textures, each `prefix` followed by its file name ("BIKE.PNG", "SUSP1.PNG", ...),
// in slot order, pinned by pin_bike_textures. Null for a file that failed to load.
bike_texture_set load_bike_textures(ovk::resource_registry& registry, const std::string& prefix);

// Gives each texture of the set its part's pivot; null entries are skipped.
void pin_bike_textures(const bike_texture_set& textures);
