// tools/art/font_encoder.cpp — glyph records and their run-length rows.
#include "tools/art/font_encoder.h"

#include "io/byte_order.h"

#include <cstddef>

namespace art {

std::vector<uint8_t> encode_font(const std::vector<bitmap_glyph>& glyphs)
{
    // A 4-byte tag, then the glyph count as a u16.
    std::vector<uint8_t> out = { 'a', 'b', 'c', 1 };
    auto u16 = [&out](unsigned v) { put_u16(out, uint16_t(v)); };
    auto zeros = [&out](int n) { out.insert(out.end(), size_t(n), 0); };
    u16(unsigned(glyphs.size()));
    for (const bitmap_glyph& g : glyphs)
    {
        // Skipped bytes come before the code, after the rise and after the pixels. They are
        // written as zeros so the reader's offsets line up.
        zeros(7);
        out.push_back(uint8_t(g.code));
        u16(0);  // rise
        zeros(1);
        u16(unsigned(g.width));
        u16(unsigned(g.height));
        out.insert(out.end(), g.pixels.begin(), g.pixels.end());
        zeros(7);
        std::vector<uint8_t> runs;
        // Runs restart at each row and are capped at 255 so a count fits one byte. For example,
        // the row 0 0 1 1 1 becomes 'N' 2 'Y' 3.
        for (int r = g.height - 1; r >= 0; --r)
        {
            int x = 0;
            while (x < g.width)
            {
                uint8_t v = g.pixels[size_t(r) * g.width + x];
                int n = 1;
                while (x + n < g.width && n < 255 && g.pixels[size_t(r) * g.width + x + n] == v) ++n;
                runs.push_back(v ? 'Y' : 'N');
                runs.push_back(uint8_t(n));
                x += n;
            }
        }
        // Two bytes per run, and this length comes ahead of the run data.
        u16(unsigned(runs.size()));
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

}
