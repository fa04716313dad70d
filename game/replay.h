// game/replay.h — the replay record (the control changes of one run, keyed by simulation step)
// and its file: recording helpers, the checksum, writing and reading.
//
// File, little-endian, no padding: magic −65535, level_file (30 bytes, NUL-padded), result,
// last_step, checksum, frame count N, then N frames of (step: int32, flags: 1 byte; bit 0 throttle,
// 1 brake, 2 kick_ccw, 3 kick_cw, 4 turn). A file is 50 + 5·N bytes.
#pragma once

#include "physics/headless_run.h"

#include <cstddef>
#include <cstdint>
#include <vector>

const int32_t replay_magic = -65535;
const int replay_header_size = 50;
const int replay_frame_size = 5;
const int replay_name_bytes = 30;     // bytes of level_file kept in a file
// Most frames a file may hold: a control change on every step of about 1.8 hours of play. Checked
// from the header before anything is read or sized, so a huge or sparse file costs nothing.
const int32_t max_replay_frames = 1 << 24;

// The longest finishing time a replay can hold, in hundredths of a second: its step numbers are
// 32-bit, so a run it records ends by step INT32_MAX, and a step of the game (rate 1000) lasts
// step_base / 1000 time units. About 225 hours.
constexpr int32_t longest_replay_time =
    int32_t((seconds_per_time_unit * (double(INT32_MAX) * (step_base / 1000))) * 100);

struct replay
{
    std::vector<control_frame> frames;  // increasing step order
    char level_file[32] = {};           // under lev/, NUL-terminated; a file keeps 30 bytes
    int32_t result = 0;                 // finish time in hundredths of a second, or -1
    int32_t last_step = 0;              // last step sampled while recording
};

// Empties the frames, the level name and the result; last_step keeps its value.
void clear_replay(replay& r);

bool is_empty(const replay& r);

// The controls of the last frame. Only for a record that is not empty.
bike_controls last_controls(const replay& r);

void append_frame(replay& r, int32_t step, const bike_controls& controls);

// The frames the game's playback applies, for a headless run: its step counter stops at
// last_step − 1, so a frame at last_step or later is never reached and is left out.
std::vector<control_frame> playback_frames(const replay& r);

// How many steps the recording sampled: step numbers 0 to last_step (0 for a damaged last_step).
int32_t recorded_steps(const replay& r);

// The program's own checksum over result, last_step and the frames (not the level name),
// in wrapping 32-bit arithmetic.
int32_t replay_checksum(const replay& r);

// The whole file as bytes.
std::vector<unsigned char> encode_replay(const replay& r);

// Why read_replay refused a file, in the order the checks run.
enum class replay_error
{
    none,
    cannot_open,
    not_regular,    // a directory, FIFO or device: never read
    short_file,     // shorter than the 50-byte header
    bad_magic,
    frame_count,    // negative, more frames than the file holds, or more than max_replay_frames
    level_name,     // not a plain file name (see is_plain_level_name)
    checksum,       // the record is filled from the file all the same
};

// Words for an error, for tools and logs ("checksum mismatch", ...).
const char* replay_error_text(replay_error e);

// Whether a stored level name (its `replay_name_bytes` bytes; it ends at the first NUL or fills
// them) may be looked up under lev/: not empty, no '/', no "..", no control byte. The name is not
// covered by the checksum, so it is checked for itself.
bool is_plain_level_name(const unsigned char* field);

// Saves the record (atomically: a failed save keeps the previous file). False when the file cannot
// be written, also when its directory does not exist.
[[nodiscard]] bool write_replay(const replay& r, const char* path);

// Replaces the record with the file's contents. True only when the stored checksum matches the
// recomputed one. A checksum mismatch leaves the record filled from the file; a file that cannot
// be read or is not a regular file, a wrong magic, a file shorter than its header, a frame count
// that is negative, more than the file holds or above max_replay_frames, or a level name that is
// not plain leaves the record unchanged. Only the header and the frames it counts are read; bytes
// after the last frame are ignored. `why`, when given, names the first check that failed.
[[nodiscard]] bool read_replay(replay& r, const char* path, replay_error* why = nullptr);
// The same from bytes in memory (fuzzing, tools).
[[nodiscard]] bool read_replay_memory(replay& r, const unsigned char* data, size_t size,
                                      replay_error* why = nullptr);
