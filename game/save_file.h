// game/save_file.h — whole files on disk: reading one with a bound, and saving one so that a
// crash, a full disk or a failed write never leaves a half-written replay or progress file behind:
// the bytes go to a temporary file in the same directory, are flushed to the disk, and only then
// replace the old file by a rename.
#pragma once

#include "io/bounded_file.h"

#include <cstddef>
#include <vector>

// Replaces `bytes` with the regular file at `path`, at most its first `max_size` bytes. False
// when it cannot be opened, is not a regular file (a directory, a FIFO, a device: none is read,
// so none can hang or exhaust the program) or a read fails; `bytes` is then empty and
// `outcome`, when given, says why.
[[nodiscard]] bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes,
                                   size_t max_size, file_outcome* outcome = nullptr);

// Writes `size` bytes as the file at `path`. On success the file holds exactly these bytes; on
// failure the previous file (if any) is untouched, no temporary file is left and errno says why.
// A path that is a symbolic link is written through: the link stays and its target is replaced.
// Prints nothing.
[[nodiscard]] bool write_file_atomically(const char* path, const void* data, size_t size);

// Creates the directory `path` unless it exists, with permission bits `mode` (less the umask; an
// existing directory keeps its own). True when it exists as a directory afterwards; otherwise errno
// says why (ENOTDIR when a file has the name).
[[nodiscard]] bool ensure_directory(const char* path, unsigned mode = 0777);

// The one line a failed save prints on standard output: "could not save <path>: <error text>".
void report_save_failure(const char* path, int error);

// Test seam: every later save stops after writing `bytes` bytes of its temporary file and fails
// with ENOSPC, as it would on a full disk. A negative value (the default) turns the failure off.
void fail_saves_after(long long bytes);
