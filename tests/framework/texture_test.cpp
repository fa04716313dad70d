// tests/framework/texture_test.cpp — PNG decoding in every colour form, extension matching,
// upload and the display list read back from GL, and refusal of damaged files.
#include "framework/draw.h"
#include "framework/png_image.h"
#include "framework/texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The forms write_png does not make: any colour type and depth, a palette, a tRNS chunk,
// interlacing. `rows` are already in libpng's packed layout for that form.
struct png_form
{
    // Defaults to RGB with 8-bit channels; make_form overrides both.
    int colour_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    std::vector<png_color> palette;
    bytes palette_alpha;                 // tRNS for palette images
    bool colour_key = false;             // tRNS for grey/RGB images: key_colour is transparent
    // Read only when colour_key is set; any component the test leaves alone stays zero.
    png_color_16 key_colour = {};
    int interlace = PNG_INTERLACE_NONE;
};

// Sets only colour type, depth, palette and palette alpha; a colour key or interlacing is set on
// the returned form afterwards.
png_form make_form(int colour_type, int bit_depth, std::vector<png_color> palette = {},
                   bytes palette_alpha = {})
{
    png_form form;
    form.colour_type = colour_type;
    form.bit_depth = bit_depth;
    form.palette = std::move(palette);
    form.palette_alpha = std::move(palette_alpha);
    return form;
}

// Writes rows exactly as given, so each row must already hold width pixels packed for the bit
// depth and colour type; returns false if the file cannot be opened or libpng raises an error.
bool write_form(const std::string& path, int width, int height, const png_form& form,
                std::vector<bytes>& rows)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // No error handlers are passed, so libpng reports errors by a longjmp to the buffer set below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // png_write_image takes non-const row pointers, which is why rows is taken by non-const
    // reference.
    std::vector<png_bytep> row_pointers;
    for (bytes& row : rows)
        row_pointers.push_back(row.data());
    // Written after setjmp: volatile, so that its value is still defined after a longjmp.
    volatile bool ok = false;
    // setjmp returns 0 on the first pass; a libpng error jumps back here with a non-zero value,
    // skipping the rest and leaving ok false.
    if (!setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), form.bit_depth,
                     form.colour_type, form.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!form.palette.empty())
            png_set_PLTE(png, info, form.palette.data(), int(form.palette.size()));
        if (!form.palette_alpha.empty())
            png_set_tRNS(png, info, form.palette_alpha.data(), int(form.palette_alpha.size()),
                         nullptr);
        if (form.colour_key)
            png_set_tRNS(png, info, nullptr, 0, &form.key_colour);
        png_write_info(png, info);
        png_write_image(png, row_pointers.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    // Reached on both paths, so the structures and the file are released after an error too.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// Calls decode_png directly, with no extension check and no GL upload, so it needs no window.
std::unique_ptr<ovk::texture> decode_file(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<ovk::texture> t(ovk::decode_png(file));
    std::fclose(file);
    return t;
}

// Goes through load_image, which picks the decoder by name and uploads, so a GL context must
// exist; the path and the name are separate, so a file without an extension can be loaded under
// any name.
std::unique_ptr<ovk::texture> load_file(const std::string& path, const std::string& name)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<ovk::texture> t(ovk::load_image(file, 0, name.c_str()));
    std::fclose(file);
    return t;
}

bytes pixels_of(const ovk::texture& t)
{
    // Any format other than RGB counts as four bytes a pixel, matching the two formats the decoder
    // produces.
    const size_t channels = t.format == ovk::texture_format_rgb ? 3 : 4;
    // Copies width*height*channels bytes, for example 3*2*3 = 18 for rgb_3x2.
    return bytes(t.pixels.get(), t.pixels.get() + size_t(t.width) * t.height * channels);
}

// A 64 by 64 window with the pixel projection, texturing on and blending off, cleared to black.
void begin_drawing()
{
    test_gl_window(64, 64);
    ovk::set_viewport(64, 64);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The RGB of window pixel (x, y) of a 64-wide read-back.
bytes window_rgb(const bytes& window, int x, int y)
{
    // Four bytes a pixel in a 64-wide read-back: pixel (2, 1) starts at (1*64+2)*4 = 264.
    const unsigned char* p = &window[(size_t(y) * 64 + size_t(x)) * 4];
    return bytes(p, p + 3);
}

// Draws the texture's display list at the origin and checks every texel landed on its window
// pixel, top row at the top, and that nothing was drawn just outside.
void expect_drawn_upright(const ovk::texture& t)
{
    begin_drawing();
    // The display list alone draws the texture; no bind or vertex call is made here.
    glCallList(t.display_list);
    const bytes window = read_pixels(64, 64);
    const size_t channels = t.format == ovk::texture_format_rgb ? 3 : 4;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
        {
            // Texel rows are taken from row 0 of the pixels onward, and each must match the window
            // row of the same number.
            const unsigned char* texel = &t.pixels[(size_t(y) * t.width + x) * channels];
            EXPECT_EQ(window_rgb(window, x, y), bytes(texel, texel + 3)) << x << "," << y;
        }
    // One pixel past the right edge and one below the bottom must stay black, so the drawn quad is
    // exactly width by height pixels.
    EXPECT_EQ(window_rgb(window, t.width, 0), bytes(3, 0));
    EXPECT_EQ(window_rgb(window, 0, t.height), bytes(3, 0));
}

// Six distinct colours in a 3-by-2 image, so a swap, shear or flip changes at least one
// comparison.
const bytes rgb_3x2 = { 255, 0, 0,    0, 255, 0,    0, 0, 255,
                        255, 255, 0,  0, 255, 255,  255, 0, 255 };
// The alphas vary (255, 128, 0, 40 among them), so alpha must survive decoding; a texel of alpha 0
// still carries its colour.
const bytes rgba_3x2 = { 255, 0, 0, 255,    0, 255, 0, 128,   0, 0, 255, 0,
                         255, 255, 0, 255,  0, 255, 255, 255, 10, 20, 30, 40 };

}

TEST(Texture, SameExtensionFoldsOnlyAsciiLetters)
{
    struct extension_case { const char* a; const char* b; bool same; };
    const extension_case cases[] = {
        { "png", "png", true },   { "PNG", "png", true },  { "pNg", "PnG", true },
        { "jpg", "png", false },  { "pn", "png", false },  { "png", "pngx", false },
        { "", "", true },
        // 0x40 and 0x60 differ by the case bit but are not letters.
        { "@", "`", false },      { "[", "{", false },
    };
    for (const extension_case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(ovk::same_extension(c.a, c.b), c.same);
    }
}

TEST(Texture, LoadImageChoosesTheDecoderByTheLastThreeCharacters)
{
    test_gl_window(64, 64);
    temp_dir dir;
    const std::string path = dir.file("picture");
    // The file is named "picture" with no extension: the decoder follows the name passed to
    // load_image, not the file's own path.
    ASSERT_TRUE(ovk::write_png(path.c_str(), rgb_3x2.data(), 3, 2, false));

    // Upper, lower and mixed case, with and without a directory, all load without printing
    // anything.
    for (const char* name : { "res/SKY.PNG", "res/sky.png", "x.Png" })
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        const auto t = load_file(path, name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->gl_name, 0u);
        EXPECT_NE(t->display_list, 0u);
    }

    struct refused_case { const char* name; const char* message; };
    const refused_case refused[] = {
        { "res/sky.jpg", "[OVK] unsupported image extension: jpg\n" },
        { "res/%s%n.bmp", "[OVK] unsupported image extension: bmp\n" },
        { "pn", "[OVK] unsupported image extension: pn\n" },
    };
    for (const refused_case& c : refused)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        const auto t = load_file(path, c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(t, nullptr);
    }
}

TEST(Texture, RgbAndRgbaDecodeTightlyPackedAndDrawUpright)
{
    temp_dir dir;
    // pixels refers to the file-scope arrays, which outlive the loop.
    struct form_case { bool rgba; const bytes& pixels; unsigned format; size_t size; };
    const form_case cases[] = {
        // 9-byte rows: uploaded with GL's default 4-byte alignment the second row would shear.
        { false, rgb_3x2, ovk::texture_format_rgb, 18 },
        { true, rgba_3x2, ovk::texture_format_rgba, 24 },
    };
    for (const form_case& c : cases)
    {
        SCOPED_TRACE(c.rgba ? "RGBA" : "RGB");
        const std::string path = dir.file(c.rgba ? "rgba.png" : "rgb.png");
        ASSERT_TRUE(ovk::write_png(path.c_str(), c.pixels.data(), 3, 2, c.rgba));
        // A fresh window for each case, since load_file uploads and expect_drawn_upright draws
        // into it.
        test_gl_window(64, 64);
        // The path doubles as the name, so its .png ending selects the decoder.
        const auto t = load_file(path, path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 3);
        EXPECT_EQ(t->height, 2);
        EXPECT_EQ(t->format, c.format);
        EXPECT_EQ(pixels_of(*t), c.pixels);
        // Three by two pixels at 3 or 4 bytes each gives 18 and 24.
        EXPECT_EQ(c.pixels.size(), c.size);
        // A freshly loaded texture has its pivot at the origin and no frame size.
        EXPECT_EQ(t->pivot_x, 0);
        EXPECT_EQ(t->pivot_y, 0);
        EXPECT_EQ(t->frame_width, 0);
        EXPECT_EQ(t->frame_height, 0);
        expect_drawn_upright(*t);
    }
}

TEST(Texture, OtherPngFormsAreConvertedToEightBitRgbOrRgba)
{
    temp_dir dir;
    const std::vector<png_color> palette = { { 10, 20, 30 }, { 200, 100, 50 } };
    struct convert_case
    {
        const char* what;
        png_form form;
        std::vector<bytes> rows;          // 2 by 1 pixels
        unsigned format;
        bytes expected;
    };
    png_form rgb_key = make_form(PNG_COLOR_TYPE_RGB, 8);
    rgb_key.colour_key = true;
    // With key (1, 2, 3), the first pixel of the case below matches and gets alpha 0, while (4, 5,
    // 6) gets 255.
    rgb_key.key_colour.red = 1, rgb_key.key_colour.green = 2, rgb_key.key_colour.blue = 3;
    // In a 1-bit palette row, 0x40 is bits 0 then 1, so indexes 0 and 1; a one-entry tRNS gives
    // index 0 alpha 128 and index 1 the default 255; 1-bit grey 0x80 is white then black; 16-bit
    // channels keep their high byte, so 0x1234 becomes 0x12.
    const convert_case cases[] = {
        { "palette", make_form(PNG_COLOR_TYPE_PALETTE, 8, palette), { { 0, 1 } },
          ovk::texture_format_rgb, { 10, 20, 30, 200, 100, 50 } },
        { "1-bit palette", make_form(PNG_COLOR_TYPE_PALETTE, 1, palette), { { 0x40 } },
          ovk::texture_format_rgb, { 10, 20, 30, 200, 100, 50 } },
        { "palette with tRNS", make_form(PNG_COLOR_TYPE_PALETTE, 8, palette, { 128 }), { { 0, 1 } },
          ovk::texture_format_rgba, { 10, 20, 30, 128, 200, 100, 50, 255 } },
        { "grey", make_form(PNG_COLOR_TYPE_GRAY, 8), { { 7, 250 } },
          ovk::texture_format_rgb, { 7, 7, 7, 250, 250, 250 } },
        { "1-bit grey", make_form(PNG_COLOR_TYPE_GRAY, 1), { { 0x80 } },
          ovk::texture_format_rgb, { 255, 255, 255, 0, 0, 0 } },
        { "grey with alpha", make_form(PNG_COLOR_TYPE_GRAY_ALPHA, 8), { { 7, 100, 250, 200 } },
          ovk::texture_format_rgba, { 7, 7, 7, 100, 250, 250, 250, 200 } },
        { "16-bit RGB", make_form(PNG_COLOR_TYPE_RGB, 16),
          { { 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0x00, 0x01, 0x80, 0x00 } },
          ovk::texture_format_rgb, { 0x12, 0x56, 0x9a, 0xff, 0x00, 0x80 } },
        { "RGB with a colour key", rgb_key, { { 1, 2, 3, 4, 5, 6 } },
          ovk::texture_format_rgba, { 1, 2, 3, 0, 4, 5, 6, 255 } },
    };
    for (const convert_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("form.png");
        // write_form needs mutable rows, so each case's rows are copied.
        std::vector<bytes> rows = c.rows;
        ASSERT_TRUE(write_form(path, 2, 1, c.form, rows));
        const auto t = decode_file(path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, c.format);
        EXPECT_EQ(pixels_of(*t), c.expected);
    }
}

TEST(Texture, InterlacedImagesArriveAsWholeRows)
{
    temp_dir dir;
    // Nine is not a multiple of eight, so the Adam7 passes cover partial blocks and the decoder
    // must put every pass back in place.
    const int size = 9;
    std::vector<bytes> rows(size);
    bytes expected;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size * 4; ++x)
        {
            // The value wraps modulo 256; neighbouring bytes differ by 11 and rows by 37, so a
            // misplaced pixel changes the comparison.
            rows[size_t(y)].push_back((unsigned char)(y * 37 + x * 11));
            expected.push_back((unsigned char)(y * 37 + x * 11));
        }
    png_form form = make_form(PNG_COLOR_TYPE_RGB_ALPHA, 8);
    form.interlace = PNG_INTERLACE_ADAM7;
    const std::string path = dir.file("adam7.png");
    ASSERT_TRUE(write_form(path, size, size, form, rows));
    const auto t = decode_file(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixels_of(*t), expected);
}

// Halves round down: 33 and 17 give 16 and 8, and the frame's 41 and 39 give 20 and 19.
TEST(Texture, PivotsUseIntegerHalves)
{
    ovk::texture t;
    t.width = 33;
    t.height = 17;
    t.centre_pivot();
    EXPECT_EQ(t.pivot_x, 16);
    EXPECT_EQ(t.pivot_y, 8);
    t.set_frame_size(41, 39);
    // The pivot now follows the frame size, not the 33 by 17 image.
    t.centre_pivot_on_frame();
    EXPECT_EQ(t.pivot_x, 20);
    EXPECT_EQ(t.pivot_y, 19);
}

TEST(Texture, DamagedFilesYieldNothing)
{
    test_gl_window(64, 64);
    temp_dir dir;
    // Noise compresses badly, so the pixel data spans most of the file.
    const int side = 64;
    // 64*64*3 = 12288 bytes of RGB.
    bytes noise(size_t(side) * side * 3);
    unsigned state = 12345;
    for (unsigned char& b : noise)
        b = (unsigned char)((state = state * 1103515245u + 12345u) >> 16);
    const std::string whole = dir.file("whole.png");
    ASSERT_TRUE(ovk::write_png(whole.c_str(), noise.data(), side, side, false));
    const auto file_size = std::filesystem::file_size(whole);

    // Cuts: empty, inside the 8-byte PNG signature, exactly the signature, the signature plus the
    // 25-byte IHDR chunk, half the file, and the file less its last 40 bytes, which lose IEND and
    // some data before it.
    for (size_t length : { size_t(0), size_t(5), size_t(8), size_t(33), size_t(file_size / 2),
                           size_t(file_size - 40) })
    {
        SCOPED_TRACE(length);
        const std::string cut = dir.file("cut.png");
        // Overwriting restores the whole file, so each length is cut from the full image.
        std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, length);
        EXPECT_EQ(decode_file(cut), nullptr);
        // load_image must refuse the same cut file and return no texture.
        EXPECT_EQ(load_file(cut, "cut.png"), nullptr);
    }

    const std::string text = dir.file("text.png");
    std::FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("not a picture at all", f);
    std::fclose(f);
    // Bytes that do not begin with the PNG signature are refused.
    EXPECT_EQ(decode_file(text), nullptr);
}

TEST(Texture, OversizedImagesAreRefusedBeforeAllocation)
{
    temp_dir dir;
    // 1-bit grey keeps the file tiny while the side exceeds the limit.
    const int wide = ovk::max_png_side + 1;
    // 1-bit grey packs eight pixels a byte, so a row needs (wide+7)/8 bytes, rounded up.
    std::vector<bytes> rows(1, bytes(size_t(wide + 7) / 8, 0));
    const std::string path = dir.file("wide.png");
    ASSERT_TRUE(write_form(path, wide, 1, make_form(PNG_COLOR_TYPE_GRAY, 1), rows));
    EXPECT_EQ(decode_file(path), nullptr);

    // Both sides allowed, but more pixels than a picture may have: 8192 x 2049, 4 KB of file.
    const int tall = int(ovk::max_png_pixels / ovk::max_png_side) + 1;
    // 8192 one-bit pixels fill 1024 bytes a row.
    std::vector<bytes> many_rows(size_t(tall), bytes(size_t(ovk::max_png_side) / 8, 0));
    ASSERT_TRUE(write_form(path, ovk::max_png_side, tall, make_form(PNG_COLOR_TYPE_GRAY, 1), many_rows));
    EXPECT_EQ(decode_file(path), nullptr);

    // The limit is inclusive: an image exactly max_png_side wide decodes.
    std::vector<bytes> edge_rows(1, bytes(size_t(ovk::max_png_side) / 8, 0xff));
    ASSERT_TRUE(write_form(path, ovk::max_png_side, 1, make_form(PNG_COLOR_TYPE_GRAY, 1), edge_rows));
    const auto edge = decode_file(path);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->width, ovk::max_png_side);
}

TEST(Texture, PixelsThatNeverDecodedNeverReachGl)
{
    test_gl_window(64, 64);
    // Both a null texture and a texture with a size but no pixels give null back.
    EXPECT_EQ(ovk::upload(nullptr), nullptr);
    ovk::texture empty;
    empty.width = 4;
    empty.height = 4;
    EXPECT_EQ(ovk::upload(&empty), nullptr);
    // The refused texture is left with neither a texture name nor a display list.
    EXPECT_EQ(empty.gl_name, 0u);
    EXPECT_EQ(empty.display_list, 0u);
}

TEST(Texture, RebuildMakesNewNamesThatDrawTheSameImage)
{
    temp_dir dir;
    const std::string path = dir.file("rgb.png");
    ASSERT_TRUE(ovk::write_png(path.c_str(), rgb_3x2.data(), 3, 2, false));
    test_gl_window(64, 64);
    const auto t = load_file(path, path);
    ASSERT_NE(t, nullptr);
    // Kept so the checks below can prove that rebuild hands out new names.
    const unsigned old_name = t->gl_name, old_list = t->display_list;

    t->rebuild();
    EXPECT_NE(t->gl_name, old_name);
    EXPECT_NE(t->display_list, old_list);
    // The decoded pixels stay in place, so the new objects draw the same image.
    EXPECT_EQ(pixels_of(*t), rgb_3x2);
    expect_drawn_upright(*t);
}

TEST(PngWriter, RefusesWhatItCannotWrite)
{
    temp_dir dir;
    const std::string path = dir.file("x.png");
    // Zero width, negative height and null pixels are each refused, and none of them creates the
    // file.
    EXPECT_FALSE(ovk::write_png(path.c_str(), rgb_3x2.data(), 0, 2, false));
    EXPECT_FALSE(ovk::write_png(path.c_str(), rgb_3x2.data(), 3, -1, false));
    EXPECT_FALSE(ovk::write_png(path.c_str(), nullptr, 3, 2, false));
    EXPECT_FALSE(std::filesystem::exists(path));
    // A path inside a directory that does not exist cannot be opened, so writing fails.
    EXPECT_FALSE(ovk::write_png(dir.file("missing/x.png").c_str(), rgb_3x2.data(), 3, 2, false));
}
