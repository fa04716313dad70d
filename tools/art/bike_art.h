// tools/art/bike_art.h — the ten pictures of the bike and rider. Each part is drawn in the frame
// the game's pose puts it in: the frame and the torso in bike coordinates (level units, y up, the
// bike facing -x, angle 0), the limbs along their bones, the suspension parts along their own
// stretch. Their sizes, pivots, scales and base angles are the game's (level/bike_parts.h).
#pragma once

#include "tools/art/canvas.h"
#include "tools/art/colour.h"

#include <vector>

namespace art {

// All ten in slot order, each the size its part gives.
std::vector<canvas> bike_part_canvases();

// The helmet, facing -x, in level units about its centre (the head point): dome, chin guard,
// peak, goggles with `glass` in them, outlined `outline` wide in ink. Shared by HEAD.PNG, the
// menu's cursor and the icon.
void draw_helmet(canvas& c, colour glass, double outline);

}
