// tools/art/menu_art.h — the menu's pictures: the background tile, the title logo (drawn scaled by
// 1.6 x 1.5 so that its 500 x 400 pixels fill the 800 x 600 window) and the helmet cursor sheet.
#pragma once

#include "tools/art/canvas.h"

namespace art {

// menubg.png, 64 x 64: dark blue diamonds, quiet enough for yellow text on top.
canvas menu_background_canvas();

// radirav.png, 500 x 400: the title over a sunset with hills and a bike in the air.
canvas logo_canvas();

// helmet.png: 32 cells of 40 x 40, the rider's helmet with its goggle glass shimmering through the
// colours of a sunset once per cycle (the menu steps a cell every hundredth of a second).
canvas helmet_sheet();

}
