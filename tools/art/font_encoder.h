// tools/art/font_encoder.h — the ".abc" font file the game reads, written from the font's
// bitmaps. The file's rise is unsigned, so nothing can reach below the baseline: each glyph is
// stored whole with rise 0, and the text's baseline sits 2 pixels above the pen.
#pragma once

#include "tools/art/font_design.h"

#include <cstdint>
#include <vector>

namespace art {

// The ".abc" file: a 4-byte tag, the glyph count, then per glyph the fields the reader takes
// (code, rise, width, height, run data) with the bytes it skips filled in plainly: zeros, and the
// pixels themselves as 0/1 bytes. Runs go bottom row first, left to right, 'N' transparent and
// 'Y' opaque, never across a row end.
std::vector<uint8_t> encode_font(const std::vector<bitmap_glyph>& glyphs);

}
