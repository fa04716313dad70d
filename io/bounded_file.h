// io/bounded_file.h — reading files that may be hostile or unlucky. Opening never waits (a FIFO
// or a terminal cannot hang the program), only regular files are read, and no read goes past a
// size the caller gives, so a file costs no more memory than its caller allows. POSIX only and
// no other dependency, so that every library of the program, headless or not, reads through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class file_status
{
    ok,
    missing,        // the file does not exist (ENOENT): callers may take their defaults
    cannot_open,    // open or fstat failed otherwise (permissions, I/O error, ...): see `error`
    not_regular,    // a directory, FIFO, device or socket
    too_large,      // longer than the caller allows
    read_failed,    // a read failed (see `error`), or the file ended before its measured size
};

struct file_outcome
{
    file_status status = file_status::ok;
    int error = 0;      // errno of the failed call; 0 when no call failed

    bool ok() const { return status == file_status::ok; }
};

// Words for a message: the system's text for `error` ("Permission denied"), else "not a regular
// file", "file too large", "file changed while being read".
std::string file_outcome_text(const file_outcome& outcome);

// An open regular file, closed by the destructor.
struct regular_file
{
    regular_file() = default;
    ~regular_file();
    regular_file(const regular_file&) = delete;
    regular_file& operator=(const regular_file&) = delete;

    // Opens `path` read-only, close-on-exec, without waiting for a writer or a device, and keeps
    // it only when it is a regular file. Closes whatever was open before.
    file_outcome open(const char* path);
    // Reads exactly `n` bytes from the current position (short reads and interruptions are
    // continued); read_failed when the file ends first.
    file_outcome read_exactly(void* to, size_t n);
    void close();

    int fd = -1;
    uint64_t size = 0;      // as measured at open
};

// What a file longer than the caller's maximum gets.
enum class oversize
{
    refuse,         // too_large, nothing read
    keep_prefix,    // its first max_size bytes
};

// Replaces `bytes` with the regular file at `path`, reading at most `max_size` bytes. Allocates
// once, for the measured size (capped); on failure `bytes` is empty.
file_outcome read_regular_file(const char* path, size_t max_size, std::vector<unsigned char>& bytes,
                               oversize beyond = oversize::refuse);

// The same checks for a reader that needs a C stream (libpng, the archive). The stream is at the
// first byte and owned by the caller; `size` is the file's size. Null (and `outcome` says why)
// when the file is not a regular file of at most `max_size` bytes or cannot be opened.
FILE* open_regular_stream(const char* path, uint64_t max_size, uint64_t& size, file_outcome& outcome);

// Replaces `bytes` with the next `size` bytes of `stream` (everything to its end when size is
// negative), read in pieces, so that a size that is wrong — a directory measures as huge — never
// sizes an allocation by itself. False when the stream is null, ends early or fails; `bytes` then
// holds what was read.
[[nodiscard]] bool read_stream_bytes(FILE* stream, long size, std::vector<unsigned char>& bytes);

// Test seam: every later open of exactly `path` fails with errno `error`, as for a file the user
// may not read (which a test run as root could not otherwise show). A null path turns it off.
void fail_opens_of(const char* path, int error);
