// tests/game/save_file_test.cpp — bounded whole-file reads of regular files only; saves that never
// leave a half-written file and write through symbolic links.
#include "game/save_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file in binary mode into a string.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Counts directory entries; the tests use it to notice a temporary file left behind by a save.
size_t entries_in(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        n++;
    return n;
}

// Switches off injected save failures when the scope ends, including when an ASSERT returns early,
// so a failing test does not leave later saves failing too.
struct save_failure_off
{
    ~save_failure_off() { fail_saves_after(-1); }
};

} // namespace

TEST(ReadFileBytes, ReadsUpToTheBound)
{
    temp_dir dir;
    // Longer than one read chunk, with no repeating pattern a misplaced chunk would hide behind.
    std::vector<unsigned char> written(200003);
    for (size_t i = 0; i < written.size(); i++)
        written[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(write_file_atomically(path.c_str(), written.data(), written.size()));

    // Bounds above, at and below the size, including 65536, 70000, 1 and 0; each read must return
    // exactly the first min(bound, size) bytes.
    for (size_t max_size : { written.size() + 1, written.size(), size_t(65536), size_t(70000),
                             size_t(1), size_t(0) })
    {
        SCOPED_TRACE(max_size);
        // Starting with three bytes shows that the result replaces the vector's contents instead
        // of being appended to them.
        std::vector<unsigned char> bytes = { 1, 2, 3 };
        ASSERT_TRUE(read_file_bytes(path.c_str(), bytes, max_size));
        const size_t expected = std::min(max_size, written.size());
        ASSERT_EQ(bytes.size(), expected);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin()));
    }

    ASSERT_TRUE(write_file_atomically(path.c_str(), "", 0));
    std::vector<unsigned char> bytes = { 1 };
    EXPECT_TRUE(read_file_bytes(path.c_str(), bytes, 100));
    EXPECT_TRUE(bytes.empty()) << "an empty file replaces what was held";
}

TEST(ReadFileBytes, FailsForWhatCannotBeRead)
{
    temp_dir dir;
    std::vector<unsigned char> bytes = { 1, 2, 3 };
    EXPECT_FALSE(read_file_bytes(dir.file("absent").c_str(), bytes, 100));
    // A failed read also empties the vector.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(read_file_bytes(dir.path.c_str(), bytes, 100)) << "a directory opens but cannot be read";
}

TEST(SaveFile, ReplacesTheWholeFile)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    const std::string longer = "a longer first version";
    ASSERT_TRUE(write_file_atomically(path.c_str(), longer.data(), longer.size()));
    ASSERT_TRUE(write_file_atomically(path.c_str(), "short", 5));
    // The shorter save leaves no tail of the longer first version.
    EXPECT_EQ(contents(path), "short");
    EXPECT_EQ(entries_in(dir.path), 1u);
}

TEST(SaveFile, InterruptedSaveKeepsThePreviousFile)
{
    temp_dir dir;
    save_failure_off restore;
    const std::string path = dir.file("state.dat");
    ASSERT_TRUE(write_file_atomically(path.c_str(), "previous", 8));

    const std::string next = "the next version, cut short";
    // Cuts at 0, 1 and 10 bytes and one byte short of the full size; each must fail with the old
    // file intact.
    for (long long cut : { 0LL, 1LL, 10LL, static_cast<long long>(next.size()) - 1 })
    {
        SCOPED_TRACE(cut);
        fail_saves_after(cut);
        // Cleared so the check below sees only the errno left by this save.
        errno = 0;
        EXPECT_FALSE(write_file_atomically(path.c_str(), next.data(), next.size()));
        EXPECT_EQ(errno, ENOSPC) << "the failure is reported as a full disk, not lost in the clean-up";
        EXPECT_EQ(contents(path), "previous");
        EXPECT_EQ(entries_in(dir.path), 1u) << "a temporary file was left behind";
    }

    // A limit at or past the size lets the save through.
    fail_saves_after(static_cast<long long>(next.size()));
    EXPECT_TRUE(write_file_atomically(path.c_str(), next.data(), next.size()));
    EXPECT_EQ(contents(path), next);
}

TEST(SaveFile, FailsWhereNothingCanBeCreated)
{
    temp_dir dir;
    // errno names the cause, for the line the game prints.
    EXPECT_FALSE(write_file_atomically(dir.file("no/such/dir/file").c_str(), "x", 1));
    EXPECT_EQ(errno, ENOENT);
    // An empty path also fails.
    EXPECT_FALSE(write_file_atomically("", "x", 1));
    // A directory in the way of the target: the rename fails and the temporary goes.
    ASSERT_TRUE(ensure_directory(dir.file("taken").c_str()));
    errno = 0;
    EXPECT_FALSE(write_file_atomically(dir.file("taken").c_str(), "x", 1));
    // The directory in the way yields EISDIR, and the single entry shows the temporary file was
    // removed.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(entries_in(dir.path), 1u);
}

TEST(SaveFile, EnsureDirectory)
{
    temp_dir dir;
    const std::string rek = dir.file("rek");
    EXPECT_TRUE(ensure_directory(rek.c_str()));
    EXPECT_TRUE(ensure_directory(rek.c_str())) << "an existing directory is fine";
    EXPECT_TRUE(std::filesystem::is_directory(rek));

    ASSERT_TRUE(write_file_atomically(dir.file("plain").c_str(), "x", 1));
    errno = 0;
    EXPECT_FALSE(ensure_directory(dir.file("plain").c_str())) << "a file is not a directory";
    EXPECT_EQ(errno, ENOTDIR);
    // Only the last path component is created; a missing parent makes the call fail.
    EXPECT_FALSE(ensure_directory(dir.file("a/b").c_str())) << "parents are not created";
}

TEST(ReadFileBytes, DevicesAndFifosAreRefusedAtOnce)
{
    temp_dir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    alarm(20);   // without the fix the FIFO waits for a writer forever
    // /dev/zero never ends and the FIFO has no writer, so both must be refused before any read,
    // with not_regular and an emptied vector.
    for (const std::string& path : { std::string("/dev/zero"), dir.file("fifo") })
    {
        SCOPED_TRACE(path);
        std::vector<unsigned char> bytes = { 1 };
        file_outcome outcome;
        EXPECT_FALSE(read_file_bytes(path.c_str(), bytes, 100000, &outcome));
        EXPECT_EQ(outcome.status, file_status::not_regular);
        EXPECT_TRUE(bytes.empty());
    }
    alarm(0);
}

TEST(WriteFileAtomically, SymbolicLinksAreWrittenThrough)
{
    temp_dir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("keep")));
    ASSERT_TRUE(write_file_atomically(dir.file("keep/real.dat").c_str(), "old", 3));
    struct link_case { std::string link; std::string names; std::string target; const char* what; };
    const link_case cases[] = {
        { dir.file("rel.dat"), "keep/real.dat", dir.file("keep/real.dat"), "relative to the link's directory" },
        { dir.file("abs.dat"), dir.file("keep/real.dat"), dir.file("keep/real.dat"), "absolute" },
        { dir.file("chain.dat"), "rel.dat", dir.file("keep/real.dat"), "a link to a link" },
        { dir.file("dangling.dat"), "keep/new.dat", dir.file("keep/new.dat"), "a target not yet there" },
    };
    for (const link_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases run in order: chain.dat points to rel.dat, which the first case creates, and
        // dangling.dat names a file that the save itself creates.
        std::filesystem::create_symlink(c.names, c.link);
        ASSERT_TRUE(write_file_atomically(c.link.c_str(), c.what, std::strlen(c.what)));
        // The save writes through to the link's target instead of replacing the link with a plain
        // file.
        EXPECT_TRUE(std::filesystem::is_symlink(c.link)) << "the link was replaced by a plain file";
        EXPECT_EQ(contents(c.target), c.what);
        EXPECT_EQ(contents(c.link), c.what);
    }
    // keep/ holds only real.dat and new.dat, so no save left a temporary file beside the target.
    EXPECT_EQ(entries_in(dir.file("keep")), 2u) << "a temporary file was left behind";

    // A link that points to itself cannot be resolved, so the save must fail.
    std::filesystem::create_symlink("loop.dat", dir.file("loop.dat"));
    EXPECT_FALSE(write_file_atomically(dir.file("loop.dat").c_str(), "x", 1));
}
