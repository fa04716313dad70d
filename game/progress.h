// game/progress.h — the progress block (best time per built-in level, six key bindings) and the
// progress file that keeps it between runs of the program.
//
// Current file, little-endian, 56 bytes: magic −65533, level count 5, checksum of the best times,
// best_times[5], key_bindings[6]. Still read: magic −65534 followed by the eleven values (no
// count, no checksum), and the oldest file, which is just the five best times (no magic: its first
// value is ≥ −1).
#pragma once

#include "framework/key_codes.h"
#include "level/builtin_level_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

const int binding_count = 6;
const int32_t progress_magic = -65533;
const int32_t progress_magic_keyed = -65534;
const int progress_file_size = 56;
const char* const default_progress_path = "state.dat";

// Indexes of key_bindings, and their default key codes (window-system numbering, as stored).
enum key_binding : int
{
    binding_throttle,
    binding_brake,
    binding_rotate_left,    // drives kick_ccw
    binding_rotate_right,   // drives kick_cw
    binding_alovolt,        // drives both kicks
    binding_flip,           // drives turn
};
const int32_t default_key_bindings[binding_count] = { ovk::key_up, ovk::key_down, ovk::key_left,
                                                      ovk::key_right, ovk::key_s, ovk::key_space };

// The eleven values as one block: the two arrays are adjacent, times first, as in the file.
struct progress
{
    int32_t best_times[builtin_level_count];        // hundredths of a second; -1: never finished
    int32_t key_bindings[binding_count];
};
static_assert(sizeof(progress) == 44, "the progress block is eleven adjacent 32-bit values");

// What read_progress found.
enum class progress_format
{
    missing,        // no file: defaults
    unreadable,     // a file that cannot be read (permissions, I/O error, not a regular file):
                    // defaults, and the file must not be saved over for the rest of the session
    current,        // magic −65533
    keyed,          // magic −65534: taken as read, not rewritten
    oldest,         // five times, no magic: upgraded to the current format on reading; a value
                    // no run can have (0, below -1, above longest_replay_time) becomes -1
    unrecognised,   // another magic below −1, or fewer than 4 bytes: defaults
};

// Every best time -1 and the default keys.
progress default_progress();

// h = 13371337 + Σ (best_times[i] XOR i · 9221894), wrapping at 32 bits. Keys are not covered.
int32_t progress_checksum(const int32_t best_times[builtin_level_count]);

// The current format, 56 bytes.
std::vector<unsigned char> encode_progress(const progress& p);

// Writes the current format (atomically: a failed save keeps the previous file). False when the
// file cannot be written.
[[nodiscard]] bool write_progress(const progress& p, const char* path = default_progress_path);

// Fills `p` from the file's bytes without writing anything. Returns false only when a current-format
// file fails its checksum; the values read then stay in `p`.
//
// A file shorter than its format needs: what it holds is read, everything after it keeps its
// default (-1 for a time, the default key for a binding), and the checksum verdict is taken over
// the block as filled. A truncated file therefore never yields unread values, and cutting a file
// short cannot pass off changed times.
//
// A current-format file whose count is not 5 (the program never writes one): the first
// min(count, 5) stored times are taken, the rest are -1; the bindings are read from after all
// `count` stored times; a negative count counts as 0. The verdict compares the stored checksum with
// that of the five times as taken.
[[nodiscard]] bool parse_progress(progress& p, const unsigned char* data, size_t size,
                                  progress_format* found = nullptr);

// Reads the file at `path` into `p` (defaults when there is none) and upgrades an oldest-format
// file by writing it back at once in the current format. Same result as parse_progress. A file
// that exists but cannot be read gives the defaults too, is reported as `unreadable` and by one
// line on standard error naming it and the error, and is left untouched; the caller must not save
// over it, or every best time in it would be lost. At most its first 1 MiB is read: beyond that
// only the bindings of an absurd level count could lie.
[[nodiscard]] bool read_progress(progress& p, const char* path = default_progress_path,
                                 progress_format* found = nullptr);
