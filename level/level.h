// level/level.h — the in-memory level (polygons, objects, decorations, header texts) and its file
// format: reading, checking and writing "POT" level files of versions 6 and 14.
// Coordinates are as stored in the file (y down), except object y, which the reader negates so
// that objects are held with y up like the physics.
#pragma once

#include "physics/vec2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const int max_polygon_vertices = 1000;
const int min_polygon_vertices = 3;
const int max_decorations = 5000;
const int trailer_block_size = 344;
const int32_t trailer_start_marker = 6754362;
const int32_t trailer_end_marker = 8674642;
const double level_checksum_factor = 3247.764325643;
// Largest level file read (16 MiB: some 300,000 polygons or 600,000 objects). Read whole before
// parsing, so that every count is checked against the bytes that really follow it.
const size_t max_level_file_size = size_t(16) << 20;

enum object_kind : int32_t
{
    object_exit = 1,
    object_food = 2,
    object_killer = 3,
    object_start = 4,
};

struct polygon
{
    std::vector<vec2> vertices;     // file order; the last joins the first
    uint32_t vertex_count = 0;      // == vertices.size(), 3..1000 in an accepted file
    int32_t passive = 0;            // non-zero: no bounds, collision or mesh (version 14 only)
};

struct level_object
{
    double x = 0, y = 0;            // y negated by the reader: up is positive
    int32_t kind = 0;               // object_kind
    int32_t effect = 0;             // food: 1..4 turns gravity to up, down, left, right
    int32_t extra = 0;              // carried, never interpreted
    int32_t active = 0;             // set by the collision world build; cleared when food is taken
};

struct decoration
{
    char name_1[10] = {}, name_2[10] = {}, name_3[10] = {};
    double x = 0, y = 0;
    int32_t param_1 = 0, param_2 = 0;
};

struct level
{
    int32_t level_id = 0;
    std::vector<polygon> polygons;
    std::vector<level_object> objects;
    std::vector<decoration> decorations;
    vec2 bounds_min = { 0, 0 };     // of non-passive vertices, seeded by the first vertex
    vec2 bounds_max = { 0, 0 };
    char level_name[51] = {};
    char set_name[16] = {};
    char ground_name[10] = {};      // may fill all 10 bytes without a terminator
    char sky_name[10] = {};
    unsigned char trailer_blocks[2][trailer_block_size] = {};
    int32_t version = 0;            // of the file last read: 6 or 14 (0 before any "POT" file)
};

// Why read_level refused a file, in the order the checks run.
enum class level_error
{
    none,
    cannot_open,
    not_regular,        // a directory, FIFO or device: never read
    too_large,          // above max_level_file_size
    bad_magic,          // shorter than 5 bytes or not "POT"
    unknown_version,    // not 06 or 14
    short_header,
    header_range,       // checksum + check_a/b/c outside their ranges
    polygon_count,      // below 1, not finite, or more than the file can hold
    vertex_count,       // outside 3..1000
    short_file,         // a count, vertices, objects or decorations cut short
    bad_coordinate,     // a vertex or object coordinate that is NaN or infinite
    object_count,       // below 1, not finite, or more than the file can hold
    decoration_count,   // below 0, above 5000, not finite, or more than the file can hold
    checksum,           // computed and stored checksum differ by more than 0.01, or either is NaN
};

// Words for an error, for tools and logs ("checksum mismatch", ...).
const char* level_error_text(level_error e);

// Destroys every polygon and empties the three lists; the other fields keep their values.
void clear_level(level& lev);

// Reads the regular file at `path`, appending to the lists (call clear_level first). Returns false
// for any file the format does not allow, and for one that is not a regular file or is larger than
// max_level_file_size; `why`, when given, names the first check that refused it. A
// refused file leaves the lists empty, the bounds unchanged and, except when the refusal came after
// the trailer, the trailer blocks zero. Objects' `active` is left 0. Prints nothing.
[[nodiscard]] bool read_level(level& lev, const char* path, level_error* why = nullptr);
// The same from bytes in memory (fuzzing, tests).
[[nodiscard]] bool read_level_memory(level& lev, const unsigned char* data, size_t size,
                                     level_error* why = nullptr);

// The weighted coordinate sum of the level as it stands, times level_checksum_factor. Objects'
// y enter with the sign they have now (the reader calls this before negating them).
double level_checksum(const level& lev, bool include_decorations);

// Writing, for tests, tools and the built-in levels. `lev` holds objects with y up (as in memory);
// the writer stores -y. The header's checksum is computed, check_a/b/c are chosen inside their
// ranges, and the trailer (lev.trailer_blocks between the two markers) is written when
// `with_trailer`. Version 6 has no passive flags, effects, extras or decorations: they are dropped,
// and level_name is cut to 14 characters. The writer stores what it is given (also vertex counts
// the reader refuses), so tests can make damaged files; write_level is false when the file cannot
// be written completely.
struct level_write_options
{
    int version = 14;               // 6 or 14
    bool with_trailer = false;
};
[[nodiscard]] std::vector<unsigned char> encode_level(const level& lev, level_write_options options = {});
[[nodiscard]] bool write_level(const level& lev, const char* path, level_write_options options = {});
