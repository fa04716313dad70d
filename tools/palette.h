// tools/palette.h — the few colours every generated picture shares, so the bike, the rider, the
// objects and the menu read as one set: dark ink outlines, a red bike, a blue rider, warm earth.
#pragma once

#include "tools/asset_canvas.h"

namespace art {

const colour ink = hex(0x1d1a2b);

const colour bike_red = hex(0xe23b2e);
const colour bike_red_dark = hex(0xa52a22);
const colour bike_red_light = hex(0xff7b5e);
const colour plate_white = hex(0xf6f3ea);

const colour metal = hex(0xc6cbd3);
const colour metal_dark = hex(0x767d8a);
const colour metal_darker = hex(0x434955);
const colour rubber = hex(0x2a2a33);
const colour rubber_light = hex(0x4a4a57);
const colour spring_yellow = hex(0xffcc33);

const colour suit_blue = hex(0x2f6fe0);
const colour suit_blue_dark = hex(0x1d4aa6);
const colour suit_blue_light = hex(0x74a6ff);
const colour glove_dark = hex(0x30303c);

const colour helmet_white = hex(0xf7f7f2);
const colour helmet_shade = hex(0xc9cbd6);
const colour visor_glass = hex(0x24407a);

const colour sun_yellow = hex(0xffd23a);
const colour sun_orange = hex(0xff8a1f);
const colour leaf_green = hex(0x4caf3c);
const colour leaf_green_dark = hex(0x2e7d32);

}
