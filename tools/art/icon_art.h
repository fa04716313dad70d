// tools/art/icon_art.h — the application icon: the rider's helmet over a wheel rim on a rounded tile
// in the menu's colours. Drawn afresh at each size, so a small icon is as sharp as a large one.
#pragma once

#include "tools/art/canvas.h"

namespace art {

// The sizes installed under share/icons/hicolor/<size>x<size>/apps/.
inline constexpr int icon_sizes[] = { 48, 64, 128, 256 };

// One icon of size x size pixels, with a transparent margin outside the tile.
canvas icon_canvas(int size);

}
