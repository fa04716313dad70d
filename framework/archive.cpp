// framework/archive.cpp — writing and reading resource archives.
#include "framework/archive.h"

#include "io/bounded_file.h"
#include "io/byte_order.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ovk {

namespace {

// Writes one block, scrambling a copy when asked.
bool write_block(FILE* file, const unsigned char* bytes, int n, bool scrambled)
{
    // The copy lets a scrambled write leave the caller's bytes untouched. The buffer holds
    // archive_name_size bytes, and the largest block written is a name field of that size.
    unsigned char copy[archive_name_size];
    std::memcpy(copy, bytes, size_t(n));
    if (scrambled)
        scramble_block(copy, n);
    return std::fwrite(copy, 1, size_t(n), file) == size_t(n);
}

// Reads n bytes into the caller's buffer and unscrambles them in place. This works because
// scramble_block is its own inverse. A short read returns false with the buffer partly filled.
bool read_block(FILE* file, unsigned char* bytes, int n, bool scrambled)
{
    if (std::fread(bytes, 1, size_t(n), file) != size_t(n))
        return false;
    if (scrambled)
        scramble_block(bytes, n);
    return true;
}

// Regular files only, and none longer than 32-bit offsets can place: a FIFO or an endless device
// is refused at once instead of read without end.
bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes)
{
    // The size limit passed is the largest 32-bit offset. write_archive_to still checks each
    // file's end against that bound, because data starts after the table.
    return read_regular_file(path.c_str(), size_t(std::numeric_limits<int32_t>::max()), bytes).ok();
}

// Works in two passes. First the header and a zeroed table are written, then each file's bytes
// while their offsets are recorded. Then it seeks back and overwrites the zeros with the filled
// table. Any failure returns false at once and leaves the stream partly written, which both public
// callers discard.
bool write_archive_to(FILE* archive, const std::vector<std::string>& inputs, int skip,
                      bool scrambled)
{
    const size_t n = inputs.size();
    // This is where the first file's bytes begin: with 3 inputs, 6 + 136 * 3 = 414. It is computed
    // in 64 bits so a large count cannot wrap before the 32-bit check.
    const int64_t table_end = archive_header_size + archive_entry_size * int64_t(n);
    if (table_end > std::numeric_limits<int32_t>::max())
        return false;

    unsigned char header[archive_header_size] = { 'd', (unsigned char)(scrambled ? 1 : 0) };
    set_i32(header + 2, int32_t(n));
    // The magic and flag bytes go out plain, so a reader learns the flag before unscrambling
    // anything. The count goes through write_block like every table field.
    if (std::fwrite(header, 1, 2, archive) != 2 || !write_block(archive, header + 2, 4, scrambled))
        return false;
    // The zeros reserve the table's space so the first file lands at table_end. Offsets are only
    // known after each file is read.
    const std::vector<unsigned char> placeholder(size_t(archive_entry_size) * n, 0);
    if (!placeholder.empty() &&
        std::fwrite(placeholder.data(), 1, placeholder.size(), archive) != placeholder.size())
        return false;

    std::vector<archive_entry> table(n);
    int64_t position = table_end;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < n; ++i)
    {
        if (!read_whole_file(inputs[i], bytes))
            return false;
        // Every end offset must fit in int32. A file ending past 2,147,483,647 refuses the
        // archive.
        if (position + int64_t(bytes.size()) > std::numeric_limits<int32_t>::max())
            return false;
        archive_entry& entry = table[i];
        // Zeroing first makes the padding after the NUL zero. strcpy stays within the 128 bytes
        // because names_fit, run by both public callers, limits each remainder to 127 bytes.
        std::memset(entry.name, 0, sizeof entry.name);
        std::strcpy(entry.name, inputs[i].c_str() + skip);
        entry.start = int32_t(position);
        entry.end = int32_t(position + int64_t(bytes.size()));
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), archive) != bytes.size())
            return false;
        position = entry.end;
    }

    // This returns to just past the header, where the placeholder began, and rewrites the entries
    // in input order as name, start, end.
    if (std::fseek(archive, archive_header_size, SEEK_SET) != 0)
        return false;
    for (const archive_entry& entry : table)
    {
        unsigned char start[4], end[4];
        set_i32(start, entry.start);
        set_i32(end, entry.end);
        // Each field is its own block, so the key restarts for the name, the start and the end.
        // The step comes from that block's length, 128 or 4.
        if (!write_block(archive, reinterpret_cast<const unsigned char*>(entry.name),
                         archive_name_size, scrambled) ||
            !write_block(archive, start, 4, scrambled) || !write_block(archive, end, 4, scrambled))
            return false;
    }
    // Back to the end: a stream over memory measures what it holds by its position.
    return std::fseek(archive, long(position), SEEK_SET) == 0;
}

// Scans in table order, so when names repeat the first entry wins.
const archive_entry* find_entry(const archive_reader& reader, const char* name)
{
    for (int32_t i = 0; i < reader.count; ++i)
        if (std::strcmp(reader.entries[i].name, name) == 0)
            return &reader.entries[i];
    return nullptr;
}

}

// The key depends only on n. For n = 4 the step is (244 + 94) mod 256 = 82, so k runs 0, 174, 92,
// 10, and the first byte is never changed. XOR with the same sequence again restores each byte.
void scramble_block(unsigned char* bytes, int n)
{
    const unsigned char step = (unsigned char)(n * 61 + 94);
    unsigned char k = 0;
    for (int i = 0; i < n; ++i)
    {
        bytes[i] ^= k;
        k = (unsigned char)(k - step);
    }
}

namespace {

// Applies the limits open_archive enforces. A remainder of 127 bytes fits with its NUL, and one of
// 128 does not. A skip beyond a string's length is refused before c_str() + skip is formed.
bool names_fit(const std::vector<std::string>& inputs, int skip)
{
    // An archive its own reader would refuse is not written.
    if (skip < 0 || inputs.size() > size_t(max_archive_entries))
        return false;
    for (const std::string& input : inputs)
        if (size_t(skip) > input.size() ||
            std::strlen(input.c_str() + skip) >= size_t(archive_name_size))
            return false;
    return true;
}

}

bool encode_archive(const std::vector<std::string>& inputs, int skip, bool scrambled,
                    std::vector<unsigned char>& out)
{
    // Cleared first so that every false return leaves out empty.
    out.clear();
    if (!names_fit(inputs, skip))
        return false;
    // A stream over memory, so that the one writer (which seeks back to fill the table) serves.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* archive = open_memstream(&buffer, &size);
    if (!archive)
        return false;
    bool written = write_archive_to(archive, inputs, skip, scrambled);
    // buffer and size are final only after fclose flushes the stream. A failed close turns a
    // successful write into false.
    written = std::fclose(archive) == 0 && written;
    if (written)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return written;
}

bool write_archive(const char* archive_path, const std::vector<std::string>& inputs, int skip,
                   bool scrambled)
{
    if (!names_fit(inputs, skip))
        return false;

    FILE* archive = std::fopen(archive_path, "wb");
    if (!archive)
        return false;
    bool written = write_archive_to(archive, inputs, skip, scrambled);
    written = std::fclose(archive) == 0 && written;
    // Removing the partly written file means a failure leaves no archive at the path.
    if (!written)
        std::remove(archive_path);
    return written;
}

// Builds the table locally and moves it into reader only after every check passes. After a failure
// the reader stays as close_archive left it: empty.
bool open_archive(archive_reader& reader, const char* path)
{
    close_archive(reader);
    uint64_t measured = 0;
    file_outcome outcome;
    FILE* file = open_regular_stream(path, std::numeric_limits<uint64_t>::max(), measured, outcome);
    if (!file)
        return false;

    // The measured size is clamped to long so that it can take part in the comparisons with long
    // offsets below.
    const long file_size = long(std::min<uint64_t>(measured, std::numeric_limits<long>::max()));
    unsigned char header[archive_header_size];
    // The header is read only from a file of at least 6 bytes. Only bit 0 of the flag byte is
    // used.
    bool ok = file_size >= archive_header_size && std::fread(header, 1, 2, file) == 2 &&
              header[0] == 'd';
    const bool scrambled = ok && (header[1] & 1) != 0;
    ok = ok && read_block(file, header + 2, 4, scrambled);
    // For example, a 1000-byte file admits at most (1000 - 6) / 136 = 7 entries.
    const int32_t count = ok ? get_i32(header + 2) : 0;
    // A count the file cannot hold would size the table from a damaged or hostile header.
    ok = ok && count >= 0 && count <= max_archive_entries &&
         count <= (file_size - archive_header_size) / archive_entry_size;

    std::unique_ptr<archive_entry[]> entries;
    if (ok)
        entries.reset(new archive_entry[size_t(count)]);
    for (int32_t i = 0; ok && i < count; ++i)
    {
        archive_entry& entry = entries[i];
        unsigned char start[4], end[4];
        ok = read_block(file, reinterpret_cast<unsigned char*>(entry.name), archive_name_size,
                        scrambled) &&
             read_block(file, start, 4, scrambled) && read_block(file, end, 4, scrambled);
        if (!ok)
            break;
        entry.start = get_i32(start);
        entry.end = get_i32(end);
        // A NUL inside the field lets names go to strcmp. An empty entry (start == end) is
        // accepted, and end may equal the file size.
        ok = std::memchr(entry.name, 0, archive_name_size) != nullptr && entry.start >= 0 &&
             entry.start <= entry.end && entry.end <= file_size;
    }
    if (!ok)
    {
        std::fclose(file);
        return false;
    }
    // The stream now belongs to reader, and close_archive or the destructor closes it.
    reader.entries = std::move(entries);
    reader.count = count;
    reader.stream = file;
    return true;
}

FILE* seek_entry(archive_reader& reader, const char* name)
{
    const archive_entry* entry = find_entry(reader, name);
    // Every entry shares one stream, so seeking to another entry moves the position for all
    // readers of it.
    if (!entry || !reader.stream || std::fseek(reader.stream, entry->start, SEEK_SET) != 0)
        return nullptr;
    return reader.stream;
}

long entry_size(const archive_reader& reader, const char* name)
{
    const archive_entry* entry = find_entry(reader, name);
    // start <= end was checked on open, so the result is never negative. A missing name and an
    // empty entry both give 0.
    return entry ? long(entry->end) - long(entry->start) : 0;
}

void close_archive(archive_reader& reader)
{
    if (reader.stream)
        std::fclose(reader.stream);
    reader.stream = nullptr;
    reader.entries.reset();
    reader.count = 0;
}

archive_reader::~archive_reader()
{
    close_archive(*this);
}

}
