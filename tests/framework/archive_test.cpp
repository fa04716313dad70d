// tests/framework/archive_test.cpp — the archive writer and reader, the keystream, and tables
// that must be refused.
#include "framework/archive.h"
#include "io/byte_order.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bytes = std::vector<unsigned char>;

// Void because gtest's ASSERT_NE can only return from a void function; on a failed open it returns
// before fwrite or fclose is reached. An existing file at `path` is truncated and replaced.
void write_bytes(const std::string& path, const bytes& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // Empty content writes nothing and leaves a zero-length file, which the "empty file" hostile
    // case and the empty input entry depend on.
    if (!content.empty())
        std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// The buffer is sized from file_size, then cut to what fread actually returned, so a short read
// gives fewer bytes rather than trailing zeros.
bytes read_bytes(const std::string& path)
{
    bytes content(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    const size_t n = std::fread(content.data(), 1, content.size(), f);
    std::fclose(f);
    content.resize(n);
    return content;
}

// Reads one entry through the reader's own stream: seek_entry positions it and entry_size gives
// the length. A missing name and an empty entry both give an empty vector; the tests tell them
// apart with seek_entry.
bytes entry_bytes(ovk::archive_reader& reader, const char* name)
{
    FILE* stream = ovk::seek_entry(reader, name);
    if (!stream)
        return {};
    bytes content(size_t(ovk::entry_size(reader, name)));
    // A zero-size entry needs no read, so the stream is left where seek_entry put it.
    if (content.empty())
        return content;
    const size_t n = std::fread(content.data(), 1, content.size(), stream);
    content.resize(n);
    return content;
}

// Uses the same put_i32 encoding the reader decodes, so hand-built counts and offsets are read
// back as written.
bytes int32_bytes(int32_t v)
{
    bytes out;
    put_i32(out, v);
    return out;
}

// A plain archive built by hand: header with `count`, then the given entries, then `data`.
bytes hand_archive(int32_t count, const std::vector<ovk::archive_entry>& entries,
                   const bytes& data)
{
    // Six-byte header: 'd', a flag byte left at 0 (the plain form, since byte 1 is 1 only when
    // scrambled), then the four-byte count.
    bytes out = { 'd', 0 };
    const bytes n = int32_bytes(count);
    out.insert(out.end(), n.begin(), n.end());
    for (const ovk::archive_entry& e : entries)
    {
        // Each table record is archive_name_size name bytes plus two four-byte offsets, 136 bytes
        // in all as the tests count them, so the name field is 128 bytes.
        out.insert(out.end(), e.name, e.name + ovk::archive_name_size);
        const bytes start = int32_bytes(e.start), end = int32_bytes(e.end);
        out.insert(out.end(), start.begin(), start.end());
        out.insert(out.end(), end.begin(), end.end());
    }
    // The data follows the last record with no padding, so the offsets are absolute file
    // positions: with one record, data starts at 6 + 136 = 142.
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Zero-initialising the entry NUL-pads the name, and copying at most size − 1 bytes keeps the last
// byte NUL; the "name without a NUL" case overwrites that afterwards.
ovk::archive_entry entry(const char* name, int32_t start, int32_t end)
{
    ovk::archive_entry e = {};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.start = start;
    e.end = end;
    return e;
}

}

TEST(Archive, KeystreamIsKnownAndUndoesItself)
{
    // n = 4 steps k by 4·61 + 94 = 338, i.e. 82 modulo 256: 0, 174, 92, 10.
    unsigned char count[4] = { 0, 0, 0, 0 };
    ovk::scramble_block(count, 4);
    EXPECT_EQ(bytes(count, count + 4), (bytes{ 0, 174, 92, 10 }));
    // The same length gives the same keystream, and XOR with it a second time restores the zeros.
    ovk::scramble_block(count, 4);
    EXPECT_EQ(bytes(count, count + 4), bytes(4, 0));

    // n = 128 steps by 7902, i.e. 222: k = 0, 34, 68, 102, ...
    unsigned char name[128];
    for (int i = 0; i < 128; ++i)
        name[i] = (unsigned char)(i * 7 + 3);
    const bytes original(name, name + 128);
    ovk::scramble_block(name, 128);
    // k starts at 0, so the first byte is unchanged. Each later k is the previous one minus 222
    // modulo 256, so k at index 3 is 3·34 = 102.
    EXPECT_EQ(name[0], original[0]);
    EXPECT_EQ(name[1], original[1] ^ 34);
    EXPECT_EQ(name[3], original[3] ^ 102);
    // At index 127, k is −127·222 modulo 256, which is 222.
    EXPECT_EQ(name[127], original[127] ^ (unsigned char)(-127 * 222));
    ovk::scramble_block(name, 128);
    EXPECT_EQ(bytes(name, name + 128), original);
}

TEST(Archive, EmptyArchiveIsSixBytes)
{
    temp_dir dir;
    const std::string path = dir.file("empty.dat");
    for (bool scrambled : { false, true })
    {
        SCOPED_TRACE(scrambled);
        // An empty input list writes only the header with count 0. Both modes write to one path in
        // turn, each run replacing the last file.
        ASSERT_TRUE(ovk::write_archive(path.c_str(), {}, 0, scrambled));
        const bytes file = read_bytes(path);
        ASSERT_EQ(file.size(), 6u);
        EXPECT_EQ(file[0], 'd');
        EXPECT_EQ(file[1], scrambled ? 1 : 0);
        ovk::archive_reader reader;
        ASSERT_TRUE(ovk::open_archive(reader, path.c_str()));
        EXPECT_EQ(reader.count, 0);
        // Even the empty name finds nothing in an empty table.
        EXPECT_EQ(ovk::seek_entry(reader, ""), nullptr);
    }
}

TEST(Archive, WritesNamesWithoutTheSkippedPrefixAndReadsEveryEntryBack)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.file("res"));
    const bytes sky = { 1, 2, 3, 4, 5 }, chat = { 'h', 'i', '\n' }, empty = {};
    write_bytes(dir.file("res/SKY.PNG"), sky);
    write_bytes(dir.file("res/chat.txt"), chat);
    write_bytes(dir.file("res/empty"), empty);
    const std::vector<std::string> inputs = { dir.file("res/SKY.PNG"), dir.file("res/chat.txt"),
                                              dir.file("res/empty"), dir.file("res/SKY.PNG") };
    // The prefix length minus 4 keeps the trailing "res/" (four characters) in every stored name.
    // names_only strips the whole prefix, so the stored names are bare file names.
    const int skip = int(dir.file("res/").size() - 4);   // leaves "res/..."
    const int names_only = int(dir.file("res/").size());

    const std::string plain = dir.file("plain.dat"), scrambled = dir.file("scrambled.dat");
    // SKY.PNG appears twice in the inputs; the writer stores both copies and takes no exception to
    // the duplicate.
    ASSERT_TRUE(ovk::write_archive(plain.c_str(), inputs, names_only, false));
    ASSERT_TRUE(ovk::write_archive(scrambled.c_str(), inputs, names_only, true));

    // Built in memory (for an atomic save), the archive has the file's bytes exactly.
    for (bool scramble : { false, true })
    {
        bytes encoded;
        ASSERT_TRUE(ovk::encode_archive(inputs, names_only, scramble, encoded));
        EXPECT_EQ(encoded, read_bytes(scramble ? scrambled : plain));
    }

    ovk::archive_reader a, b;
    ASSERT_TRUE(ovk::open_archive(a, plain.c_str()));
    ASSERT_TRUE(ovk::open_archive(b, scrambled.c_str()));
    // The count includes the duplicate and the empty file.
    ASSERT_EQ(a.count, 4);
    ASSERT_EQ(b.count, 4);
    const char* names[] = { "SKY.PNG", "chat.txt", "empty", "SKY.PNG" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(a.entries[i].name, names[i]);
        EXPECT_STREQ(b.entries[i].name, names[i]);
        // Scrambling changes only the bytes on disk: once read, both archives give the same names
        // and offsets.
        EXPECT_EQ(a.entries[i].start, b.entries[i].start);
        EXPECT_EQ(a.entries[i].end, b.entries[i].end);
    }
    // The data follows the table directly.
    EXPECT_EQ(a.entries[0].start, 6 + 136 * 4);
    // The data is 5 + 3 + 0 + 5 = 13 bytes, so the last entry ends at 550 + 13 = 563.
    EXPECT_EQ(a.entries[3].end, 6 + 136 * 4 + 5 + 3 + 0 + 5);

    for (ovk::archive_reader* reader : { &a, &b })
    {
        EXPECT_EQ(entry_bytes(*reader, "chat.txt"), chat);
        EXPECT_EQ(entry_bytes(*reader, "SKY.PNG"), sky);
        EXPECT_EQ(ovk::entry_size(*reader, "SKY.PNG"), 5);
        // A zero-length entry still seeks successfully (non-null), unlike a missing name, even
        // though entry_size is 0 for both.
        ASSERT_NE(ovk::seek_entry(*reader, "empty"), nullptr);
        EXPECT_EQ(ovk::entry_size(*reader, "empty"), 0);
        // Exact, case-sensitive names only.
        for (const char* miss : { "res/SKY.PNG", "sky.png", "SKY.PN", "" })
        {
            EXPECT_EQ(ovk::seek_entry(*reader, miss), nullptr) << miss;
            EXPECT_EQ(ovk::entry_size(*reader, miss), 0) << miss;
        }
    }
    // Duplicates: the first entry of a name answers.
    ASSERT_NE(ovk::seek_entry(a, "SKY.PNG"), nullptr);
    // After the seek, the shared stream sits at the first SKY.PNG entry, byte 550, not at the
    // duplicate that starts 8 bytes later.
    EXPECT_EQ(std::ftell(a.stream), a.entries[0].start);

    // Only the count (bytes 3..5; its first byte scrambles with k = 0) and the table differ.
    const bytes p = read_bytes(plain), s = read_bytes(scrambled);
    ASSERT_EQ(p.size(), s.size());
    // Byte 1 is the scrambled flag.
    EXPECT_NE(p[1], s[1]);
    EXPECT_EQ(p[2], s[2]);
    EXPECT_NE(bytes(p.begin() + 3, p.begin() + 6), bytes(s.begin() + 3, s.begin() + 6));
    EXPECT_NE(bytes(p.begin() + 6, p.begin() + 6 + 136 * 4),
              bytes(s.begin() + 6, s.begin() + 6 + 136 * 4));
    // The file data region, everything after the table, is never scrambled.
    EXPECT_EQ(bytes(p.begin() + 6 + 136 * 4, p.end()), bytes(s.begin() + 6 + 136 * 4, s.end()));

    const std::string with_dir = dir.file("with_dir.dat");
    ASSERT_TRUE(ovk::write_archive(with_dir.c_str(), inputs, skip, false));
    ovk::archive_reader c;
    ASSERT_TRUE(ovk::open_archive(c, with_dir.c_str()));
    EXPECT_STREQ(c.entries[0].name, "res/SKY.PNG");
    EXPECT_EQ(entry_bytes(c, "res/SKY.PNG"), sky);
    // With the directory kept in the stored name, the bare name no longer matches.
    EXPECT_EQ(ovk::seek_entry(c, "SKY.PNG"), nullptr);

    // Closing resets count and stream, so a later lookup returns null instead of using a closed
    // stream.
    ovk::close_archive(c);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.stream, nullptr);
    EXPECT_EQ(ovk::seek_entry(c, "res/SKY.PNG"), nullptr);
}

TEST(Archive, SkipLeavesTheDirectoryOutOfTheName)
{
    temp_dir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The writer is given relative paths, so the test works from inside the temporary directory.
    std::filesystem::current_path(dir.path);
    std::filesystem::create_directory("res");
    write_bytes("res/SKY.PNG", { 9, 8, 7 });
    // A skip of 4 drops exactly "res/".
    const bool written = ovk::write_archive("pack.dat", { "res/SKY.PNG" }, 4, false);
    ovk::archive_reader reader;
    const bool opened = ovk::open_archive(reader, "pack.dat");
    // The working directory is restored before any ASSERT, because a failed ASSERT returns early
    // and would otherwise leave later tests in the temporary directory.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(written);
    ASSERT_TRUE(opened);
    ASSERT_EQ(reader.count, 1);
    EXPECT_STREQ(reader.entries[0].name, "SKY.PNG");
    EXPECT_EQ(entry_bytes(reader, "SKY.PNG"), (bytes{ 9, 8, 7 }));
    EXPECT_EQ(ovk::seek_entry(reader, "res/SKY.PNG"), nullptr);
}

TEST(Archive, WriterRefusesWhatItCannotStore)
{
    temp_dir dir;
    const std::string prefix = dir.file("");
    const std::string long_name = dir.file(std::string(127, 'n'));
    const std::string too_long = dir.file(std::string(128, 'n'));
    write_bytes(long_name, { 7 });
    write_bytes(too_long, { 8 });
    const std::string archive = dir.file("out.dat");
    // The length of dir.file("") is the directory prefix, so this skip leaves only the file name.
    const int skip = int(prefix.size());

    // 127 bytes and its NUL fill the name field exactly.
    ASSERT_TRUE(ovk::write_archive(archive.c_str(), { long_name }, skip, true));
    ovk::archive_reader reader;
    ASSERT_TRUE(ovk::open_archive(reader, archive.c_str()));
    EXPECT_EQ(entry_bytes(reader, std::string(127, 'n').c_str()), bytes{ 7 });
    ovk::close_archive(reader);

    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // SIGALRM's default action ends the process, so a write that blocks turns into a failed run
    // after 30 seconds instead of a hang.
    alarm(30);
    struct refused_case { const char* what; std::vector<std::string> inputs; int skip; };
    // Several cases put a valid file first, so a refusal must also leave behind no half-written
    // archive from the earlier input.
    const refused_case cases[] = {
        { "a 128-byte name", { long_name, too_long }, skip },
        { "an input that cannot be read", { long_name, dir.file("missing") }, skip },
        { "a directory as input", { dir.path }, 0 },
        { "an endless device as input", { "/dev/zero" }, 0 },
        { "a FIFO as input (no writer: an open would wait)", { dir.file("fifo") }, 0 },
        { "skip past the end of a name", { long_name }, int(long_name.size()) + 1 },
        { "negative skip", { long_name }, -1 },
    };
    for (const refused_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removing any earlier file first means the exists check below reflects only this call.
        std::filesystem::remove(archive);
        EXPECT_FALSE(ovk::write_archive(archive.c_str(), c.inputs, c.skip, false));
        EXPECT_FALSE(std::filesystem::exists(archive));
    }
    // Cancels the pending alarm once no call can block.
    alarm(0);
    // A destination in a missing directory cannot be created, even with nothing to store.
    EXPECT_FALSE(ovk::write_archive(dir.file("no/such/dir.dat").c_str(), {}, 0, false));
}

TEST(Archive, ReaderRefusesTablesThatCannotBeRight)
{
    temp_dir dir;
    const bytes data = { 'a', 'b', 'c', 'd' };
    // The table of one record ends at 142; the four data bytes take the file to 146.
    const int32_t table_end = 6 + 136;
    const int32_t file_end = table_end + 4;
    ovk::archive_entry unterminated = entry("x", table_end, file_end);
    std::memset(unterminated.name, 'x', sizeof unterminated.name);

    struct hostile_case { const char* what; bytes file; };
    // "count the file cannot hold" claims 2 records in a 146-byte file that has room for one. "end
    // before start" has start 146 and end 142. "end past the file" ends at 147 of 146.
    const hostile_case cases[] = {
        { "empty file", {} },
        { "not starting with d", { 'D', 0, 0, 0, 0, 0 } },
        { "count cut short", { 'd', 0, 0, 0 } },
        { "negative count", hand_archive(-1, {}, {}) },
        { "count the file cannot hold", hand_archive(2, { entry("a", table_end, table_end) }, data) },
        { "huge count", hand_archive(0x7fffffff, {}, data) },
        { "name without a NUL", hand_archive(1, { unterminated }, data) },
        { "end before start", hand_archive(1, { entry("a", file_end, table_end) }, data) },
        { "end past the file", hand_archive(1, { entry("a", table_end, file_end + 1) }, data) },
        { "negative start", hand_archive(1, { entry("a", -5, table_end) }, data) },
    };
    const std::string path = dir.file("hostile.dat");
    for (const hostile_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.file);
        ovk::archive_reader reader;
        EXPECT_FALSE(ovk::open_archive(reader, path.c_str()));
        // Every refused open must leave the reader empty, so later lookups return null rather than
        // reading stale entries.
        EXPECT_EQ(reader.count, 0);
        EXPECT_EQ(reader.entries, nullptr);
        EXPECT_EQ(reader.stream, nullptr);
        EXPECT_EQ(ovk::seek_entry(reader, "a"), nullptr);
    }

    // A sparse file long enough for the count it claims: the table is still not sized from it.
    write_bytes(path, hand_archive(ovk::max_archive_entries + 1, {}, {}));
    // The off_t cast keeps the product from overflowing int. truncate extends the file with holes
    // to exactly header plus table size, so the file size alone does not rule out the claimed
    // count; max_archive_entries must.
    ASSERT_EQ(truncate(path.c_str(), 6 + 136 * off_t(ovk::max_archive_entries + 1)), 0);
    ovk::archive_reader sparse;
    EXPECT_FALSE(ovk::open_archive(sparse, path.c_str()));

    // A FIFO is refused at once rather than waited on.
    ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0644), 0);
    // Opening a FIFO with no writer could block; the alarm bounds that wait.
    alarm(30);
    EXPECT_FALSE(ovk::open_archive(sparse, dir.file("fifo.dat").c_str()));
    alarm(0);

    // The same table with sound values opens, and a reader re-opened on a bad file is emptied.
    write_bytes(path, hand_archive(1, { entry("a", table_end, file_end) }, data));
    ovk::archive_reader reader;
    ASSERT_TRUE(ovk::open_archive(reader, path.c_str()));
    EXPECT_EQ(entry_bytes(reader, "a"), data);
    // The failed reopen also drops the entries from the earlier successful open.
    EXPECT_FALSE(ovk::open_archive(reader, dir.file("missing").c_str()));
    EXPECT_EQ(reader.count, 0);
    EXPECT_EQ(reader.stream, nullptr);
}
