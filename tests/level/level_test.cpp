// tests/level/level_test.cpp — level files written by the writer, damaged byte by byte, read back.
#include "level/level.h"

#include "io/byte_order.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bytes = std::vector<unsigned char>;

// Positive infinity: used as the direction for std::nextafter to get the double just above a
// boundary, and as a non-finite count or coordinate in the damaged files.
const double inf = std::numeric_limits<double>::infinity();
// Quiet NaN compares false with every value, so each case using it checks that a range or count
// test rejects it rather than letting it pass.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// A unit square around the origin and one food object whose stored values cancel
// (1 + (−3) + 2), so the checksum is exactly 0 and header sums can be set to exact boundaries.
level square_level()
{
    // The id 4711 and the name "Square" set here are what the round-trip test expects to read
    // back.
    level lev = named_level(4711, "Square");
    // The vertex sums cancel: (−1 + −1) + (1 + −1) + (1 + 1) + (−1 + 1) is 0, which keeps the
    // polygons' share of the checksum at 0.
    lev.polygons.push_back(stored_polygon({ { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } }));
    level_object food;
    food.x = 1;
    food.y = 3;         // in memory y is up; the file stores −3
    // Per the checksum test, food is kind 2, so this object stores 1 + (−3) + 2 = 0 and the whole
    // checksum stays 0.
    food.kind = object_food;
    lev.objects.push_back(food);
    return lev;
}

// Offsets in the square level's files.
namespace v14_at {
// The version digits start right after "POT" at 3, and the checksum and the three check values
// follow as 8-byte doubles, each 8 bytes after the last.
const size_t version = 3, checksum = 11, check_a = 19, check_b = 27, check_c = 35;
// Polygon record in version 14: the count double at 130, a 4-byte flag at 138, the 4-byte vertex
// count at 142, then 16 bytes per vertex; four vertices end at 146 + 64 = 210.
const size_t polygon_count = 130, vertex_count = 142, vertices = 146;
// The object record runs from 218 to 245, 28 bytes, with y at 226 and the 4-byte kind at 234. The
// decoration count fills 246 to 253.
const size_t object_count = 210, object = 218, object_kind = 234, decoration_count = 246;
// The length of the file with no trailer. When decorations are present their records start here,
// as the NaN decoration case uses.
const size_t end = 254;
}
namespace v6_at {
// Version 6 polygons have no flag: the vertex count follows the polygon count directly at 108,
// vertices 112 + 64 = 176.
const size_t polygon_count = 100, vertex_count = 108, vertices = 112, object_count = 176;
// Version 6 objects are 20 bytes (184 to 203) and no decoration count follows, so the file ends at
// 204.
const size_t object = 184, end = 204;
}

// `at`, for a field of `n` bytes there; an offset past the file is a mistake of the test and throws.
size_t field(const bytes& b, size_t at, size_t n)
{
    (void)b.at(at + n - 1);
    return at;
}

// set_f64 from io/byte_order writes the 8-byte double in the file's byte order.
void put_f64(bytes& b, size_t at, double v) { set_f64(&b[field(b, at, 8)], v); }
// Writes a 4-byte integer field, such as a vertex count or an object kind, in place.
void put_i32(bytes& b, size_t at, int32_t v) { set_i32(&b[field(b, at, 4)], v); }
// The :: is needed: unqualified, the name would find this two-argument overload and not the
// one-pointer reader.
double get_f64(const bytes& b, size_t at) { return ::get_f64(&b[field(b, at, 8)]); }

// Defaults to version 14 with no trailer, so the v14_at offsets apply unless a test asks
// otherwise.
bytes encode(const level& lev, int version = 14, bool trailer = false)
{
    return encode_level(lev, { version, trailer });
}

struct read_result
{
    // Whether read_level_memory returned true.
    bool accepted;
    // The error the reader reported; level_error::none on acceptance.
    level_error why;
};

read_result read_bytes(const bytes& b, level& lev)
{
    // why starts as none, so an accepted read is expected to leave it there.
    level_error why = level_error::none;
    // Clearing first lets one level be reused across cases without carrying earlier contents into
    // the next read.
    clear_level(lev);
    bool accepted = read_level_memory(lev, b.data(), b.size(), &why);
    return { accepted, why };
}

} // namespace

TEST(LevelReader, RoundTripsBothVersionsThroughFiles)
{
    level lev = square_level();
    // A second polygon whose flag is 1; version 6 has no flag field, so that version reads it back
    // as 0.
    lev.polygons.push_back(stored_polygon({ { 5, 5 }, { 6, 5 }, { 6, 7 } }, 1));
    // effect and extra exist only in version 14 records; version 6 reads both as 0.
    lev.objects[0].effect = 3;
    lev.objects[0].extra = -7;
    level_object exit;
    exit.x = 0.25;
    exit.y = -3.5;      // stored as 3.5
    exit.kind = object_exit;
    lev.objects.push_back(exit);
    decoration deco;
    std::strcpy(deco.name_1, "tree");
    deco.x = 2.5;
    deco.y = -1.25;
    deco.param_1 = 9;
    lev.decorations.push_back(deco);
    // Compared with memcmp below, since STREQ would run past the ten bytes.
    std::memcpy(lev.ground_name, "0123456789", 10);    // fills all ten bytes: no terminator

    temp_dir dir;
    for (int version : { 14, 6 })
    {
        SCOPED_TRACE(version);
        // Both versions write to the same path, so each pass overwrites the file of the previous
        // one.
        std::string path = dir.file("round.lev");
        ASSERT_TRUE(write_level(lev, path.c_str(), { version, false }));
        level back;
        // Preset to an error so the check below proves the reader set none on success rather than
        // leaving the value alone.
        level_error why = level_error::short_file;
        ASSERT_TRUE(read_level(back, path.c_str(), &why));
        EXPECT_EQ(why, level_error::none);
        EXPECT_EQ(back.version, version);
        EXPECT_EQ(back.level_id, 4711);
        EXPECT_STREQ(back.level_name, "Square");
        ASSERT_EQ(back.polygons.size(), 2u);
        for (size_t p = 0; p < 2; p++)
        {
            ASSERT_EQ(back.polygons[p].vertices.size(), lev.polygons[p].vertices.size());
            EXPECT_EQ(back.polygons[p].vertex_count, lev.polygons[p].vertex_count);
            for (size_t v = 0; v < back.polygons[p].vertices.size(); v++)
                EXPECT_EQ(back.polygons[p].vertices[v], lev.polygons[p].vertices[v]);
        }
        ASSERT_EQ(back.objects.size(), 2u);
        EXPECT_EQ(back.objects[1].x, 0.25);
        EXPECT_EQ(back.objects[1].y, -3.5);
        EXPECT_EQ(back.objects[1].kind, object_exit);
        // Expected 0 in both versions.
        EXPECT_EQ(back.objects[0].active, 0);
        if (version == 14)
        {
            EXPECT_EQ(back.polygons[1].passive, 1);
            EXPECT_EQ(back.objects[0].effect, 3);
            EXPECT_EQ(back.objects[0].extra, -7);
            ASSERT_EQ(back.decorations.size(), 1u);
            EXPECT_STREQ(back.decorations[0].name_1, "tree");
            EXPECT_EQ(back.decorations[0].x, 2.5);
            EXPECT_EQ(back.decorations[0].y, -1.25);
            EXPECT_EQ(back.decorations[0].param_1, 9);
            EXPECT_EQ(std::memcmp(back.ground_name, "0123456789", 10), 0);
            EXPECT_STREQ(back.sky_name, "sky");
        }
        else
        {
            EXPECT_EQ(back.polygons[1].passive, 0);
            EXPECT_EQ(back.objects[0].effect, 0);
            EXPECT_EQ(back.objects[0].extra, 0);
            EXPECT_TRUE(back.decorations.empty());
            // A version 6 file yields the default set, ground and sky names regardless of what the
            // level held when written.
            EXPECT_STREQ(back.set_name, "default");
            EXPECT_STREQ(back.ground_name, "ground");
            EXPECT_STREQ(back.sky_name, "sky");
        }
    }

    level missing;
    level_error why = level_error::none;
    // Without a file, the error is cannot_open.
    EXPECT_FALSE(read_level(missing, dir.file("absent.lev").c_str(), &why));
    EXPECT_EQ(why, level_error::cannot_open);
}

TEST(LevelReader, HeaderLayoutAndTransforms)
{
    level lev = square_level();
    // Objects are flipped on write, so the y field at object + 8 must hold 3.5.
    lev.objects[0].y = -3.5;                 // file stores 3.5
    // Vertices are written unflipped, and both versions read this y back as 3.5.
    lev.polygons[0].vertices[2].y = 3.5;     // vertices keep the file's sign
    bytes v14 = encode(lev, 14);
    bytes v6 = encode(lev, 6);
    // Counts are stored as doubles, so 1 polygon is the double 1.0.
    EXPECT_EQ(get_f64(v14, v14_at::polygon_count), 1);
    EXPECT_EQ(get_f64(v6, v6_at::polygon_count), 1);
    EXPECT_EQ(get_f64(v14, v14_at::object + 8), 3.5);
    // These size checks keep the offset tables in step with what the writer produces.
    EXPECT_EQ(v14.size(), v14_at::end);
    EXPECT_EQ(v6.size(), v6_at::end);

    // Whatever the ignored bytes before offset 100 hold, a version 6 file reads from there on; its
    // name is cut to 14 characters.
    std::strcpy(lev.level_name, "A rather long level name");
    v6 = encode(lev, 6);
    // Bytes 56 to 99 are overwritten; a version 6 reader that looked at any of them would misread
    // the polygon count at 100.
    for (size_t i = 56; i < 100; i++)
        v6[i] = 0xAB;
    level back;
    ASSERT_TRUE(read_bytes(v6, back).accepted);
    // The 14 characters are "A rather long " with its trailing space.
    EXPECT_STREQ(back.level_name, "A rather long ");
    EXPECT_EQ(back.objects[0].y, -3.5);
    EXPECT_EQ(back.polygons[0].vertices[2].y, 3.5);
    ASSERT_TRUE(read_bytes(v14, back).accepted);
    EXPECT_EQ(back.objects[0].y, -3.5);
    EXPECT_EQ(back.polygons[0].vertices[2].y, 3.5);
}

TEST(LevelReader, ChecksIdentityAndVersion)
{
    // head replaces the first five bytes of a good file; a non-zero keep then cuts the file to
    // that many bytes.
    struct version_case { const char* head; size_t keep; level_error why; };
    // Only "POT14" is accepted. Other digits give unknown_version, and a wrong or lowercase prefix
    // gives bad_magic. Keeping 40 bytes cuts check_c, which needs bytes 35 to 42. The third byte
    // is written as a separate literal so the hex escape stops before the digits.
    const version_case cases[] = {
        { "POT14", 0, level_error::none },
        { "POT13", 0, level_error::unknown_version },
        { "POT15", 0, level_error::unknown_version },
        { "POT04", 0, level_error::unknown_version },
        { "PO\xd4""14", 0, level_error::bad_magic },
        { "pot14", 0, level_error::bad_magic },
        { "POT14", 4, level_error::bad_magic },      // fewer than five bytes
        { "POT14", 6, level_error::short_header },   // the two ignored bytes cut short
        { "POT14", 40, level_error::short_header },  // check_c cut short
    };
    const bytes good = encode(square_level());
    for (const version_case& c : cases)
    {
        SCOPED_TRACE(c.head);
        SCOPED_TRACE(c.keep);
        bytes b = good;
        std::memcpy(b.data(), c.head, 5);
        if (c.keep)
            b.resize(c.keep);
        level lev;
        // A sentinel: a bad prefix must be rejected before any field is stored.
        lev.level_id = 99;
        read_result r = read_bytes(b, lev);
        EXPECT_EQ(r.accepted, c.why == level_error::none);
        EXPECT_EQ(r.why, c.why);
        if (c.why == level_error::bad_magic)
        {
            EXPECT_EQ(lev.level_id, 99);     // untouched until "POT" is seen
        }
    }
    level lev;
    // The call compiles without the error pointer, so it is optional; a null buffer of size 0 is
    // rejected.
    EXPECT_FALSE(read_level_memory(lev, nullptr, 0));
}

TEST(LevelReader, HeaderRangesAtTheirBoundaries)
{
    // The square level's checksum is exactly 0, so each check value is the sum under test.
    struct range_case { size_t at; double value; bool accepted; };
    // a and b pass from 9786 to 36546 inclusive, and c from 9875 to 32345. Each nextafter value is
    // the neighbouring double just outside, which checks that each bound is inclusive.
    const range_case cases[] = {
        { v14_at::check_a, 9786, true },
        { v14_at::check_a, std::nextafter(9786.0, 0.0), false },
        { v14_at::check_a, 36546, true },
        { v14_at::check_a, std::nextafter(36546.0, inf), false },
        { v14_at::check_a, nan_value, false },
        { v14_at::check_b, 9786, true },
        { v14_at::check_b, std::nextafter(9786.0, 0.0), false },
        { v14_at::check_b, std::nextafter(36546.0, inf), false },
        { v14_at::check_c, 9875, true },
        { v14_at::check_c, std::nextafter(9875.0, 0.0), false },
        { v14_at::check_c, 32345, true },
        { v14_at::check_c, std::nextafter(32345.0, inf), false },
        { v14_at::check_c, 36546, false },      // fine for a and b, not for c
    };
    const bytes good = encode(square_level());
    // Guards the premise above: with a checksum of 0, each stored check value equals the sum under
    // test.
    ASSERT_EQ(get_f64(good, v14_at::checksum), 0);
    for (const range_case& c : cases)
    {
        SCOPED_TRACE(c.at);
        SCOPED_TRACE(c.value);
        bytes b = good;
        put_f64(b, c.at, c.value);
        level lev;
        read_result r = read_bytes(b, lev);
        EXPECT_EQ(r.accepted, c.accepted);
        // Every rejection in this table must be reported as header_range.
        EXPECT_EQ(r.why, c.accepted ? level_error::none : level_error::header_range);
    }
}

TEST(LevelReader, ChecksumToleranceAndCoverage)
{
    // Kind 2 → 1 lowers the computed checksum by exactly the factor.
    struct checksum_case { double stored; int32_t kind; bool accepted; const char* what; };
    // The stored checksum may differ from the computed one by up to 0.01 either way. Turning food
    // into an exit with the checksum still 0 fails; storing −level_checksum_factor matches the new
    // sum.
    const checksum_case cases[] = {
        { 0.009, object_food, true, "within 0.01" },
        { -0.009, object_food, true, "within 0.01 below" },
        { 0.011, object_food, false, "beyond 0.01" },
        { 0, object_exit, false, "food turned into an exit" },
        { -level_checksum_factor, object_exit, true, "the same with the checksum moved along" },
    };
    const bytes good = encode(square_level());
    for (const checksum_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytes b = good;
        put_f64(b, v14_at::checksum, c.stored);
        // Food cases write the same kind back, so only the stored checksum changes.
        put_i32(b, v14_at::object_kind, c.kind);
        level lev;
        read_result r = read_bytes(b, lev);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.why, c.accepted ? level_error::none : level_error::checksum);
    }
}

TEST(LevelChecksum, SumsInTheWrittenOrder)
{
    // Values chosen so that other groupings round differently (near 1e16 a double steps by 2):
    // each vertex's x + y is formed first, then each polygon's sum, which then joins the total.
    level lev;
    polygon big, small;
    // Near 1e16 the spacing of doubles is 2, so adding the ones one at a time rounds differently
    // from adding their pair sums.
    big.vertices = { { 1e16, 0 }, { 1, 1 }, { 1, 0 } };
    small.vertices = { { 1, 0 }, { 1, 0 }, { 1, 0 } };
    lev.polygons = { big, small };
    decoration deco;
    deco.x = 3;
    deco.y = 1;
    lev.decorations = { deco };
    double big_sum = 0;
    big_sum += 1e16 + 0.0;
    big_sum += 1.0 + 1.0;
    big_sum += 1.0 + 0.0;
    double small_sum = 0;
    for (int i = 0; i < 3; i++)
        small_sum += 1.0 + 0.0;
    double total = 0;
    total += big_sum;
    total += small_sum;
    // The flag adds the decoration's x + y (3 + 1) to the total; without it, decorations are left
    // out.
    EXPECT_EQ(level_checksum(lev, false), total * 3247.764325643);
    // The expected values are built in the same order the reader is expected to use, so EXPECT_EQ
    // can compare exactly.
    EXPECT_EQ(level_checksum(lev, true), (total + (3.0 + 1.0)) * 3247.764325643);
    // Every coordinate straight into the total lands elsewhere.
    EXPECT_NE(level_checksum(lev, false),
              (1e16 + 0.0 + 1.0 + 1.0 + 1.0 + 0.0 + 1.0 + 0.0 + 1.0 + 0.0 + 1.0 + 0.0) * 3247.764325643);

    // An object's x + y + kind is formed before it joins the total: 1 + ((0.1 + 0.3) + 1) is 2.4,
    // other groupings give 2.4000000000000004.
    level objects;
    polygon unit;
    unit.vertices = { { 1, 0 }, { 0, 0 }, { 0, 0 } };
    objects.polygons = { unit };
    level_object obj;
    obj.x = 0.1;
    obj.y = 0.3;
    obj.kind = 1;
    objects.objects = { obj };
    // The object's inner sum (0.1 + 0.3) + 1.0 is formed first and then added to the polygon's
    // 1.0.
    EXPECT_EQ(level_checksum(objects, false), (1.0 + (0.1 + 0.3 + 1.0)) * 3247.764325643);
    EXPECT_NE(level_checksum(objects, false), (1.0 + 0.1 + 0.3 + 1.0) * 3247.764325643);
}

TEST(LevelReader, SectionCounts)
{
    struct count_case { size_t at; double count; level_error why; const char* what; };
    // Counts are truncated toward zero. Polygons and objects must be at least 1, so 0.9 fails.
    // Decorations may be 0, so −0.5 passes, while −1 and 5001 fail.
    const count_case cases[] = {
        { v14_at::polygon_count, 0.9, level_error::polygon_count, "0.9 polygons truncate to 0" },
        { v14_at::polygon_count, 1.9, level_error::none, "1.9 polygons read one" },
        { v14_at::polygon_count, -1, level_error::polygon_count, "negative" },
        { v14_at::object_count, 0.9, level_error::object_count, "0.9 objects" },
        { v14_at::object_count, 1.5, level_error::none, "1.5 objects read one" },
        { v14_at::decoration_count, 0, level_error::none, "no decorations" },
        { v14_at::decoration_count, -0.5, level_error::none, "-0.5 truncates to 0" },
        { v14_at::decoration_count, -1, level_error::decoration_count, "-1 decorations" },
        { v14_at::decoration_count, 5001, level_error::decoration_count, "5001 decorations" },
    };
    const bytes good = encode(square_level());
    for (const count_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytes b = good;
        put_f64(b, c.at, c.count);
        level lev;
        read_result r = read_bytes(b, lev);
        EXPECT_EQ(r.why, c.why);
        // Accepted cases must still hold only what the file holds: one polygon, one object, no
        // decorations.
        if (r.accepted)
        {
            EXPECT_EQ(lev.polygons.size(), 1u);
            EXPECT_EQ(lev.objects.size(), 1u);
            EXPECT_TRUE(lev.decorations.empty());
        }
    }

    // 5000 decorations are allowed when the file holds them.
    level lev = square_level();
    // 5000 default decorations; that count is accepted, so the upper limit is inclusive.
    lev.decorations.resize(5000);
    level back;
    ASSERT_TRUE(read_bytes(encode(lev), back).accepted);
    EXPECT_EQ(back.decorations.size(), 5000u);
}

TEST(LevelReader, RefusesHostileFilesAndLeavesNothingBehind)
{
    // Each of these, read as written, would convert a non-finite or huge double to an integer,
    // allocate or loop for a count the file cannot hold, read uninitialised vertices, or carry a
    // NaN past the checksum test (a NaN difference is not greater than 0.01).
    struct hostile_case
    {
        const char* what;
        void (*damage)(bytes&);
        level_error why;
    };
    // Counts the file has no room for fail on their count, not on a short read. vertices + 24 is
    // the second vertex's y (146 + 16 + 8). A vertex count of 10 is within range but runs past the
    // data, so it gives short_file.
    const hostile_case cases[] = {
        { "NaN polygon count", [](bytes& b) { put_f64(b, v14_at::polygon_count, nan_value); },
          level_error::polygon_count },
        { "infinite polygon count", [](bytes& b) { put_f64(b, v14_at::polygon_count, inf); },
          level_error::polygon_count },
        { "1e300 polygons", [](bytes& b) { put_f64(b, v14_at::polygon_count, 1e300); },
          level_error::polygon_count },
        { "1000 polygons in a small file",
          [](bytes& b) { put_f64(b, v14_at::polygon_count, 1000); }, level_error::polygon_count },
        { "4e9 objects", [](bytes& b) { put_f64(b, v14_at::object_count, 4e9); },
          level_error::object_count },
        { "NaN object count", [](bytes& b) { put_f64(b, v14_at::object_count, nan_value); },
          level_error::object_count },
        { "NaN decoration count",
          [](bytes& b) { put_f64(b, v14_at::decoration_count, nan_value); },
          level_error::decoration_count },
        { "5000 decorations in a small file",
          [](bytes& b) { put_f64(b, v14_at::decoration_count, 5000); },
          level_error::decoration_count },
        { "vertex count 2", [](bytes& b) { put_i32(b, v14_at::vertex_count, 2); },
          level_error::vertex_count },
        { "vertex count 1001", [](bytes& b) { put_i32(b, v14_at::vertex_count, 1001); },
          level_error::vertex_count },
        { "negative vertex count", [](bytes& b) { put_i32(b, v14_at::vertex_count, -4); },
          level_error::vertex_count },
        { "NaN vertex x", [](bytes& b) { put_f64(b, v14_at::vertices, nan_value); },
          level_error::bad_coordinate },
        { "infinite vertex y", [](bytes& b) { put_f64(b, v14_at::vertices + 24, -inf); },
          level_error::bad_coordinate },
        { "NaN object y", [](bytes& b) { put_f64(b, v14_at::object + 8, nan_value); },
          level_error::bad_coordinate },
        { "vertices beyond the end", [](bytes& b) { put_i32(b, v14_at::vertex_count, 10); },
          level_error::short_file },
        { "cut inside the vertices", [](bytes& b) { b.resize(v14_at::vertices + 40); },
          level_error::polygon_count },     // no room left for even one polygon
        { "cut inside the object", [](bytes& b) { b.resize(v14_at::object + 20); },
          level_error::object_count },
        { "cut before the decoration count", [](bytes& b) { b.resize(v14_at::decoration_count); },
          level_error::short_file },
        { "cut inside the names", [](bytes& b) { b.resize(60); }, level_error::short_file },
    };
    const bytes good = encode(square_level());
    for (const hostile_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytes b = good;
        c.damage(b);
        // Read over a level that holds an accepted file: nothing of it may survive in the lists.
        level lev;
        // The level first holds an accepted file, so the checks below show a failed read empties
        // the lists and leaves the bounds as they were.
        ASSERT_TRUE(read_bytes(good, lev).accepted);
        const vec2 bounds_min = lev.bounds_min, bounds_max = lev.bounds_max;
        level_error why = level_error::none;
        EXPECT_FALSE(read_level_memory(lev, b.data(), b.size(), &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(lev.polygons.empty());
        EXPECT_TRUE(lev.objects.empty());
        EXPECT_TRUE(lev.decorations.empty());
        EXPECT_EQ(lev.bounds_min, bounds_min);
        EXPECT_EQ(lev.bounds_max, bounds_max);
    }

    // A NaN decoration coordinate makes the computed checksum NaN, which must fail the test.
    level with_deco = square_level();
    with_deco.decorations.resize(1);
    bytes b = encode(with_deco);
    // With no trailer the first decoration record starts at end, and offset 30 in it is one of its
    // coordinates.
    put_f64(b, v14_at::end + 30, nan_value);
    level lev;
    EXPECT_EQ(read_bytes(b, lev).why, level_error::checksum);

    // Version 6 has its own record sizes: 20-byte objects, polygons without the flag.
    b = encode(square_level(), 6);
    // One byte short of the 20-byte object, so the object count cannot be met.
    b.resize(v6_at::object + 19);
    EXPECT_EQ(read_bytes(b, lev).why, level_error::object_count);
    // Growing back to end pads one zero byte, and the file is accepted again.
    b.resize(v6_at::end);
    EXPECT_TRUE(read_bytes(b, lev).accepted);
    put_i32(b, v6_at::vertex_count, 10);
    // Ten vertices need 160 bytes from 112, more than the version 6 file holds.
    EXPECT_EQ(read_bytes(b, lev).why, level_error::short_file);
    // A fresh encode, since the previous buffer's vertex count was damaged.
    b = encode(square_level(), 6);
    put_i32(b, v6_at::vertex_count, 1001);
    EXPECT_EQ(read_bytes(b, lev).why, level_error::vertex_count);
}

TEST(LevelReader, ReadsRegularFilesOnlyAndWithinItsBound)
{
    temp_dir dir;
    // Counts a size-less stream could not check: reading them from a pipe used to reserve for
    // 1e18 polygons (an abort) or 1e9 objects (gigabytes).
    bytes polygons_1e18 = encode(square_level()), objects_1e9 = encode(square_level());
    // These counts would fail against a regular file's size; here they show a pipe is refused
    // before any count is read.
    put_f64(polygons_1e18, v14_at::polygon_count, 1e18);
    put_f64(objects_1e9, v14_at::object_count, 1e9);

    // A FIFO with no writer would block an open for reading, which this case must not do.
    ASSERT_EQ(mkfifo(dir.file("fifo.lev").c_str(), 0644), 0);
    const std::string big = dir.file("big.lev");
    {
        const bytes good = encode(square_level());
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fwrite(good.data(), 1, good.size(), f), good.size());
        std::fclose(f);
    }
    // truncate extends the file with zero bytes to one past max_level_file_size, so only the size
    // can cause the rejection.
    ASSERT_EQ(truncate(big.c_str(), off_t(max_level_file_size) + 1), 0);

    struct source_case { std::string path; bytes piped; level_error why; };
    const source_case cases[] = {
        { "pipe", polygons_1e18, level_error::not_regular },
        { "pipe", objects_1e9, level_error::not_regular },
        { dir.file("fifo.lev"), {}, level_error::not_regular },   // no writer: an open would wait
        { dir.path, {}, level_error::not_regular },
        { "/dev/zero", {}, level_error::not_regular },
        { big, {}, level_error::too_large },
        { dir.file("absent.lev"), {}, level_error::cannot_open },
    };
    // If a read blocks, SIGALRM's default action ends the test run after 20 seconds instead of
    // hanging it.
    alarm(20);
    for (const source_case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        int ends[2] = { -1, -1 };
        if (path == "pipe")
        {
            ASSERT_EQ(pipe(ends), 0);
            // The whole file goes into the pipe before the read, and closing the write end below
            // gives the reader end-of-file.
            ASSERT_EQ(write(ends[1], c.piped.data(), c.piped.size()), ssize_t(c.piped.size()));
            close(ends[1]);
            // The read end is reached by path through /dev/fd, so read_level opens a pipe rather
            // than a regular file.
            path = "/dev/fd/" + std::to_string(ends[0]);
        }
        level lev;
        level_error why = level_error::none;
        EXPECT_FALSE(read_level(lev, path.c_str(), &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(lev.polygons.empty());
        // Only pipe cases opened descriptors; ends stays −1 otherwise.
        if (ends[0] >= 0)
            close(ends[0]);
    }
    // Cancels the pending alarm so it cannot fire in later tests.
    alarm(0);
}

TEST(LevelReader, OptionalTrailer)
{
    level lev = square_level();
    for (int i = 0; i < trailer_block_size; i++)
    {
        // The two blocks get opposite patterns, so a mix-up between them would show in the
        // comparisons.
        lev.trailer_blocks[0][i] = static_cast<unsigned char>(i);
        lev.trailer_blocks[1][i] = static_cast<unsigned char>(255 - i);
    }
    struct trailer_case
    {
        const char* what;
        int version;
        void (*damage)(bytes&);
        bool first_kept, second_kept;
    };
    // Every case is still accepted. Junk after the trailer is ignored. A bad or missing end marker
    // drops only the first block, and a bad start marker or no trailer drops both. b[v14_at::end]
    // is the trailer's first byte.
    const trailer_case cases[] = {
        { "intact", 14, [](bytes&) {}, true, true },
        { "intact, version 6", 6, [](bytes&) {}, true, true },
        { "followed by junk", 14, [](bytes& b) { b.insert(b.end(), 7, 0xEE); }, true, true },
        { "bad end marker", 14, [](bytes& b) { b[b.size() - 1] = 0x01; }, false, true },
        { "end marker missing", 14, [](bytes& b) { b.erase(b.end() - 4, b.end()); }, false, true },
        { "bad start marker", 14, [](bytes& b) { b[v14_at::end] ^= 0xFF; }, false, false },
        { "no trailer at all", 14, [](bytes& b) { b.resize(v14_at::end); }, false, false },
        { "no trailer, version 6", 6, [](bytes& b) { b.resize(v6_at::end); }, false, false },
    };
    for (const trailer_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytes b = encode(lev, c.version, true);
        c.damage(b);
        level back;
        // Filled with 0x55 so a dropped block is seen to be zeroed, not left unchanged.
        std::memset(back.trailer_blocks, 0x55, sizeof back.trailer_blocks);
        ASSERT_TRUE(read_bytes(b, back).accepted);
        unsigned char zero[trailer_block_size] = {};
        EXPECT_EQ(std::memcmp(back.trailer_blocks[0], c.first_kept ? lev.trailer_blocks[0] : zero,
                              trailer_block_size), 0);
        EXPECT_EQ(std::memcmp(back.trailer_blocks[1], c.second_kept ? lev.trailer_blocks[1] : zero,
                              trailer_block_size), 0);
    }
}

TEST(LevelReader, BoundsSkipPassivePolygonsButTheSeed)
{
    level lev = square_level();
    // The passive polygon comes first, and only its first vertex (−100, 50) seeds the box. Joined
    // with the ground square this gives min (−100, 0) and max (10, 50), and the points at 500 and
    // 400 are left out.
    const polygon passive = stored_polygon({ { -100, 50 }, { 500, -500 }, { 400, 400 } }, 1);
    const polygon ground = stored_polygon({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    lev.polygons = { passive, ground };
    level back;
    ASSERT_TRUE(read_bytes(encode(lev), back).accepted);
    EXPECT_EQ(back.bounds_min, (vec2{ -100, 0 }));
    EXPECT_EQ(back.bounds_max, (vec2{ 10, 50 }));

    // Active first polygon: the plain box.
    lev.polygons = { ground, passive };
    ASSERT_TRUE(read_bytes(encode(lev), back).accepted);
    EXPECT_EQ(back.bounds_min, (vec2{ 0, 0 }));
    EXPECT_EQ(back.bounds_max, (vec2{ 10, 10 }));
}

TEST(LevelReader, ManyPolygonsKeepTheirVertices)
{
    level lev = square_level();
    // 700 polygons of 3 to 42 vertices; coordinates are multiples of 0.125 and 0.5, exact in
    // binary, so exact equality holds after the round trip.
    for (int p = 0; p < 700; p++)
    {
        polygon poly;
        int n = 3 + p % 40;
        for (int v = 0; v < n; v++)
            poly.vertices.push_back({ p + v * 0.125, -p - v * 0.5 });
        // vertex_count is set by hand to match the vertex list; the test expects the reader to set
        // it to the number of vertices read.
        poly.vertex_count = uint32_t(n);
        lev.polygons.push_back(poly);
    }
    level back;
    ASSERT_TRUE(read_bytes(encode(lev), back).accepted);
    ASSERT_EQ(back.polygons.size(), lev.polygons.size());
    for (size_t p = 0; p < lev.polygons.size(); p++)
    {
        ASSERT_EQ(back.polygons[p].vertices.size(), lev.polygons[p].vertices.size()) << p;
        EXPECT_EQ(back.polygons[p].vertex_count, lev.polygons[p].vertices.size());
        for (size_t v = 0; v < lev.polygons[p].vertices.size(); v++)
            ASSERT_EQ(back.polygons[p].vertices[v], lev.polygons[p].vertices[v]) << p << " " << v;
    }
}
