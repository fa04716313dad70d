// game/save_file.h — saving a whole file so that a crash, a full disk or a failed write never
// leaves a half-written replay or progress file behind: the bytes go to a temporary file in the
// same directory, are flushed to the disk, and only then replace the old file by a rename.
#pragma once

#include <cstddef>

// Writes `size` bytes as the file at `path`. On success the file holds exactly these bytes; on
// failure the previous file (if any) is untouched and no temporary file is left. Prints nothing.
[[nodiscard]] bool write_file_atomically(const char* path, const void* data, size_t size);

// Creates the directory `path` unless it exists. True when it exists as a directory afterwards.
[[nodiscard]] bool ensure_directory(const char* path);

// Test seam: every later save stops after writing `bytes` bytes of its temporary file and fails,
// as it would on a full disk. A negative value (the default) turns the failure off.
void fail_saves_after(long long bytes);
