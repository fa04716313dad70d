// level/level_writer.cpp — encoding a level as a version 6 or 14 file that the reader accepts.
#include "level/level.h"

#include "io/byte_order.h"

#include <cstdio>
#include <cstring>

namespace {

// Middles of the three header ranges, so the sums stay inside them even after rounding.
const double check_ab_target = 23166;   // 9786..36546
const double check_c_target = 21110;    // 9875..32345

// Collects the file in memory; integers and doubles go through put_i32 and put_f64, so their byte
// order is decided there.
struct byte_writer
{
    std::vector<unsigned char> bytes;

    void raw(const void* data, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), b, b + n);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void i32(int32_t v) { put_i32(bytes, v); }
    void f64(double v) { put_f64(bytes, v); }
};

} // namespace

std::vector<unsigned char> encode_level(const level& lev, level_write_options options)
{
    // Any version other than 6 is written as version 14: version 7, for example, gives "POT14".
    const bool v14 = options.version != 6;

    // The checksum covers what the file stores: object y as in the file, and only what the
    // version can hold.
    level stored;
    stored.polygons = lev.polygons;
    stored.objects = lev.objects;
    for (level_object& obj : stored.objects)
    {
        // Memory holds object y up and the file stores -y, so the checksum must be taken over the
        // negated copy to match what the reader recomputes before it negates.
        obj.y = -obj.y;
        if (!v14)
            obj.effect = obj.extra = 0;
    }
    if (v14)
        stored.decorations = lev.decorations;
    // Decorations count toward the checksum only in version 14, the only version that stores them.
    double checksum = level_checksum(stored, v14);

    byte_writer out;
    out.raw(v14 ? "POT14" : "POT06", 5);
    if (v14)
        out.zeros(2);
    out.i32(lev.level_id);
    out.f64(checksum);
    // Each check field is its target minus the checksum, so checksum + check_a comes back to 23166
    // within rounding: a checksum of 1000 stores 22166.
    out.f64(check_ab_target - checksum);
    out.f64(check_ab_target - checksum);
    out.f64(check_c_target - checksum);
    if (v14)
    {
        char name[51] = {};
        // Only 50 bytes are copied, so the 51st written byte stays zero and the name is always
        // terminated.
        std::memcpy(name, lev.level_name, 50);
        out.raw(name, 51);
        char set[16] = {};
        std::memcpy(set, lev.set_name, 15);
        out.raw(set, 16);
        // Written as all 10 bytes, with or without a terminator.
        out.raw(lev.ground_name, 10);
        out.raw(lev.sky_name, 10);
    }
    else
    {
        char name[15] = {};
        std::memcpy(name, lev.level_name, 14);
        out.raw(name, 15);
        // Pads the version 6 header to 100 bytes: 5 magic + 4 id + 32 for four doubles + 15 name
        // is 56, so 44 zeros follow.
        out.zeros(100 - out.bytes.size());
    }

    out.f64(double(stored.polygons.size()));
    for (const polygon& poly : stored.polygons)
    {
        if (v14)
            out.i32(poly.passive);
        // The count comes from vertices.size(), not from vertex_count.
        out.i32(int32_t(poly.vertices.size()));
        for (const vec2& v : poly.vertices)
        {
            out.f64(v.x);
            out.f64(v.y);
        }
    }

    out.f64(double(stored.objects.size()));
    for (const level_object& obj : stored.objects)
    {
        out.f64(obj.x);
        out.f64(obj.y);
        out.i32(obj.kind);
        if (v14)
        {
            out.i32(obj.effect);
            out.i32(obj.extra);
        }
    }

    if (v14)
    {
        out.f64(double(stored.decorations.size()));
        for (const decoration& deco : stored.decorations)
        {
            out.raw(deco.name_1, 10);
            out.raw(deco.name_2, 10);
            out.raw(deco.name_3, 10);
            out.f64(deco.x);
            out.f64(deco.y);
            out.i32(deco.param_1);
            out.i32(deco.param_2);
        }
    }

    if (options.with_trailer)
    {
        out.i32(trailer_start_marker);
        out.raw(lev.trailer_blocks[0], trailer_block_size);
        out.raw(lev.trailer_blocks[1], trailer_block_size);
        out.i32(trailer_end_marker);
    }
    return out.bytes;
}

bool write_level(const level& lev, const char* path, level_write_options options)
{
    std::vector<unsigned char> bytes = encode_level(lev, options);
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may only be flushed at close, so a failing fclose also counts as an
    // incomplete write.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
