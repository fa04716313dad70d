// tests/fuzz/make_fuzz_seeds.cpp — writes small, valid files of every format the game reads, with
// the project's own writers, as starting points for the fuzz targets:
//   make_fuzz_seeds OUTPUT_DIR
// makes OUTPUT_DIR/<target>/<name> for the targets level, replay, progress, font, png, archive
// and text. (scripts/fuzz adds the shipped data files beside them.)
#include "framework/archive.h"
#include "game/progress.h"
#include "game/replay.h"
#include "io/byte_order.h"
#include "level/level.h"
#include "tests/support/test_levels.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

// Set by any failed write and turned into exit status 1 by main; writing carries on after a
// failure, so every other seed is still made.
bool failed = false;

void save(const fs::path& path, const bytes& data)
{
    // If the open fails, the short-circuit skips both fwrite and fclose. An empty vector skips
    // fwrite, so an empty file is still created, as res/empty.bin needs. The fclose result is
    // checked as well, because buffered write errors may show up only at close.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()) ||
        std::fclose(f) != 0)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
}

// ---- levels ----

// A small ride: a box with a bump, start, food (one with a gravity effect), a killer, an exit.
level ride_level()
{
    level lev = named_level(1234, "Seed ride");
    // The top edge runs along y = 2 except for the vertex (10, 1) between x = 8 and x = 12, which
    // forms the bump.
    lev.polygons.push_back(stored_polygon({ { -10, -8 }, { 30, -8 }, { 30, 2 }, { 12, 2 },
                                          { 10, 1 }, { 8, 2 }, { -10, 2 } }));
    lev.polygons.push_back(stored_polygon({ { 18, -3 }, { 20, -3 }, { 19, -5 } }));
    lev.objects.push_back(make_object(object_start, { 0, -1 }));
    lev.objects.push_back(make_object(object_food, { 5, -1 }));
    lev.objects.push_back(make_object(object_food, { 15, -1 }, 3));
    lev.objects.push_back(make_object(object_killer, { 22, -1 }));
    lev.objects.push_back(make_object(object_exit, { 28, -1 }));
    return lev;
}

void write_levels(const fs::path& dir)
{
    level lev = ride_level();
    // The same level in formats 14 and 6. The second option is false here and true for extras14
    // and trailer06, the two files that carry decorations and trailer blocks.
    save(dir / "ride14.lev", encode_level(lev, { 14, false }));
    save(dir / "ride06.lev", encode_level(lev, { 6, false }));

    // Version 14 extras: a passive polygon first, decorations, a trailer.
    level extra = ride_level();
    // Inserted at the front so that it is polygon 0; it is a tiny triangle at (-40, -40), well
    // clear of the box.
    extra.polygons.insert(extra.polygons.begin(),
                          stored_polygon({ { -40, -40 }, { -39, -40 }, { -39, -39 } }, 1));
    for (int i = 0; i < 3; i++)
    {
        decoration d;
        // strcpy needs name_1 to hold at least five bytes.
        std::strcpy(d.name_1, "tree");
        d.x = i * 4.0;
        d.y = 1.5;
        d.param_1 = i;
        extra.decorations.push_back(d);
    }
    for (int i = 0; i < trailer_block_size; i++)
    {
        // The two blocks get opposite ramps, so i = 3 writes 3 and 252; the uint8_t cast wraps if
        // trailer_block_size exceeds 256.
        extra.trailer_blocks[0][i] = uint8_t(i);
        extra.trailer_blocks[1][i] = uint8_t(255 - i);
    }
    save(dir / "extras14.lev", encode_level(extra, { 14, true }));
    // The plain level, with no decorations, but with the extras option set, so format 6 is also
    // seeded with that flag on.
    save(dir / "trailer06.lev", encode_level(lev, { 6, true }));

    // The least a file can hold: a triangle and one object.
    level least;
    least.polygons.push_back(stored_polygon({ { 0, 0 }, { 1, 0 }, { 0, 1 } }));
    // This is the only object, so there is no start. Its y of -0.25 lies outside the triangle's 0
    // to 1 span.
    least.objects.push_back(make_object(object_exit, { 0.5, -0.25 }));
    save(dir / "least14.lev", encode_level(least, { 14, false }));
    save(dir / "least06.lev", encode_level(least, { 6, false }));
}

// ---- replays ----

void write_replays(const fs::path& dir)
{
    replay r;
    std::strcpy(r.level_file, "int01.lev");
    r.result = 1234;
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    append_frame(r, 40, { 1, 0, 1, 0, 0 });
    append_frame(r, 90, { 0, 1, 0, 1, 0 });
    append_frame(r, 200, { 0, 0, 0, 0, 1 });
    // last_step is well past the final frame at step 200, so the file records steps after the last
    // control change.
    r.last_step = 600;
    save(dir / "finished.rek", encode_replay(r));

    replay died;
    std::strcpy(died.level_file, "int05.lev");
    // A negative result with a single frame of all-zero controls.
    died.result = -1;
    append_frame(died, 0, { 0, 0, 0, 0, 0 });
    died.last_step = 77;
    save(dir / "died.rek", encode_replay(died));

    replay empty;
    // A default replay with no frames and no level name, the smallest input encode_replay is given
    // here.
    save(dir / "empty.rek", encode_replay(empty));
}

// ---- progress ----

void write_progress_files(const fs::path& dir)
{
    progress p = default_progress();
    save(dir / "defaults.dat", encode_progress(p));
    // These two times are changed from the defaults, so current.dat differs from defaults.dat in
    // its times and its stored checksum.
    p.best_times[0] = 1999;
    p.best_times[3] = 4321;
    p.key_bindings[binding_flip] = 340;
    save(dir / "current.dat", encode_progress(p));

    bytes keyed;
    // Built by hand: the magic is followed directly by times and bindings, with no count or
    // checksum, unlike the layout of seven.dat.
    put_i32(keyed, progress_magic_keyed);
    for (int32_t t : p.best_times)
        put_i32(keyed, t);
    for (int32_t k : p.key_bindings)
        put_i32(keyed, k);
    save(dir / "keyed.dat", keyed);

    bytes oldest;
    // Only five times with no magic and no bindings, including -1 and 0.
    for (int32_t t : { 1500, -1, 2200, 0, 9999 })
        put_i32(oldest, t);
    save(dir / "oldest.dat", oldest);

    // A current-format file with seven stored times (the program writes five).
    bytes seven;
    put_i32(seven, progress_magic);
    put_i32(seven, 7);
    // The checksum is computed from p.best_times, not from the seven values written after it.
    put_i32(seven, progress_checksum(p.best_times));
    for (int32_t t : { 1999, -1, -1, 4321, -1, 55, 66 })
        put_i32(seven, t);
    for (int32_t k : p.key_bindings)
        put_i32(seven, k);
    save(dir / "seven.dat", seven);
}

// ---- fonts ----

// One glyph record: code, rise, w × h, and run data as (kind, count) pairs.
void put_glyph(bytes& out, char code, unsigned rise, unsigned w, unsigned h,
               const std::vector<std::pair<char, unsigned>>& runs)
{
    // Layout: 7 zero bytes, code, u16 rise, a zero byte, u16 w, u16 h, w*h + 7 zero bytes, then a
    // u16 byte count and the run bytes. For 'A' (3×3) that is 16 zero bytes and a count of 14.
    // Kinds and counts are cut to one byte each, so a count above 255 would wrap.
    out.insert(out.end(), 7, 0);
    out.push_back(uint8_t(code));
    put_u16(out, rise);
    out.push_back(0);
    put_u16(out, w);
    put_u16(out, h);
    out.insert(out.end(), size_t(w) * h + 7, 0);
    put_u16(out, unsigned(runs.size() * 2));
    for (const auto& [kind, count] : runs)
    {
        out.push_back(uint8_t(kind));
        out.push_back(uint8_t(count));
    }
}

void write_fonts(const fs::path& dir)
{
    bytes f;
    // Four zero bytes, then the glyph count, which must match the number of put_glyph calls that
    // follow: 4 here and 2 below.
    f.insert(f.end(), 4, 0);
    put_u16(f, 4);
    // The runs sum to 9 = 3×3; for 'g' they sum to 4 = 2×4, and ' ' has height 0 and no runs.
    put_glyph(f, 'A', 0, 3, 3, { { 'X', 1 }, { 'N', 1 }, { 'X', 1 }, { 'X', 3 }, { 'N', 1 },
                                 { 'X', 1 }, { 'N', 1 } });
    put_glyph(f, 'g', 2, 2, 4, { { 'N', 2 }, { 'X', 2 } });
    put_glyph(f, ' ', 0, 3, 0, {});
    put_glyph(f, '\x90', 1, 5, 1, { { 'N', 9 } });     // a code above 127 and a run past the row
    save(dir / "four.abc", f);

    bytes wide;
    wide.insert(wide.end(), 4, 0);
    put_u16(wide, 2);
    // Width 300 needs the full u16; its runs of 200 + 100 fill exactly one row. 'V' has two such
    // rows and no runs at all.
    put_glyph(wide, 'W', 0, 300, 1, { { 'N', 200 }, { 'X', 100 } });
    put_glyph(wide, 'V', 0, 300, 2, {});
    save(dir / "two-shelves.abc", wide);
}

// ---- PNG images ----

struct png_spec
{
    const char* name;
    int width, height, bit_depth, colour_type, interlace;
};

bool write_png_file(const fs::path& path, const png_spec& s)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Palette and grey images fall through to one channel.
    const int channels = s.colour_type == PNG_COLOR_TYPE_RGB         ? 3
                         : s.colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : s.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                      : 1;
    // Bits are rounded up to whole bytes: grey1 has 9 px × 1 bit, so (9 + 7) / 8 = 2 bytes; rgba16
    // has 2 × 4 × 16 = 128 bits, which is 16 bytes.
    const size_t row_bytes = (size_t(s.width) * channels * s.bit_depth + 7) / 8;
    std::vector<unsigned char> pixels(row_bytes * size_t(s.height));
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i * 37 + 11);
    std::vector<png_bytep> rows(size_t(s.height));
    for (int y = 0; y < s.height; y++)
        rows[size_t(y)] = pixels.data() + row_bytes * size_t(y);
    png_color palette[4] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    png_byte alpha[2] = { 0, 128 };

    bool ok = png && info;
    // On error libpng longjmps back here with a nonzero value, so control lands in the else branch
    // with ok false.
    if (ok && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bit_depth,
                     s.colour_type, s.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (s.colour_type == PNG_COLOR_TYPE_PALETTE)
        {
            png_set_PLTE(png, info, palette, 4);
            // Two tRNS entries give alpha to palette entries 0 and 1; by the PNG standard the
            // other entries stay opaque.
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    else
        ok = false;
    // Reached on both success and error, so the structs are freed and the file closed either way.
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

void write_pngs(const fs::path& dir)
{
    // Between them the entries cover every colour type, the bit depths 1, 2, 8 and 16, and one
    // Adam7 interlaced image.
    const png_spec specs[] = {
        { "rgb8.png", 3, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE },
        { "rgba8.png", 3, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE },
        { "rgba16.png", 2, 2, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE },
        { "grey1.png", 9, 3, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE },
        { "grey-alpha8.png", 4, 4, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE },
        { "palette2.png", 5, 3, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE },
        { "interlaced-rgb8.png", 9, 9, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7 },
    };
    for (const png_spec& s : specs)
        if (!write_png_file(dir / s.name, s))
        {
            std::fprintf(stderr, "cannot write %s\n", s.name);
            failed = true;
        }
}

// ---- archives ----

void write_archives(const fs::path& dir, const fs::path& work)
{
    fs::create_directories(work / "res");
    save(work / "res/chat.txt", { 'h', 'i', ' ', '%', 's', '\n' });
    save(work / "res/empty.bin", {});
    save(work / "res/x.dat", { 1, 2, 3, 4, 5, 6, 7, 8 });
    // Appending "" gives base a trailing separator, so skipping its length leaves names such as
    // res/chat.txt.
    const std::string base = (work / "").string();
    const std::vector<std::string> inputs = { base + "res/chat.txt", base + "res/empty.bin",
                                              base + "res/x.dat" };
    const int skip = int(base.size());
    // The same inputs with the last flag off and on, plus an empty list. If one write fails, the
    // short-circuit means the writes after it are not attempted.
    if (!ovk::write_archive((dir / "plain.arc").c_str(), inputs, skip, false) ||
        !ovk::write_archive((dir / "scrambled.arc").c_str(), inputs, skip, true) ||
        !ovk::write_archive((dir / "empty.arc").c_str(), {}, 0, false))
    {
        std::fprintf(stderr, "cannot write the archives\n");
        failed = true;
    }
}

// ---- texts ----

void write_texts(const fs::path& dir)
{
    // CRLF and LF endings, a blank line, %n, %x and %d, an escaped %%, and a last line with no
    // newline.
    const std::string lines = "You said %s\r\nnobody %s here %s\n\n%n%x%d %%s\nlast word";
    save(dir / "formats.txt", bytes(lines.begin(), lines.end()));
    // A 1500-character line followed by a short one.
    std::string long_line(1500, 'a');
    long_line += "\nshort %s\n";
    save(dir / "long.txt", bytes(long_line.begin(), long_line.end()));
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_DIR\n");
        // Exit 2 marks a usage error, and 1 marks failed writes.
        return 2;
    }
    const fs::path out = argv[1];
    for (const char* target : { "level", "replay", "progress", "font", "png", "archive", "text" })
        fs::create_directories(out / target);
    write_levels(out / "level");
    write_replays(out / "replay");
    write_progress_files(out / "progress");
    write_fonts(out / "font");
    write_pngs(out / "png");
    write_archives(out / "archive", out / "archive-inputs");
    // Removes the scratch inputs, so only the seven target directories remain.
    fs::remove_all(out / "archive-inputs");
    write_texts(out / "text");
    return failed ? 1 : 0;
}
