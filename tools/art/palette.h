// tools/art/palette.h — the few colours every generated picture shares, so the bike, the rider, the
// objects and the menu read as one set: dark ink outlines, a red bike, a blue rider, warm earth.
#pragma once

#include "tools/art/colour.h"

namespace art {

inline constexpr colour ink = hex(0x1d1a2b);

inline constexpr colour bike_red = hex(0xe23b2e);
inline constexpr colour bike_red_dark = hex(0xa52a22);
inline constexpr colour bike_red_light = hex(0xff7b5e);
inline constexpr colour plate_white = hex(0xf6f3ea);

inline constexpr colour metal = hex(0xc6cbd3);
inline constexpr colour metal_dark = hex(0x767d8a);
inline constexpr colour metal_darker = hex(0x434955);
inline constexpr colour rubber = hex(0x2a2a33);
inline constexpr colour rubber_light = hex(0x4a4a57);
inline constexpr colour spring_yellow = hex(0xffcc33);

inline constexpr colour suit_blue = hex(0x2f6fe0);
inline constexpr colour suit_blue_dark = hex(0x1d4aa6);
inline constexpr colour suit_blue_light = hex(0x74a6ff);
inline constexpr colour glove_dark = hex(0x30303c);

inline constexpr colour helmet_white = hex(0xf7f7f2);
inline constexpr colour helmet_shade = hex(0xc9cbd6);
inline constexpr colour visor_glass = hex(0x24407a);

inline constexpr colour sun_yellow = hex(0xffd23a);
inline constexpr colour sun_orange = hex(0xff8a1f);
inline constexpr colour leaf_green = hex(0x4caf3c);
inline constexpr colour leaf_green_dark = hex(0x2e7d32);

}
