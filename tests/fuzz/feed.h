// tests/fuzz/feed.h — one function per file reader that hands it arbitrary bytes and checks what
// the reader promises about them. The fuzz targets call these on every generated input; the
// regression test calls them on the inputs that once broke a reader. A broken promise aborts
// with a line on standard error, so the fuzzer keeps the input and the test dies.
#pragma once

#include "framework/archive.h"
#include "framework/font.h"
#include "framework/resource_registry.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "game/hud.h"
#include "game/progress.h"
#include "game/replay.h"
#include "game/screen_zirn.h"
#include "io/byte_order.h"
#include "level/level.h"
#include "level/level_limits.h"
#include "level/level_mesh.h"
#include "physics/headless_run.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {

inline void check(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// A read-only stream over the bytes (an empty one too, which fmemopen refuses).
struct memory_stream
{
    memory_stream(const uint8_t* data, size_t size)
    {
        file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb")
                        : std::fopen("/dev/null", "rb");
        check(file != nullptr, "a stream over the input can be opened");
    }
    ~memory_stream() { std::fclose(file); }
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;
    FILE* file;
};

// A file holding the bytes, for readers that take a path; one per process, rewritten each time.
inline std::string scratch_file(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/radirav-fuzz-" +
               std::to_string(getpid()) + ".bin";
    }();
    static const struct remover
    {
        const std::string& p;
        ~remover() { std::remove(p.c_str()); }
    } remove_at_exit{ path };
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "the scratch file can be created");
    check(size == 0 || std::fwrite(data, 1, size, f) == size, "the scratch file can be written");
    check(std::fclose(f) == 0, "the scratch file can be closed");
    return path;
}

// ---- levels ----

// Random bytes almost never carry the checksum of the geometry they hold, so on their own they
// would never get past the reader's last test into the physics. This walks the file's sections
// the way the reader does, sums them in the reader's order and writes a matching checksum (and
// header checks that keep the sums in range) into the copy. False when the walk fails; the
// reader refuses such a file before its checksum anyway.
inline bool repair_level_checksum(std::vector<uint8_t>& b)
{
    if (b.size() < 5 || std::memcmp(b.data(), "POT", 3) != 0)
        return false;
    const bool v14 = b[3] == '1' && b[4] == '4';
    if (!v14 && !(b[3] == '0' && b[4] == '6'))
        return false;
    size_t at = v14 ? 130 : 100;
    auto fits = [&](size_t n) { return at <= b.size() && n <= b.size() - at; };
    auto count = [&](double& n) {
        if (!fits(8))
            return false;
        n = std::trunc(get_f64(&b[at]));
        at += 8;
        return std::isfinite(n) && n <= 1e6;
    };

    double total = 0, n = 0;
    if (!count(n) || n < 1)
        return false;
    for (double p = 0; p < n; p++)
    {
        at += v14 ? 4 : 0;
        if (!fits(4))
            return false;
        const int32_t vertices = get_i32(&b[at]);
        at += 4;
        if (vertices < min_polygon_vertices || vertices > max_polygon_vertices ||
            !fits(size_t(vertices) * 16))
            return false;
        double sum = 0;
        for (int32_t v = 0; v < vertices; v++, at += 16)
            sum += get_f64(&b[at]) + get_f64(&b[at + 8]);
        total += sum;
    }
    if (!count(n) || n < 1)
        return false;
    for (double o = 0; o < n; o++)
    {
        if (!fits(v14 ? 28 : 20))
            return false;
        total += get_f64(&b[at]) + get_f64(&b[at + 8]) + double(get_i32(&b[at + 16]));
        at += v14 ? 28 : 20;
    }
    if (v14)
    {
        if (!count(n) || n < 0)
            return false;
        for (double d = 0; d < n; d++, at += 54)
        {
            if (!fits(54))
                return false;
            total += get_f64(&b[at + 30]) + get_f64(&b[at + 38]);
        }
    }
    const double checksum = total * level_checksum_factor;
    const size_t header = v14 ? 11 : 9;
    if (b.size() < header + 32)
        return false;
    set_f64(&b[header], checksum);
    set_f64(&b[header + 8], 23166 - checksum);
    set_f64(&b[header + 16], 23166 - checksum);
    set_f64(&b[header + 24], 21110 - checksum);
    return true;
}

// What every accepted level promises the collision world, the meshes and the scene.
inline void check_accepted_level(const level& lev)
{
    check(!lev.polygons.empty() && !lev.objects.empty(), "an accepted level has polygons and objects");
    check(lev.version == 6 || lev.version == 14, "an accepted level is version 6 or 14");
    check(lev.decorations.size() <= size_t(max_decorations), "at most 5000 decorations");
    for (const polygon& p : lev.polygons)
    {
        check(p.vertex_count == p.vertices.size(), "a polygon's count matches its vertices");
        check(p.vertex_count >= uint32_t(min_polygon_vertices) &&
                  p.vertex_count <= uint32_t(max_polygon_vertices),
              "a polygon has 3 to 1000 vertices");
        for (const vec2& v : p.vertices)
            check(std::isfinite(v.x) && std::isfinite(v.y), "vertices are finite");
    }
    for (const level_object& o : lev.objects)
        check(std::isfinite(o.x) && std::isfinite(o.y), "objects are finite");
    check(lev.bounds_min.x <= lev.bounds_max.x && lev.bounds_min.y <= lev.bounds_max.y,
          "the bounds are ordered");
    check(std::memchr(lev.level_name, 0, sizeof lev.level_name) != nullptr &&
              std::memchr(lev.set_name, 0, sizeof lev.set_name) != nullptr,
          "the level and set names are terminated");
}

// What the game does with an accepted level: the ground and sky tessellated, the collision world
// and a short ride, with controls taken from the input's last bytes.
inline void ride(level& lev, const uint8_t* data, size_t size)
{
    const std::vector<contour> contours = level_contours(lev);
    (void)tessellate(contours.data(), contours.size());
    physics_world world;
    prepare_headless(world, lev);
    std::vector<control_frame> frames;
    for (size_t i = size > 8 ? size - 8 : 0; i < size; i++)
        frames.push_back({ int32_t(frames.size() * 40),
                           { uint8_t(data[i] & 1), uint8_t(data[i] >> 1 & 1),
                             uint8_t(data[i] >> 2 & 1), uint8_t(data[i] >> 3 & 1),
                             uint8_t(data[i] >> 4 & 1) } });
    (void)run_headless(world, frames.data(), frames.size(), 400);
}

// The writer stores what the reader accepted so that it reads back the same (for levels whose
// header checks the writer can represent: a checksum far beyond the header's ranges cannot be
// balanced by checks written as doubles).
inline void check_round_trip(const level& lev)
{
    if (!(std::fabs(level_checksum(lev, lev.version == 14)) < 1e9))
        return;
    level_write_options options;
    options.version = lev.version;
    options.with_trailer = true;
    const std::vector<unsigned char> bytes = encode_level(lev, options);
    level again;
    level_error why = level_error::none;
    check(read_level_memory(again, bytes.data(), bytes.size(), &why),
          "a level the reader accepted and the writer stored reads back");
    check(again.level_id == lev.level_id && again.polygons.size() == lev.polygons.size() &&
              again.objects.size() == lev.objects.size() &&
              again.decorations.size() == lev.decorations.size(),
          "a written level reads back with the same sections");
    for (size_t i = 0; i < lev.polygons.size(); i++)
        check(again.polygons[i].vertices == lev.polygons[i].vertices &&
                  again.polygons[i].passive == lev.polygons[i].passive,
              "a written polygon reads back the same");
    for (size_t i = 0; i < lev.objects.size(); i++)
        check(again.objects[i].x == lev.objects[i].x && again.objects[i].y == lev.objects[i].y &&
                  again.objects[i].kind == lev.objects[i].kind &&
                  again.objects[i].effect == lev.objects[i].effect,
              "a written object reads back the same");
    check(std::memcmp(again.trailer_blocks, lev.trailer_blocks, sizeof lev.trailer_blocks) == 0,
          "the trailer reads back the same");
}

// True when the bytes as given are an accepted level.
inline bool feed_level(const uint8_t* data, size_t size)
{
    level lev;
    level_error why = level_error::checksum;
    const bool accepted = read_level_memory(lev, data, size, &why);
    check(accepted == (why == level_error::none), "the verdict and the reason agree");
    // The file reader seeks and measures where the memory reader indexes: same bytes, same word.
    level from_file;
    level_error file_why = level_error::none;
    check(read_level(from_file, scratch_file(data, size).c_str(), &file_why) == accepted &&
              file_why == why,
          "a file and the same bytes in memory get the same verdict");
    if (accepted)
    {
        check_accepted_level(lev);
        check_round_trip(lev);
        // The game's limits run on every level it reads: any coordinates, counted within bounds.
        check(count_outline_crossings(lev, max_outline_crossings + 1) <= max_outline_crossings + 1,
              "the crossing count stops at its bound");
        (void)check_level_limits(lev);
        ride(lev, data, size);
        return true;
    }
    check(lev.polygons.empty() && lev.objects.empty() && lev.decorations.empty(),
          "a refused level leaves the lists empty");
    if (why != level_error::checksum)
        return false;

    std::vector<uint8_t> repaired(data, data + size);
    level second;
    if (repair_level_checksum(repaired) &&
        read_level_memory(second, repaired.data(), repaired.size(), &why))
    {
        check_accepted_level(second);
        check_round_trip(second);
        ride(second, data, size);
    }
    return false;
}

// ---- replays ----

// True when the bytes are a replay whose checksum holds.
inline bool feed_replay(const uint8_t* data, size_t size)
{
    replay r;
    r.last_step = 12345;
    std::strcpy(r.level_file, "before");
    replay_error why = replay_error::checksum;
    const bool valid = read_replay_memory(r, data, size, &why);
    check(valid == (why == replay_error::none), "the verdict and the reason agree");
    if (why != replay_error::none && why != replay_error::checksum)
    {
        check(r.frames.empty() && r.last_step == 12345 && std::strcmp(r.level_file, "before") == 0,
              "a replay refused before its checksum leaves the record unchanged");
        return false;
    }
    check(r.level_file[replay_name_bytes] == 0, "the level name is terminated");
    check(size >= replay_header_size + replay_frame_size * r.frames.size(),
          "no more frames than the file holds");
    for (const control_frame& f : r.frames)
        check(f.controls.throttle <= 1 && f.controls.brake <= 1 && f.controls.kick_ccw <= 1 &&
                  f.controls.kick_cw <= 1 && f.controls.turn <= 1,
              "controls are 0 or 1");

    // Written back, it reads the same and carries its own checksum.
    const std::vector<unsigned char> bytes = encode_replay(r);
    replay again;
    check(read_replay_memory(again, bytes.data(), bytes.size()), "a written replay is valid");
    check(again.result == r.result && again.last_step == r.last_step &&
              again.frames.size() == r.frames.size() &&
              std::strncmp(again.level_file, r.level_file, sizeof r.level_file) == 0,
          "a written replay reads back the same");
    for (size_t i = 0; i < r.frames.size(); i++)
        check(again.frames[i].step == r.frames[i].step &&
                  again.frames[i].controls == r.frames[i].controls,
              "a written frame reads back the same");
    return valid;
}

// ---- progress ----

// True when the bytes pass read_progress's checksum.
inline bool feed_progress(const uint8_t* data, size_t size)
{
    progress p;
    progress_format format = progress_format::missing;
    const bool valid = parse_progress(p, data, size, &format);
    check(format != progress_format::missing, "bytes in hand are never a missing file");
    check(valid || format == progress_format::current, "only the current format can fail");

    // The bindings index the key table; the game takes any value a file holds.
    unsigned char keys[373];
    std::memset(keys, 1, sizeof keys);
    bike_state bike{};
    read_key_controls(bike, keys, p.key_bindings);

    const std::vector<unsigned char> bytes = encode_progress(p);
    check(bytes.size() == size_t(progress_file_size), "the current format is 56 bytes");
    progress again;
    progress_format again_format;
    check(parse_progress(again, bytes.data(), bytes.size(), &again_format) &&
              again_format == progress_format::current &&
              std::memcmp(&again, &p, sizeof p) == 0,
          "a written progress block reads back the same and valid");
    return valid;
}

// ---- fonts ----

// True when the bytes are a font.
inline bool feed_font(const uint8_t* data, size_t size)
{
    memory_stream in(data, size);
    std::unique_ptr<ovk::font> f(ovk::parse_font(in.file, -1));
    if (!f)
        return false;
    check(f->atlas && f->atlas->width == ovk::font_atlas_width, "the atlas is 512 wide");
    check(f->glyph_count >= 0 && size_t(f->glyph_count) == f->glyphs.size(),
          "the glyph count matches the glyphs");
    const ovk::texture& atlas = *f->atlas;
    check(atlas.height == 0 || atlas.pixels, "an atlas with rows has pixels");
    for (const ovk::glyph& g : f->glyphs)
        check(g.width >= 0 && g.height >= 0 && g.atlas_x >= 0 && g.atlas_y >= 0 &&
                  g.atlas_x + g.width <= atlas.width && g.atlas_y + g.height <= atlas.height,
              "every glyph lies inside the atlas");
    for (const ovk::glyph* g : f->table)
        check(!g || (g >= f->glyphs.data() && g < f->glyphs.data() + f->glyphs.size()),
              "the table points into the glyphs");
    // Touch the atlas's first and last bytes, so a short allocation shows.
    if (atlas.height > 0)
    {
        const size_t bytes = size_t(atlas.width) * size_t(atlas.height) * 4;
        volatile unsigned char first = atlas.pixels[0], last = atlas.pixels[bytes - 1];
        (void)first;
        (void)last;
    }
    return true;
}

// ---- PNG images ----

// True when the bytes decode to a texture.
inline bool feed_png(const uint8_t* data, size_t size)
{
    memory_stream in(data, size);
    std::unique_ptr<ovk::texture> t(ovk::decode_png(in.file));
    if (!t)
        return false;
    check(t->width >= 1 && t->height >= 1 && t->width <= 16384 && t->height <= 16384,
          "a decoded image has a size inside the limits");
    check(t->format == ovk::texture_format_rgb || t->format == ovk::texture_format_rgba,
          "a decoded image is RGB or RGBA");
    const size_t bytes =
        size_t(t->width) * size_t(t->height) * (t->format == ovk::texture_format_rgb ? 3 : 4);
    volatile unsigned char first = t->pixels[0], last = t->pixels[bytes - 1];
    (void)first;
    (void)last;
    return true;
}

// ---- archives ----

// True when the bytes open as an archive. Every entry is then read back through the reader and
// through a registry with the archive attached.
inline bool feed_archive(const uint8_t* data, size_t size)
{
    const std::string path = scratch_file(data, size);
    ovk::archive_reader reader;
    if (!ovk::open_archive(reader, path.c_str()))
    {
        check(reader.count == 0 && !reader.entries && !reader.stream,
              "a refused archive leaves the reader empty");
        return false;
    }
    check(reader.count >= 0 && size_t(reader.count) <= size / 136, "the table fits the file");
    std::vector<unsigned char> bytes;
    for (int32_t i = 0; i < reader.count; i++)
    {
        const ovk::archive_entry& e = reader.entries[i];
        check(std::memchr(e.name, 0, sizeof e.name) != nullptr, "entry names are terminated");
        const long length = ovk::entry_size(reader, e.name);
        check(length >= 0 && size_t(length) <= size, "an entry lies inside the file");
        FILE* stream = ovk::seek_entry(reader, e.name);
        check(stream != nullptr, "an entry in the table can be found");
        check(read_stream_bytes(stream, length, bytes) && bytes.size() == size_t(length),
              "an entry's bytes can be read whole");
    }

    ovk::resource_registry registry;
    check(registry.attach_archive(path), "the registry opens what the reader opened");
    for (int32_t i = 0; i < reader.count && i < 8; i++)
    {
        const std::string name = reader.entries[i].name;
        if (!name.empty())
            check(registry.load_text(name) != nullptr ||
                      ovk::entry_size(reader, name.c_str()) > ovk::max_text_file_size,
                  "an entry loads as a text unless it is too long for one");
    }
    return true;
}

// ---- texts ----

// Always true: every stream is a text. Its lines then go through the chat, as res/chat.txt's do.
inline bool feed_text(const uint8_t* data, size_t size)
{
    memory_stream in(data, size);
    std::unique_ptr<ovk::text> t(ovk::read_text_lines(in.file));
    check(t != nullptr, "a text never fails");
    size_t characters = 0;
    for (const std::string& line : t->lines)
    {
        check(line.size() <= size_t(ovk::max_text_line), "entries are at most 1023 bytes");
        check(line.find_first_of("\r\n") == std::string::npos, "entries hold no line end");
        characters += line.size();
    }
    check(characters <= size, "entries hold no byte the stream did not");

    char lines[chat_line_count][chat_line_size] = {};
    for (int i = 0; i < t->line_count() && i < 64; i++)
    {
        push_chat_line(lines, t->line(i));
        check(std::memchr(lines[0], 0, chat_line_size) != nullptr, "a chat line is terminated");
    }
    return true;
}

}
