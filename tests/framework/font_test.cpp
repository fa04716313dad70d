// tests/framework/font_test.cpp — the ".abc" font parser (masks, table, atlas packing, damaged
// files) and glyph runs drawn into a real GL framebuffer.
#include "framework/draw.h"
#include "framework/font.h"
#include "io/byte_order.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

struct glyph_record
{
    int code;
    unsigned rise, width, height;
    bytes runs;                           // L is its size
};

// A font file as the format lays it out; skipped fields hold junk so that a parser reading them
// by mistake goes wrong.
bytes font_file(const std::vector<glyph_record>& glyphs, unsigned count_override = ~0u)
{
    bytes out = { 0xde, 0xad, 0xbe, 0xef };
    put_u16(out, count_override != ~0u ? count_override : unsigned(glyphs.size()));
    for (const glyph_record& g : glyphs)
    {
        out.insert(out.end(), 7, 0x4e);
        out.push_back((unsigned char)(signed char)g.code);
        put_u16(out, g.rise);
        out.push_back(0x4e);
        put_u16(out, g.width);
        put_u16(out, g.height);
        out.insert(out.end(), size_t(g.width) * g.height + 7, 0x4e);
        put_u16(out, unsigned(g.runs.size()));
        out.insert(out.end(), g.runs.begin(), g.runs.end());
    }
    return out;
}

std::unique_ptr<ovk::font> read_bytes(const bytes& file)
{
    temp_dir dir;
    const std::string path = dir.file("font.abc");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!file.empty())
        std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    test_gl_window(64, 64);
    FILE* in = std::fopen(path.c_str(), "rb");
    std::unique_ptr<ovk::font> f(ovk::read_font(in, long(file.size()), "font.abc"));
    std::fclose(in);
    return f;
}

// Alpha of glyph pixel (x, y), y from the glyph's top, in the atlas.
unsigned char alpha_at(const ovk::font& f, const ovk::glyph& g, int x, int y)
{
    const size_t row = size_t(ovk::font_atlas_width) * 4;
    return f.atlas->pixels[size_t(g.atlas_y + y) * row + size_t(g.atlas_x + x) * 4 + 3];
}

std::vector<std::string> alpha_rows(const ovk::font& f, const ovk::glyph& g)
{
    std::vector<std::string> rows;
    for (int y = 0; y < g.height; ++y)
    {
        std::string row;
        for (int x = 0; x < g.width; ++x)
            row += alpha_at(f, g, x, y) == 255 ? '#' : alpha_at(f, g, x, y) == 0 ? '.' : '?';
        rows.push_back(row);
    }
    return rows;
}

}

TEST(FontReader, RunsFillTheMaskFromTheBottomRowUp)
{
    struct mask_case
    {
        const char* what;
        unsigned width, height;
        bytes runs;
        std::vector<std::string> rows;   // top row first
    };
    const mask_case cases[] = {
        { "no run data is fully opaque", 3, 2, {}, { "###", "###" } },
        { "a single byte is no run", 3, 2, { 'N' }, { "###", "###" } },
        { "bottom row first", 3, 2, { 'N', 1, 'X', 2, 'N', 3 }, { "...", ".##" } },
        { "unreached pixels stay opaque", 3, 3, { 'N', 2 }, { "###", "###", "..#" } },
        { "a run crossing the row end is cut there", 3, 2, { 'X', 1, 'N', 5, 'N', 1 },
          { ".##", "#.." } },
        { "runs past the top row are dropped", 2, 1, { 'N', 2, 'N', 200, 'N', 9 }, { ".." } },
        { "count 0 does nothing", 2, 1, { 'N', 0, 'X', 1, 'N', 1 }, { "#." } },
        { "an empty glyph takes runs harmlessly", 0, 3, { 'N', 4, 'X', 4 }, { "", "", "" } },
    };
    for (const mask_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto f = read_bytes(font_file({ { 'A', 0, c.width, c.height, c.runs } }));
        ASSERT_NE(f, nullptr);
        const ovk::glyph& g = f->glyphs[0];
        EXPECT_EQ(alpha_rows(*f, g), c.rows);
        // Every glyph pixel is white whatever its alpha.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(f->atlas->pixels[(size_t(y) * 512 + x) * 4 + channel], 255);
    }
}

TEST(FontReader, GlyphFieldsAndTheCharacterTable)
{
    const auto f = read_bytes(font_file({
        { 'A', 3, 4, 6, {} },
        { 31, 0, 1, 1, {} },              // a control code: read, not in the table
        { -56, 0, 1, 1, {} },             // code 200 as a signed byte: never in the table
        { 'B', 0, 2, 2, {} },
        { 'A', 1, 5, 7, {} },             // replaces the first 'A'
        { 127, 0, 1, 1, {} },
        // An odd L: its last byte still belongs to this record, so the next one reads right.
        { ' ', 0, 1, 1, { 'N', 1, 'N' } },
        { 'C', 0, 1, 1, {} },
    }));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyph_count, 8);
    EXPECT_EQ(f->spacing, 0);
    EXPECT_EQ(f->line_height, 0);

    const ovk::glyph& first_a = f->glyphs[0];
    EXPECT_EQ(first_a.code, 'A');
    EXPECT_EQ(first_a.width, 4);
    EXPECT_EQ(first_a.height, 6);
    EXPECT_EQ(first_a.y_offset, -9);
    EXPECT_EQ(f->glyphs[2].code, -56);

    EXPECT_EQ(f->table['A' - 32], &f->glyphs[4]);
    EXPECT_EQ(f->table['B' - 32], &f->glyphs[3]);
    EXPECT_EQ(f->table[127 - 32], &f->glyphs[5]);
    EXPECT_EQ(f->table[' ' - 32], &f->glyphs[6]);
    EXPECT_EQ(f->table['C' - 32], &f->glyphs[7]);
    EXPECT_EQ(f->glyphs[7].code, 'C');
    int filled = 0;
    for (const ovk::glyph* g : f->table)
        filled += g != nullptr;
    EXPECT_EQ(filled, 5);
}

TEST(FontReader, ShelvesPackTheAtlasAndTexCoordsFollowTheWrittenProducts)
{
    // Six 100-pixel glyphs: five fill 500 pixels of the first shelf, the sixth opens a second.
    const unsigned heights[] = { 5, 7, 4, 7, 1, 3 };
    std::vector<glyph_record> records;
    for (int i = 0; i < 6; ++i)
        records.push_back({ 'a' + i, 0, 100, heights[i], {} });
    const auto f = read_bytes(font_file(records));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->atlas->width, 512);
    EXPECT_EQ(f->atlas->height, 7 + 3);
    EXPECT_NE(f->atlas->gl_name, 0u);
    EXPECT_NE(f->atlas->display_list, 0u);
    EXPECT_EQ(f->atlas->format, ovk::texture_format_rgba);

    const double inverse_width = 1.0 / 512;
    const double inverse_height = 1.0 / 10;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const ovk::glyph& g = f->glyphs[size_t(i)];
        EXPECT_EQ(g.atlas_x, i < 5 ? 100 * i : 0);
        EXPECT_EQ(g.atlas_y, i < 5 ? 0 : 7);
        const double s0 = g.atlas_x * inverse_width;
        const double t0 = g.atlas_y * inverse_height;
        EXPECT_EQ(g.s0, s0);
        EXPECT_EQ(g.t0, t0);
        EXPECT_EQ(g.s1, s0 + inverse_width * 100);
        EXPECT_EQ(g.t1, t0 + inverse_height * g.height);
    }
    // 7 · (1/10) and 7 / 10 differ in the last bit: the product is the written form.
    EXPECT_NE(f->glyphs[5].t0, 7.0 / 10);
}

TEST(FontReader, FullWidthGlyphFitsAndWiderIsRefused)
{
    const auto f = read_bytes(font_file({ { 'a', 0, 512, 2, {} }, { 'b', 0, 1, 3, {} } }));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphs[0].atlas_x, 0);
    EXPECT_EQ(f->glyphs[0].atlas_y, 0);
    EXPECT_EQ(f->glyphs[1].atlas_x, 0);
    EXPECT_EQ(f->glyphs[1].atlas_y, 2);
    EXPECT_EQ(f->atlas->height, 5);
    EXPECT_EQ(f->glyphs[0].s1, 1.0);

    EXPECT_EQ(read_bytes(font_file({ { 'a', 0, 513, 1, {} } })), nullptr);
}

TEST(FontReader, TruncatedAndDamagedFilesAreRefused)
{
    const bytes good = font_file({ { 'A', 2, 3, 2, { 'N', 1, 'X', 2 } }, { 'B', 0, 2, 2, {} } });
    ASSERT_NE(read_bytes(good), nullptr);
    // Every field is needed: no prefix of a good file makes a font.
    for (size_t length = 0; length < good.size(); ++length)
    {
        SCOPED_TRACE(length);
        EXPECT_EQ(read_bytes(bytes(good.begin(), good.begin() + long(length))), nullptr);
    }

    struct damaged_case { const char* what; bytes file; };
    const damaged_case cases[] = {
        { "a count the data cannot hold", font_file({ { 'A', 0, 1, 1, {} } }, 65535) },
        { "a count one too many", font_file({ { 'A', 0, 1, 1, {} } }, 2) },
        { "an absurd height with no width", font_file({ { 'A', 0, 0, 65535, {} } }) },
    };
    for (const damaged_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_bytes(c.file), nullptr);
    }

    // A size whose pixel bytes the file does not have: 500 by 1000 claimed by a 1 by 1 record.
    bytes big = font_file({ { 'A', 0, 1, 1, {} } });
    big[17] = 0xf4, big[18] = 0x01, big[19] = 0xe8, big[20] = 0x03;
    EXPECT_EQ(read_bytes(big), nullptr);

    // Run data longer than the file: L claims more bytes than remain.
    bytes long_runs = font_file({ { 'A', 0, 1, 1, { 'N', 1 } } });
    long_runs[long_runs.size() - 4] = 0xff;
    EXPECT_EQ(read_bytes(long_runs), nullptr);
}

TEST(FontReader, AFontWithoutGlyphsIsEmptyNotBroken)
{
    const auto f = read_bytes(font_file({}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyph_count, 0);
    EXPECT_EQ(f->atlas->height, 0);
}

TEST(FontReader, ParsingLeavesTheAtlasForTheLoaderToUpload)
{
    const bytes file = font_file({ { 'A', 0, 3, 2, { 'N', 1 } }, { 'B', 1, 2, 2, {} } });
    FILE* in = fmemopen(const_cast<unsigned char*>(file.data()), file.size(), "rb");
    ASSERT_NE(in, nullptr);
    std::unique_ptr<ovk::font> parsed(ovk::parse_font(in, -1));
    std::fclose(in);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->atlas->gl_name, 0u);
    EXPECT_EQ(parsed->atlas->display_list, 0u);

    const auto loaded = read_bytes(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->atlas->gl_name, 0u);
    ASSERT_EQ(parsed->atlas->height, loaded->atlas->height);
    const size_t size = size_t(ovk::font_atlas_width) * size_t(loaded->atlas->height) * 4;
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(parsed->atlas->pixels[i], loaded->atlas->pixels[i]) << "byte " << i;
}

namespace {

// A font whose 'A' and 'B' are solid 5 by 7 blocks sitting 2 pixels above the baseline, and
// whose 'C' is a 2 by 1 glyph with its left pixel transparent.
std::unique_ptr<ovk::font> block_font()
{
    auto f = read_bytes(font_file({ { 'A', 2, 5, 7, {} }, { 'B', 2, 5, 7, {} },
                                    { 'C', 0, 2, 1, { 'N', 1 } } }));
    if (f)
    {
        f->spacing = 1;
        f->line_height = 12;
    }
    return f;
}

// Draws `text` in red at (10, 30) on a black 64 by 64 window and returns one character per
// pixel, '#' where red arrived, for the rows top..bottom and columns left..right.
std::vector<std::string> draw_text(const ovk::font& f, const char* text, int top, int bottom,
                                   int left, int right)
{
    test_gl_window(64, 64);
    ovk::set_viewport(64, 64);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 0, 0, 1);
    ovk::draw_glyph_run(f, text, ovk::vec2f{ 10, 30 });
    glColor4f(1, 1, 1, 1);
    const std::vector<unsigned char> window = read_pixels(64, 64);
    std::vector<std::string> rows;
    for (int y = top; y <= bottom; ++y)
    {
        std::string row;
        for (int x = left; x <= right; ++x)
        {
            const unsigned char* p = &window[(size_t(y) * 64 + size_t(x)) * 4];
            row += p[0] == 255 && p[1] == 0 && p[2] == 0 ? '#' : p[0] == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

}

TEST(GlyphRun, PenAdvancesByWidthAndSpacingAndSkipsWhatItCannotDraw)
{
    const auto f = block_font();
    ASSERT_NE(f, nullptr);
    // Baseline y = 30, bottom edge 2 above it: rows 21..27; A at x 10..14, B at 16..20.
    const std::vector<std::string> ab = {
        ".............",
        "#####.#####..",
        "#####.#####..",
        "#####.#####..",
        "#####.#####..",
        "#####.#####..",
        "#####.#####..",
        "#####.#####..",
        ".............",
    };
    // '?' has no glyph (no draw, no advance); 200, a tab and other control bytes are ignored.
    for (const char* text : { "AB", "A?B", "A\xc8" "B", "\tA\x01" "B" })
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(draw_text(*f, text, 20, 28, 10, 22), ab);
    }
}

TEST(GlyphRun, NewlineReturnsThePenAndMovesItDownOneLine)
{
    const auto f = block_font();
    ASSERT_NE(f, nullptr);
    // B's pen is (0, 12) from the origin: rows 33..39, x 10..14.
    const std::vector<std::string> rows = draw_text(*f, "A\nB", 20, 41, 9, 16);
    const std::vector<std::string> expected = {
        "........", "." "#####" "..", ".#####..", ".#####..", ".#####..", ".#####..", ".#####..",
        ".#####..", "........", "........", "........", "........", "........", ".#####..",
        ".#####..", ".#####..", ".#####..", ".#####..", ".#####..", ".#####..", "........",
        "........",
    };
    EXPECT_EQ(rows, expected);
}

TEST(GlyphRun, TransparentMaskPixelsLeaveTheBackground)
{
    const auto f = block_font();
    ASSERT_NE(f, nullptr);
    // C is 1 row high with its bottom on the baseline: row 29, x 10 clear, x 11 red.
    EXPECT_EQ(draw_text(*f, "C", 28, 30, 9, 13),
              (std::vector<std::string>{ ".....", "..#..", "....." }));
}

TEST(GlyphRun, TextStillDrawsAfterTheFontIsRebuilt)
{
    const auto f = block_font();
    ASSERT_NE(f, nullptr);
    const std::vector<std::string> before = draw_text(*f, "AC", 20, 30, 9, 20);
    const unsigned old_name = f->atlas->gl_name;
    f->rebuild();
    EXPECT_NE(f->atlas->gl_name, old_name);
    glDeleteTextures(1, &old_name);
    EXPECT_EQ(draw_text(*f, "AC", 20, 30, 9, 20), before);
}
