// tools/art/picture.h — a finished canvas as the bytes a PNG file holds (make_assets writes them
// with the framework's PNG writer).
#pragma once

#include "tools/art/canvas.h"

#include <cstdint>
#include <vector>

namespace art {

// Straight-alpha 8-bit rows, top row first: 4 bytes a pixel, or 3 without alpha.
struct picture
{
    int width = 0, height = 0;
    bool with_alpha = true;
    std::vector<uint8_t> bytes;
};

// Without alpha the canvas is taken as composited over black.
picture finish(const canvas& c, bool with_alpha);

}
