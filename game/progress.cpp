// game/progress.cpp — progress block, checksum and file formats.
#include "game/progress.h"

#include "game/replay.h"
#include "game/save_file.h"
#include "io/byte_order.h"

#include <cstdio>

namespace {

// The file as a sequence of 32-bit values; a read past the end leaves the target as it was.
struct value_reader
{
    const unsigned char* data;
    size_t size;
    size_t offset = 0;

    size_t remaining_values() const { return (size - offset) / 4; }

    bool read(int32_t& out)
    {
        if (size - offset < 4)
            return false;
        out = get_i32(data + offset);
        offset += 4;
        return true;
    }

    void read_into(int32_t* values, int count)
    {
        for (int i = 0; i < count && read(values[i]); i++)
        {
        }
    }
};

// The oldest file has no checksum, so damage shows only in its values: 0 (no run finishes at once),
// a negative other than -1, or more than a replay can hold. Such a value would stand as a best time
// no run can beat; it becomes "not finished".
int32_t oldest_format_time(int32_t t)
{
    return t == -1 || (t > 0 && t <= longest_replay_time) ? t : -1;
}

// Bounded, so a path that names an endless device cannot hang or exhaust the program; beyond
// 1 MiB only the bindings of an absurd level count could lie.
const size_t max_read = size_t(1) << 20;

} // namespace

progress default_progress()
{
    progress p;
    for (int32_t& t : p.best_times)
        t = -1;
    for (int i = 0; i < binding_count; i++)
        p.key_bindings[i] = default_key_bindings[i];
    return p;
}

int32_t progress_checksum(const int32_t best_times[builtin_level_count])
{
    uint32_t h = 13371337u;
    for (uint32_t i = 0; i < builtin_level_count; i++)
        h = h + (static_cast<uint32_t>(best_times[i]) ^ (i * 9221894u));
    return static_cast<int32_t>(h);
}

std::vector<unsigned char> encode_progress(const progress& p)
{
    std::vector<unsigned char> out;
    out.reserve(progress_file_size);
    put_i32(out, progress_magic);
    put_i32(out, builtin_level_count);
    put_i32(out, progress_checksum(p.best_times));
    for (int32_t t : p.best_times)
        put_i32(out, t);
    for (int32_t k : p.key_bindings)
        put_i32(out, k);
    return out;
}

bool write_progress(const progress& p, const char* path)
{
    std::vector<unsigned char> bytes = encode_progress(p);
    return write_file_atomically(path, bytes.data(), bytes.size());
}

bool parse_progress(progress& p, const unsigned char* data, size_t size, progress_format* found)
{
    progress_format format = progress_format::unrecognised;
    bool valid = true;
    p = default_progress();
    value_reader in{ data, data ? size : 0 };
    int32_t first = 0;
    if (!in.read(first))
        format = progress_format::unrecognised;
    else if (first >= -1)
    {
        format = progress_format::oldest;
        p.best_times[0] = first;
        in.read_into(p.best_times + 1, builtin_level_count - 1);
        for (int32_t& t : p.best_times)
            t = oldest_format_time(t);
    }
    else if (first == progress_magic_keyed)
    {
        format = progress_format::keyed;
        in.read_into(p.best_times, builtin_level_count);
        in.read_into(p.key_bindings, binding_count);
    }
    else if (first == progress_magic)
    {
        format = progress_format::current;
        int32_t count = 0, stored = 0;
        // Without a stored checksum no time can be read either: nothing to verify.
        if (in.read(count) && in.read(stored))
        {
            if (count < 0)
                count = 0;
            int taken = count < builtin_level_count ? count : builtin_level_count;
            in.read_into(p.best_times, taken);
            // Skip the times the block has no room for; a count beyond the file ends it here.
            size_t skipped = static_cast<size_t>(count - taken);
            if (skipped <= in.remaining_values())
            {
                in.offset += skipped * 4;
                in.read_into(p.key_bindings, binding_count);
            }
            else
                in.offset = in.size;
            valid = progress_checksum(p.best_times) == stored;
        }
    }
    if (found)
        *found = format;
    return valid;
}

bool read_progress(progress& p, const char* path, progress_format* found)
{
    progress_format format = progress_format::missing;
    std::vector<unsigned char> bytes;
    file_outcome outcome;
    if (!read_file_bytes(path, bytes, max_read, &outcome))
    {
        p = default_progress();
        // Only a file that is not there means a first start; anything else may hold best times.
        if (outcome.status != file_status::missing)
        {
            format = progress_format::unreadable;
            std::fprintf(stderr, "cannot read %s: %s (playing with defaults; the file is left as it is)\n",
                         path, file_outcome_text(outcome).c_str());
        }
        if (found)
            *found = format;
        return true;
    }
    bool valid = parse_progress(p, bytes.data(), bytes.size(), &format);
    if (format == progress_format::oldest)
        (void)write_progress(p, path);    // as when saving later: a failed write changes nothing
    if (found)
        *found = format;
    return valid;
}
