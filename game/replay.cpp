// game/replay.cpp — replay record, checksum and file.
#include "game/replay.h"

#include "game/save_file.h"
#include "io/byte_order.h"

#include <algorithm>
#include <cstring>

namespace {

// Packs the five controls into bits 0 to 4 of one frame byte, and any nonzero field counts as set.
// For example, throttle and kick_cw set give 1 | 8 = 9.
uint8_t flag_bits(const bike_controls& c)
{
    return static_cast<uint8_t>((c.throttle ? 1 : 0) | (c.brake ? 2 : 0) | (c.kick_ccw ? 4 : 0) |
                                (c.kick_cw ? 8 : 0) | (c.turn ? 16 : 0));
}

// Bits 5 to 7 carry nothing.
bike_controls controls_from_bits(uint8_t bits)
{
    // Every field comes back as exactly 0 or 1. For example, byte 9 gives throttle 1, brake 0,
    // kick_ccw 0, kick_cw 1 and turn 0, so a round trip through flag_bits turns any nonzero field
    // into 1.
    return { uint8_t(bits & 1), uint8_t((bits >> 1) & 1), uint8_t((bits >> 2) & 1), uint8_t((bits >> 3) & 1),
             uint8_t((bits >> 4) & 1) };
}

} // namespace

void clear_replay(replay& r)
{
    r.frames.clear();
    // The whole 32-byte array is zeroed, so the name stays NUL-terminated for strnlen and snprintf
    // readers.
    std::memset(r.level_file, 0, sizeof r.level_file);
    r.result = 0;
}

bool is_empty(const replay& r)
{
    return r.frames.empty();
}

bike_controls last_controls(const replay& r)
{
    // Uses back(), so the record must hold at least one frame.
    return r.frames.back().controls;
}

void append_frame(replay& r, int32_t step, const bike_controls& c)
{
    // Frames are appended without any check of order. The increasing step order of frames depends
    // on the caller passing rising steps.
    r.frames.push_back({ step, c });
}

int32_t replay_checksum(const replay& r)
{
    // Unsigned arithmetic wraps by definition; the signed overflow it stands for is undefined.
    uint32_t n = static_cast<uint32_t>(r.frames.size());
    // The seed mixes last_step, the frame count and the result; the level name is not part of it.
    // With everything zero it is 493456, and after the next line it is 13864690.
    uint32_t h = (static_cast<uint32_t>(r.last_step) * 4931u + n + 493456u) ^ static_cast<uint32_t>(r.result);
    h = h + 13371234u;
    for (const control_frame& f : r.frames)
    {
        const bike_controls& c = f.controls;
        // a and b each put four controls in separate bytes, one control apart. A frame at step 10
        // with only throttle = 1 adds 1 + 0 + 10 · 219 = 2191.
        uint32_t a = c.throttle + 256u * c.brake + 65536u * c.kick_ccw + 16777216u * c.kick_cw;
        uint32_t b = c.brake + 256u * c.kick_ccw + 65536u * c.kick_cw + 16777216u * c.turn;
        h = h + a + b + static_cast<uint32_t>(f.step) * 219u;
    }
    return static_cast<int32_t>(h);
}

std::vector<unsigned char> encode_replay(const replay& r)
{
    std::vector<unsigned char> out;
    // The exact file size, 50 + 5 · N bytes, so the vector never reallocates.
    out.reserve(replay_header_size + replay_frame_size * r.frames.size());
    put_u32(out, static_cast<uint32_t>(replay_magic));
    // Up to the terminator, then zeros: whatever follows a NUL in memory stays out of the file.
    size_t name_length = strnlen(r.level_file, replay_name_bytes);
    out.insert(out.end(), r.level_file, r.level_file + name_length);
    // Pads to exactly 30 bytes. A name of 30 or more characters is cut at 30 and has no NUL in the
    // file; the reader bounds it by replay_name_bytes.
    out.insert(out.end(), replay_name_bytes - name_length, 0);
    put_u32(out, static_cast<uint32_t>(r.result));
    put_u32(out, static_cast<uint32_t>(r.last_step));
    // The checksum is computed from the record here, so a record that was edited after loading is
    // written with a matching value. The fields follow the offsets that read_replay_memory uses:
    // result at 34, last_step at 38, checksum at 42, count at 46.
    put_u32(out, static_cast<uint32_t>(replay_checksum(r)));
    put_u32(out, static_cast<uint32_t>(r.frames.size()));
    for (const control_frame& f : r.frames)
    {
        put_u32(out, static_cast<uint32_t>(f.step));
        out.push_back(flag_bits(f.controls));
    }
    return out;
}

bool write_replay(const replay& r, const char* path)
{
    std::vector<unsigned char> bytes = encode_replay(r);
    // On failure, errno comes from write_file_atomically, which save_replay then reports.
    return write_file_atomically(path, bytes.data(), bytes.size());
}

const char* replay_error_text(replay_error e)
{
    switch (e)
    {
    case replay_error::none: return "valid";
    case replay_error::cannot_open: return "cannot open file";
    case replay_error::not_regular: return "not a regular file";
    case replay_error::short_file: return "file cut short";
    case replay_error::bad_magic: return "not a replay file";
    case replay_error::frame_count: return "bad frame count";
    case replay_error::level_name: return "bad level name";
    case replay_error::checksum: return "checksum mismatch";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown error";
}

bool is_plain_level_name(const unsigned char* field)
{
    // Bounded at 30 bytes, so a field with no NUL has length 30.
    const size_t length = strnlen(reinterpret_cast<const char*>(field), replay_name_bytes);
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; i++)
    {
        const unsigned char c = field[i];
        // Rejects control bytes, DEL, '/', and any '.' followed by another '.'. For example,
        // "a..b" fails at index 1. Bytes of 0x80 and above pass.
        if (c < 0x20 || c == 0x7f || c == '/' || (c == '.' && i + 1 < length && field[i + 1] == '.'))
            return false;
    }
    // A lone "." is refused, but ".x" or "x." are accepted.
    return !(length == 1 && field[0] == '.');
}

bool read_replay_memory(replay& r, const unsigned char* data, size_t size, replay_error* why)
{
    replay_error ignored;
    // Lets every branch write the error without checking `why` for null.
    replay_error& error = why ? *why : ignored;
    if (!data || size < static_cast<size_t>(replay_header_size))
    {
        // Four bytes are enough to tell a foreign file from a truncated replay.
        error = data && size >= 4 && get_i32(data) != replay_magic ? replay_error::bad_magic
                                                                   : replay_error::short_file;
        return false;
    }
    if (get_i32(data) != replay_magic)
    {
        error = replay_error::bad_magic;
        return false;
    }
    const int32_t count = get_i32(data + 46);
    // The count is checked against the bytes present before it sizes anything.
    if (count < 0 || count > max_replay_frames ||
        static_cast<size_t>(count) > (size - replay_header_size) / replay_frame_size)
    {
        error = replay_error::frame_count;
        return false;
    }
    // It becomes part of a path ("lev/%s"), and nothing vouches for it.
    if (!is_plain_level_name(data + 4))
    {
        error = replay_error::level_name;
        return false;
    }

    // Nothing in r changes before this point, so every earlier refusal leaves the record as it
    // was. Zeroing before the 30-byte copy keeps bytes 30 and 31 NUL.
    std::memset(r.level_file, 0, sizeof r.level_file);
    std::memcpy(r.level_file, data + 4, replay_name_bytes);
    r.result = get_i32(data + 34);
    r.last_step = get_i32(data + 38);
    const int32_t stored = get_i32(data + 42);
    r.frames.assign(static_cast<size_t>(count), control_frame{});
    const unsigned char* p = data + replay_header_size;
    for (control_frame& f : r.frames)
    {
        f.step = get_i32(p);
        // Bits 5 to 7 are dropped here, so re-encoding can give a different byte. The checksum
        // never sees those bits.
        f.controls = controls_from_bits(p[4]);
        p += replay_frame_size;
    }
    // A mismatch still leaves r fully filled from the data.
    const bool valid = replay_checksum(r) == stored;
    error = valid ? replay_error::none : replay_error::checksum;
    return valid;
}

bool read_replay(replay& r, const char* path, replay_error* why)
{
    replay_error ignored;
    replay_error& error = why ? *why : ignored;
    regular_file file;
    const file_outcome opened = file.open(path);
    if (!opened.ok())
    {
        error = opened.status == file_status::not_regular ? replay_error::not_regular
                                                          : replay_error::cannot_open;
        return false;
    }
    // The header first: its count, checked against the file's size, bounds what is read next.
    std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uint64_t>(file.size, replay_header_size)));
    if (!file.read_exactly(bytes.data(), bytes.size()).ok())
    {
        error = replay_error::cannot_open;
        return false;
    }
    if (bytes.size() == static_cast<size_t>(replay_header_size))
    {
        const int32_t count = get_i32(bytes.data() + 46);
        // These repeat the parser's checks, against file.size in 64 bits. When any check fails,
        // only the header is passed on, and the parser produces the same refusal: a positive count
        // with no frame bytes fails its room check.
        if (get_i32(bytes.data()) == replay_magic && count >= 0 && count <= max_replay_frames &&
            static_cast<uint64_t>(count) <= (file.size - replay_header_size) / replay_frame_size)
        {
            // Exactly the counted frames are read; trailing bytes stay unread.
            bytes.resize(replay_header_size + replay_frame_size * static_cast<size_t>(count));
            if (!file.read_exactly(bytes.data() + replay_header_size, bytes.size() - replay_header_size).ok())
            {
                error = replay_error::cannot_open;
                return false;
            }
        }
    }
    // Every verdict, a refused header's too, comes from the one parser.
    return read_replay_memory(r, bytes.data(), bytes.size(), why);
}

std::vector<control_frame> playback_frames(const replay& r)
{
    std::vector<control_frame> frames;
    frames.reserve(r.frames.size());
    // With last_step 100, a frame at step 99 is kept and a frame at step 100 is dropped.
    for (const control_frame& f : r.frames)
        if (f.step < r.last_step)
            frames.push_back(f);
    return frames;
}

int32_t recorded_steps(const replay& r)
{
    if (r.last_step < 0)
        return 0;
    // Adding 1 to INT32_MAX would overflow, so that value saturates. last_step 499 gives 500
    // steps.
    return r.last_step == INT32_MAX ? INT32_MAX : r.last_step + 1;
}
