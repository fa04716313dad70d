// framework/archive.h — the resource archive: many files packed into one behind a table of
// names, which the resource registry can search before the file system.
//
// Layout (little-endian): "d", a scrambled flag byte, the entry count (32-bit), the table of
// 136-byte entries, then the packed files back to back in table order. With the flag set the
// count and each table field are scrambled block by block (scramble_block); the data never is.
#pragma once

#include "framework/framework_only.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ovk {

const int archive_name_size = 128;     // a name and its terminating NUL must fit
const long archive_header_size = 6;

struct archive_entry
{
    char name[archive_name_size];       // NUL-terminated, NUL-padded
    int32_t start;                      // absolute offset of the first byte
    int32_t end;                        // absolute offset one past the last byte
};
static_assert(sizeof(archive_entry) == 136, "an entry is 136 bytes in the file");
const long archive_entry_size = 136;
// Most entries a table may hold (a 9 MiB table); a larger count is refused before it sizes one,
// even when a sparse file is long enough to seem to hold it.
const int32_t max_archive_entries = 1 << 16;

struct archive_reader
{
    archive_reader() = default;
    ~archive_reader();                  // closes the stream
    archive_reader(const archive_reader&) = delete;
    archive_reader& operator=(const archive_reader&) = delete;

    std::unique_ptr<archive_entry[]> entries;
    int32_t count = 0;                  // 0 until an archive has been read
    FILE* stream = nullptr;             // owned; null when none is open
};

// Packs the input files, in order, into a new archive at `archive_path`; entry i is named after
// input i without its first `skip` characters. False, leaving no archive behind, when a name
// would be 128 bytes or longer (or `skip` passes its end), an input cannot be read or is not a
// regular file, there are more than max_archive_entries inputs, the archive cannot be written or
// it would outgrow 32-bit offsets.
[[nodiscard]] bool write_archive(const char* archive_path, const std::vector<std::string>& inputs,
                                 int skip, bool scrambled);

// The bytes write_archive would write, built in memory (for a caller that saves them its own way,
// atomically say). False, with `out` empty, for the same reasons.
[[nodiscard]] bool encode_archive(const std::vector<std::string>& inputs, int skip, bool scrambled,
                                  std::vector<unsigned char>& out);

// Reads the header and table and keeps the file open for lookups; closes whatever the reader had
// open before. False, leaving the reader empty, when the file cannot be opened or is not a regular
// file, does not start with "d", or its table cannot be right: a count the file cannot hold or
// above max_archive_entries, a name without a NUL in its 128 bytes, an entry reversed or reaching
// outside the file.
[[nodiscard]] bool open_archive(archive_reader& reader, const char* path);

// The archive's stream positioned at the first byte of the first entry named exactly `name`
// (byte for byte); null when there is none. The stream stays owned by the reader.
FILE* seek_entry(archive_reader& reader, const char* name);

// End - Start of the first entry named `name`; 0 when there is none.
long entry_size(const archive_reader& reader, const char* name);

// Closes the stream and frees the table; the reader is empty again.
void close_archive(archive_reader& reader);

// The keystream transform of one block of n bytes (a count, a name field, a start or an end):
// k starts at 0; each byte becomes byte ^ k, then k -= n * 61 + 94, modulo 256. Applying it twice
// restores the block.
void scramble_block(unsigned char* bytes, int n);

}
