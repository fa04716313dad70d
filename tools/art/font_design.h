// tools/art/font_design.h — the game's bitmap font as drawn: a proportional design of its own for
// the printable ASCII codes 32 to 126.
//
// Every glyph is one cell 9 pixels high: 7 rows for capitals and digits, the 2 rows below for
// descenders.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

const int glyph_rows = 9;

struct glyph_design
{
    char code;
    // Top row first, '#' drawn; 7 rows (the descender rows then stay empty) or 9.
    std::vector<const char*> rows;
};

// In code order, one for each of the 95 codes.
const std::vector<glyph_design>& glyph_designs();

// One glyph as the file stores it: opaque pixels 1, top row first.
struct bitmap_glyph
{
    char code;
    int width, height;
    std::vector<uint8_t> pixels;
};

// The designs as bitmaps, each glyph_rows high.
std::vector<bitmap_glyph> font_glyphs();

}
