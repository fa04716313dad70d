// framework/font.cpp — reading ".abc" bitmap fonts into a glyph atlas, and drawing glyph runs.
#include "framework/font.h"

#include "framework/gl.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "io/byte_order.h"

#include <algorithm>
#include <cstring>

namespace ovk {

namespace {

// The whole font held in memory, read with a cursor that refuses to pass the end, so a short
// or damaged file is noticed at the first read that would go past it.
struct byte_reader
{
    const unsigned char* at;
    size_t left;

    bool skip(size_t n)
    {
        if (n > left)
            return false;
        at += n;
        left -= n;
        return true;
    }
    bool u8(unsigned& v)
    {
        if (left < 1)
            return false;
        v = at[0];
        return skip(1);
    }
    bool u16(unsigned& v)
    {
        if (left < 2)
            return false;
        v = get_u16(at);
        return skip(2);
    }
};

// Bytes of a record with no pixel and no run data: 7 + code + rise + 1 + w + h + 7 + L.
const size_t min_glyph_record = 24;

// Decodes one glyph's run data into the alpha bytes of its RGBA mask. Rows run from the bottom
// of the glyph up; a run is cut at its row's end and runs beyond the top row are dropped.
void apply_runs(byte_reader runs, unsigned run_count, int w, int h, unsigned char* mask)
{
    int row = 0, column = 0;
    for (unsigned i = 0; i < run_count; ++i)
    {
        unsigned kind = 0, count = 0;
        runs.u8(kind);
        runs.u8(count);
        if (w == 0 || row >= h)
            continue;
        const int n = std::min(int(count), w - column);
        const unsigned char alpha = kind == 'N' ? 0 : 255;
        unsigned char* pixel = mask + (size_t(h - 1 - row) * size_t(w) + size_t(column)) * 4;
        for (int k = 0; k < n; ++k)
            pixel[size_t(k) * 4 + 3] = alpha;
        column += n;
        if (column == w)
        {
            ++row;
            column = 0;
        }
    }
}

}

void font::rebuild()
{
    if (atlas)
        atlas->rebuild();
}

font* parse_font(FILE* stream, long size)
{
    std::vector<unsigned char> bytes;
    if (!read_stream_bytes(stream, size, bytes))
        return nullptr;
    byte_reader in{ bytes.data(), bytes.size() };

    unsigned count = 0;
    if (!in.skip(4) || !in.u16(count) || count > in.left / min_glyph_record)
        return nullptr;

    auto f = std::make_unique<font>();
    f->glyphs.resize(count);
    f->glyph_count = int32_t(count);
    std::vector<std::vector<unsigned char>> masks(count);

    int pen_x = 0, shelf_top = 0, shelf_height = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        glyph& g = f->glyphs[i];
        unsigned code = 0, rise = 0, w = 0, h = 0, run_bytes = 0;
        if (!in.skip(7) || !in.u8(code) || !in.u16(rise) || !in.skip(1) || !in.u16(w) ||
            !in.u16(h))
            return nullptr;
        // A glyph wider than the atlas has no place in it; the skipped pixel bytes bound w·h by
        // the file's own size, so the mask below stays within a few times the file.
        if (w > unsigned(font_atlas_width) || h > unsigned(max_png_side) ||
            !in.skip(size_t(w) * h + 7) || !in.u16(run_bytes) || run_bytes > in.left)
            return nullptr;
        g.code = (signed char)code;
        if (g.code > 31)
            f->table[g.code - font_first_code] = &g;
        g.width = int32_t(w);
        g.height = int32_t(h);
        g.y_offset = -(int32_t(h) + int32_t(rise));

        masks[i].assign(size_t(w) * h * 4, 255);
        apply_runs(byte_reader{ in.at, run_bytes }, run_bytes / 2, int(w), int(h),
                   masks[i].data());
        // An odd length's last byte belongs to this record: the next one starts after all L.
        in.skip(run_bytes);

        if (pen_x + int(w) > font_atlas_width)
        {
            shelf_top += shelf_height;
            shelf_height = 0;
            pen_x = 0;
        }
        g.atlas_x = pen_x;
        g.atlas_y = shelf_top;
        shelf_height = std::max(shelf_height, int(h));
        pen_x += int(w);
        if (shelf_top + shelf_height > max_png_side)
            return nullptr;
    }

    const int atlas_height = shelf_top + shelf_height;
    auto atlas = std::make_unique<texture>();
    atlas->width = font_atlas_width;
    atlas->height = atlas_height;
    atlas->format = texture_format_rgba;
    const size_t atlas_row = size_t(font_atlas_width) * 4;
    atlas->pixels.reset(new unsigned char[atlas_row * size_t(atlas_height)]());

    const double inverse_width = 1.0 / font_atlas_width;
    // An atlas of no height (no glyph has any) is never sampled; avoid 0 · infinity.
    const double inverse_height = atlas_height > 0 ? 1.0 / atlas_height : 0.0;
    for (unsigned i = 0; i < count; ++i)
    {
        glyph& g = f->glyphs[i];
        const size_t mask_row = size_t(g.width) * 4;
        for (int j = 0; mask_row > 0 && j < g.height; ++j)
            std::memcpy(&atlas->pixels[size_t(g.atlas_y + j) * atlas_row + size_t(g.atlas_x) * 4],
                        &masks[i][size_t(j) * mask_row], mask_row);
        g.s0 = g.atlas_x * inverse_width;
        g.t0 = g.atlas_y * inverse_height;
        g.s1 = g.s0 + inverse_width * g.width;
        g.t1 = g.t0 + inverse_height * g.height;
    }
    f->atlas = std::move(atlas);
    return f.release();
}

font* read_font(FILE* stream, long size, const char* /*name*/)
{
    font* f = parse_font(stream, size);
    if (f)
        upload(f->atlas.get());
    return f;
}

void draw_glyph_run(const font& f, const char* text, vec2f origin)
{
    glBindTexture(GL_TEXTURE_2D, f.atlas ? f.atlas->gl_name : 0);
    glBegin(GL_QUADS);
    float pen_x = 0.0f, pen_y = 0.0f;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        const signed char b = (signed char)*p;
        if (b > 31)
        {
            const glyph* g = f.table[b - font_first_code];
            if (!g)
                continue;
            const float left = origin.x + pen_x;
            const float top = origin.y + pen_y + g->y_offset;
            glTexCoord2d(g->s0, g->t0);
            glVertex2f(left, top);
            glTexCoord2d(g->s1, g->t0);
            glVertex2f(left + g->width, top);
            glTexCoord2d(g->s1, g->t1);
            glVertex2f(left + g->width, top + g->height);
            glTexCoord2d(g->s0, g->t1);
            glVertex2f(left, top + g->height);
            pen_x += g->width + f.spacing;
        }
        else if (b == '\n')
        {
            pen_y += f.line_height;
            pen_x = 0.0f;
        }
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool has_glyph(const font& f, char c)
{
    const signed char b = (signed char)c;
    return b >= font_first_code && f.table[b - font_first_code] != nullptr;
}

int32_t text_advance(const font& f, const char* text)
{
    int32_t advance = 0;
    for (const char* p = text ? text : ""; *p; ++p)
        if (has_glyph(f, *p))
            advance += f.table[(signed char)*p - font_first_code]->width + f.spacing;
    return advance;
}

}
