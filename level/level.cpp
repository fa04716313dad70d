// level/level.cpp — reading and checking level files, the level checksum, clearing a level.
#include "level/level.h"

#include "io/bounded_file.h"
#include "io/byte_order.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The reader runs over bytes in memory: read_level reads the whole file first, within a bound.
struct memory_source
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    size_t read(void* to, size_t n)
    {
        // Clamped to what is left. A position past the end, as after seek(100) on a short v6 file,
        // reads nothing.
        size_t left = position < size ? size - position : 0;
        size_t got = n < left ? n : left;
        if (got > 0)
            std::memcpy(to, data + position, got);
        position += got;
        return got;
    }
    // Not bounded here; read and remaining treat a position past the end as nothing left.
    void seek(size_t offset) { position = offset; }
    size_t remaining() const { return position < size ? size - position : 0; }
};

template <class Source>
bool read_i32(Source& in, int32_t& v)
{
    unsigned char b[4];
    if (in.read(b, 4) != 4)
        return false;
    v = get_i32(b);
    return true;
}

template <class Source>
bool read_f64(Source& in, double& v)
{
    unsigned char b[8];
    if (in.read(b, 8) != 8)
        return false;
    v = get_f64(b);
    return true;
}

// A section count is stored as a double and truncated toward zero. It is refused before any
// conversion when it is not finite, below `least`, above `most`, or needs more records of
// `record_size` bytes than the rest of the file holds: a few bytes must not be able to make the
// reader loop or allocate for billions of records, and a count like 1e300 never reaches the
// conversion to size_t, whose result would be undefined.
enum class count_check { ok, out_of_range };
template <class Source>
count_check check_count(const Source& in, double stored, double least, double most,
                        size_t record_size, size_t& count)
{
    if (!std::isfinite(stored))
        return count_check::out_of_range;
    // Example: a v14 polygon needs at least 8 + 3 × 16 = 56 bytes. A stored 5.7 truncates to 5 and
    // is refused when 200 bytes remain, since 200 / 56 is 3.
    double n = std::trunc(stored);
    if (n < least || n > most)
        return count_check::out_of_range;
    if (n > double(in.remaining() / record_size))
        return count_check::out_of_range;
    count = n < 0 ? 0 : size_t(n);  // -0.9 truncates to -0
    return count_check::ok;
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

template <class Source>
bool read_from(Source& in, level& lev, level_error* why)
{
    // Every refusal empties polygons, objects and decorations and reports its reason. Names,
    // version and level_id keep whatever reading had set.
    auto refuse = [&](level_error e) {
        clear_level(lev);
        if (why)
            *why = e;
        return false;
    };

    unsigned char magic[5];
    // Only the first three bytes are fixed; the next two are the version digits.
    if (in.read(magic, 5) != 5 || magic[0] != 'P' || magic[1] != 'O' || magic[2] != 'T')
        return refuse(level_error::bad_magic);
    lev.level_id = 0;

    // Each digit byte is read as a signed char minus '0'. "POT14" gives 10 × 1 + 4 = 14 and
    // "POT06" gives 6; any other pair is refused below.
    int version = 10 * (int(static_cast<signed char>(magic[3])) - 48)
                + (int(static_cast<signed char>(magic[4])) - 48);
    if (version != 6 && version != 14)
        return refuse(level_error::unknown_version);
    lev.version = version;
    const bool v14 = version == 14;

    if (v14)
    {
        // v14 files carry two bytes after the version that are skipped unread.
        unsigned char ignored[2];
        if (in.read(ignored, 2) != 2)
            return refuse(level_error::short_header);
    }

    double stored_checksum = 0, check_a = 0, check_b = 0, check_c = 0;
    // The header is level_id, then the stored checksum and three check values, all little-endian;
    // a short read of any of them refuses the file.
    if (!read_i32(in, lev.level_id) || !read_f64(in, stored_checksum) || !read_f64(in, check_a)
        || !read_f64(in, check_b) || !read_f64(in, check_c))
        return refuse(level_error::short_header);
    // Written as ranges that a NaN fails, so a NaN anywhere in the header refuses the file.
    double sum_a = stored_checksum + check_a;
    // Each check value plus the stored checksum must land in the range written beside it.
    if (!(9786 <= sum_a && sum_a <= 36546))
        return refuse(level_error::header_range);
    double sum_b = stored_checksum + check_b;
    if (!(9786 <= sum_b && sum_b <= 36546))
        return refuse(level_error::header_range);
    double sum_c = stored_checksum + check_c;
    if (!(9875 <= sum_c && sum_c <= 32345))
        return refuse(level_error::header_range);

    // Short name reads are let through: the count after them is then short and refuses the file.
    // The fields are cleared first so a short read leaves no text of an earlier level behind.
    std::memset(lev.level_name, 0, sizeof lev.level_name);
    std::memset(lev.set_name, 0, sizeof lev.set_name);
    std::memset(lev.ground_name, 0, sizeof lev.ground_name);
    std::memset(lev.sky_name, 0, sizeof lev.sky_name);
    if (v14)
    {
        (void)in.read(lev.level_name, 51);
        // Terminated at the field's last byte whatever the file held, so level_name and set_name
        // are always C strings.
        lev.level_name[50] = 0;
        (void)in.read(lev.set_name, 16);
        lev.set_name[15] = 0;
        (void)in.read(lev.ground_name, 10);
        (void)in.read(lev.sky_name, 10);
    }
    else
    {
        (void)in.read(lev.level_name, 15);
        lev.level_name[14] = 0;
        std::strcpy(lev.set_name, "default");
        std::strcpy(lev.ground_name, "ground");
        std::strcpy(lev.sky_name, "sky");
        // In v6 files the polygon count is read from byte 100, whatever lies between the name and
        // it.
        in.seek(100);
    }

    // Polygons. The smallest record is the flag (v14), the count and three vertices.
    double stored_count = 0;
    if (!read_f64(in, stored_count))
        return refuse(level_error::short_file);
    size_t polygon_count = 0;
    // The v14 passive flag and the vertex count take 4 bytes each, then each vertex takes 16 bytes
    // for two doubles.
    const size_t smallest_polygon = (v14 ? 8 : 4) + size_t(min_polygon_vertices) * 16;
    if (check_count(in, stored_count, 1, std::numeric_limits<double>::max(), smallest_polygon,
                    polygon_count) != count_check::ok)
        return refuse(level_error::polygon_count);
    // Reserves only for the checked count, which the bytes left in the file already bound.
    lev.polygons.reserve(lev.polygons.size() + polygon_count);
    // Sized for the largest allowed polygon. The vertex count is checked before any read into it.
    unsigned char vertex_bytes[max_polygon_vertices * 16];
    for (size_t p = 0; p < polygon_count; p++)
    {
        int32_t passive = 0, vertex_count = 0;
        if (v14 && !read_i32(in, passive))
            return refuse(level_error::short_file);
        if (!read_i32(in, vertex_count))
            return refuse(level_error::short_file);
        if (vertex_count < min_polygon_vertices || vertex_count > max_polygon_vertices)
            return refuse(level_error::vertex_count);
        // Example: 4 vertices take 64 bytes, read in one call and decoded as an x and y double per
        // vertex.
        size_t bytes = size_t(vertex_count) * 16;
        if (in.read(vertex_bytes, bytes) != bytes)
            return refuse(level_error::short_file);
        // Added before its vertices are checked, so a non-finite coordinate relies on refuse
        // emptying the list.
        polygon& poly = lev.polygons.emplace_back();
        poly.passive = passive;
        poly.vertex_count = uint32_t(vertex_count);
        poly.vertices.resize(size_t(vertex_count));
        for (int32_t v = 0; v < vertex_count; v++)
        {
            vec2& vertex = poly.vertices[size_t(v)];
            vertex.x = get_f64(vertex_bytes + v * 16);
            vertex.y = get_f64(vertex_bytes + v * 16 + 8);
            if (!finite(vertex.x, vertex.y))
                return refuse(level_error::bad_coordinate);
        }
    }

    // Objects.
    if (!read_f64(in, stored_count))
        return refuse(level_error::short_file);
    size_t object_count = 0;
    // An object is x and y doubles and a kind integer; v14 adds effect and extra, 8 more bytes.
    const size_t object_size = v14 ? 28 : 20;
    if (check_count(in, stored_count, 1, std::numeric_limits<double>::max(), object_size,
                    object_count) != count_check::ok)
        return refuse(level_error::object_count);
    lev.objects.reserve(lev.objects.size() + object_count);
    for (size_t o = 0; o < object_count; o++)
    {
        // 28 bytes fit both layouts; v6 reads only the first 20.
        unsigned char b[28];
        if (in.read(b, object_size) != object_size)
            return refuse(level_error::short_file);
        level_object obj;
        obj.x = get_f64(b);
        obj.y = get_f64(b + 8);
        obj.kind = get_i32(b + 16);
        obj.effect = v14 ? get_i32(b + 20) : 0;
        obj.extra = v14 ? get_i32(b + 24) : 0;
        // Objects always start inactive; no file field sets active.
        obj.active = 0;
        if (!finite(obj.x, obj.y))
            return refuse(level_error::bad_coordinate);
        lev.objects.push_back(obj);
    }

    // Decorations.
    if (v14)
    {
        if (!read_f64(in, stored_count))
            return refuse(level_error::short_file);
        size_t decoration_count = 0;
        // Decorations may number 0, unlike polygons and objects, and at most max_decorations.
        if (check_count(in, stored_count, 0, max_decorations, 54, decoration_count)
            != count_check::ok)
            return refuse(level_error::decoration_count);
        lev.decorations.reserve(lev.decorations.size() + decoration_count);
        for (size_t d = 0; d < decoration_count; d++)
        {
            unsigned char b[54];
            if (in.read(b, 54) != 54)
                return refuse(level_error::short_file);
            decoration deco;
            // Record layout: three 10-byte names at offsets 0, 10 and 20, x and y doubles at 30
            // and 38, and two integers at 46 and 50, 54 bytes in all.
            std::memcpy(deco.name_1, b, 10);
            std::memcpy(deco.name_2, b + 10, 10);
            std::memcpy(deco.name_3, b + 20, 10);
            deco.x = get_f64(b + 30);
            deco.y = get_f64(b + 38);
            deco.param_1 = get_i32(b + 46);
            deco.param_2 = get_i32(b + 50);
            lev.decorations.push_back(deco);
        }
    }

    // Optional trailer: a bad end marker voids only the first block.
    int32_t marker = 0;
    // Without the start marker, or at the end of the data, the trailer blocks stay as
    // read_level_memory zeroed them. A short block read leaves zeros in the unread part.
    if (read_i32(in, marker) && marker == trailer_start_marker)
    {
        (void)in.read(lev.trailer_blocks[0], trailer_block_size);
        (void)in.read(lev.trailer_blocks[1], trailer_block_size);
        if (!read_i32(in, marker) || marker != trailer_end_marker)
            std::memset(lev.trailer_blocks[0], 0, trailer_block_size);
    }

    // A NaN on either side fails this test instead of passing it.
    double computed = level_checksum(lev, v14);
    if (!(std::fabs(computed - stored_checksum) <= 0.01))
        return refuse(level_error::checksum);

    // Bounds: seeded by the very first vertex, passive or not, then widened by active polygons.
    lev.bounds_min = lev.bounds_max = lev.polygons[0].vertices[0];
    for (const polygon& poly : lev.polygons)
    {
        // Passive polygons do not widen the bounds; a passive first polygon still seeds them with
        // its first vertex.
        if (poly.passive != 0)
            continue;
        for (const vec2& v : poly.vertices)
        {
            if (v.x < lev.bounds_min.x) lev.bounds_min.x = v.x;
            if (v.y < lev.bounds_min.y) lev.bounds_min.y = v.y;
            if (v.x > lev.bounds_max.x) lev.bounds_max.x = v.x;
            if (v.y > lev.bounds_max.y) lev.bounds_max.y = v.y;
        }
    }

    // File y is flipped only after the checksum, so the checksum test and the loaded objects see
    // opposite signs.
    for (level_object& obj : lev.objects)
        obj.y = -obj.y;
    if (why)
        *why = level_error::none;
    return true;
}

} // namespace

const char* level_error_text(level_error e)
{
    // Each known value has its own text; any other value gives "unknown error".
    switch (e)
    {
    case level_error::none: return "accepted";
    case level_error::cannot_open: return "cannot open file";
    case level_error::not_regular: return "not a regular file";
    case level_error::too_large: return "file too large";
    case level_error::bad_magic: return "not a level file";
    case level_error::unknown_version: return "unknown version";
    case level_error::short_header: return "header cut short";
    case level_error::header_range: return "header check out of range";
    case level_error::polygon_count: return "bad polygon count";
    case level_error::vertex_count: return "bad vertex count";
    case level_error::short_file: return "file cut short";
    case level_error::bad_coordinate: return "coordinate not finite";
    case level_error::object_count: return "bad object count";
    case level_error::decoration_count: return "bad decoration count";
    case level_error::checksum: return "checksum mismatch";
    }
    return "unknown error";
}

void clear_level(level& lev)
{
    // Only the three lists are emptied. Names, version, level_id, bounds and trailer blocks keep
    // their values, so the readers zero the trailer themselves.
    lev.polygons.clear();
    lev.objects.clear();
    lev.decorations.clear();
}

bool read_level(level& lev, const char* path, level_error* why)
{
    std::vector<unsigned char> bytes;
    const file_outcome read = read_regular_file(path, max_level_file_size, bytes);
    if (!read.ok())
    {
        // The trailer is zeroed and the lists emptied, as for a file that read_from refuses.
        std::memset(lev.trailer_blocks, 0, sizeof lev.trailer_blocks);
        clear_level(lev);
        if (why)
            *why = read.status == file_status::not_regular ? level_error::not_regular
                 : read.status == file_status::too_large   ? level_error::too_large
                                                           : level_error::cannot_open;
        return false;
    }
    return read_level_memory(lev, bytes.data(), bytes.size(), why);
}

bool read_level_memory(level& lev, const unsigned char* data, size_t size, level_error* why)
{
    // Zeroed first, since read_from writes the trailer only when it finds the start marker.
    std::memset(lev.trailer_blocks, 0, sizeof lev.trailer_blocks);
    memory_source in;
    in.data = data;
    // A null pointer reads as no data, so the magic read comes up short and the file is refused as
    // bad_magic.
    in.size = data ? size : 0;
    return read_from(in, lev, why);
}

// Sums x + y of every vertex, x + y + kind of every object and, when asked, x + y of every
// decoration, then multiplies by level_checksum_factor.
double level_checksum(const level& lev, bool include_decorations)
{
    double total = 0;
    for (const polygon& poly : lev.polygons)
    {
        // Each polygon is summed on its own before being added to the total; floating-point
        // addition depends on that grouping.
        double sum = 0;
        for (const vec2& v : poly.vertices)
            sum += v.x + v.y;
        total += sum;
    }
    for (const level_object& obj : lev.objects)
        total += obj.x + obj.y + double(obj.kind);
    if (include_decorations)
        for (const decoration& deco : lev.decorations)
            total += deco.x + deco.y;
    return total * level_checksum_factor;
}
