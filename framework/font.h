// framework/font.h — the bitmap font: glyph masks read from an ".abc" file, packed into one
// RGBA atlas 512 pixels wide, and drawn as a batch of textured quads.
//
// File (little-endian, no alignment): 4 bytes skipped, glyph count N (16-bit), N records. A record:
// 7 bytes skipped, code (signed byte), rise (16-bit), 1 byte skipped, width w, height h (16-bit
// each), w·h bytes and 7 more skipped, run data length L (16-bit), then L bytes: L / 2 runs of
// (kind, count) covering the glyph row by row from its bottom row, left to right. Kind 'N' makes
// pixels transparent, any other kind opaque; pixels no run reaches stay opaque.
#pragma once

#include "framework/framework_only.h"

#include "framework/draw.h"
#include "framework/resource.h"
#include "framework/texture.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace ovk {

const int font_atlas_width = 512;
const int font_first_code = 32;           // table entry c - 32 holds character code c
const int font_table_size = 224;

struct glyph
{
    signed char code = 0;
    int32_t atlas_x = 0, atlas_y = 0;     // top-left pixel of its rectangle in the atlas
    int32_t width = 0, height = 0;        // pixels
    double s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    int32_t y_offset = 0;                 // top edge relative to the pen: -(height + rise)
};

class font : public resource
{
public:
    // Uploads the atlas again: without it, text drawn after the window (and its GL context) was
    // re-created would sample a texture name the new context does not have.
    void rebuild() override;

    std::vector<glyph> glyphs;            // file order
    int32_t glyph_count = 0;
    const glyph* table[font_table_size] = {};  // null where the file has no glyph for the code
    std::unique_ptr<texture> atlas;
    int32_t spacing = 0;                  // extra advance after every glyph, pixels
    int32_t line_height = 0;              // pen advance for a newline, pixels
};

// Parses the stream from its position, reading at most `size` bytes (to the end of the stream
// when size is negative), into a font whose atlas holds its pixels but is not uploaded: needs no
// GL. Null for a file that is truncated or damaged: a count or glyph the data cannot hold, a glyph
// wider than the atlas, an atlas taller than max_png_side. Run data that crosses a row end is cut
// there; runs past the last row are dropped. A later glyph with the same code replaces an earlier
// one in `table`.
font* parse_font(FILE* stream, long size);

// The font loader: parse_font, then the atlas uploaded (needs a current GL context).
font* read_font(FILE* stream, long size, const char* name);

// Draws the NUL-terminated byte string with its first baseline at `origin`, lines going down, in
// the current colour, as one GL_QUADS batch. Codes 32..127 draw their glyph and advance the pen by
// width + spacing (a code without a glyph does neither); '\n' returns the pen to origin.x and
// moves it down by line_height; every other byte, and each byte above 127, is ignored.
void draw_glyph_run(const font& f, const char* text, vec2f origin);
inline void draw_glyph_run(const font& f, const char* text, float x, float y)
{
    draw_glyph_run(f, text, vec2f{ x, y });
}

// True when draw_glyph_run draws something for the byte `c`: a code 32..127 the file has a glyph for.
bool has_glyph(const font& f, char c);

// How far draw_glyph_run moves the pen along one line of `text`, in pixels: width + spacing per
// glyph drawn. A newline is not expected and counts nothing.
int32_t text_advance(const font& f, const char* text);

}
