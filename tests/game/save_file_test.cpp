// tests/game/save_file_test.cpp — bounded whole-file reads; saves that never leave a half-written
// file.
#include "game/save_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

size_t entries_in(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        n++;
    return n;
}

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

    for (size_t max_size : { written.size() + 1, written.size(), size_t(65536), size_t(70000),
                             size_t(1), size_t(0) })
    {
        SCOPED_TRACE(max_size);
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

TEST(ReadFileBytes, EndlessDeviceStopsAtTheBound)
{
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_file_bytes("/dev/zero", bytes, 100000));
    EXPECT_EQ(bytes.size(), 100000u);
}

TEST(ReadFileBytes, FailsForWhatCannotBeRead)
{
    temp_dir dir;
    std::vector<unsigned char> bytes = { 1, 2, 3 };
    EXPECT_FALSE(read_file_bytes(dir.file("absent").c_str(), bytes, 100));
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
    for (long long cut : { 0LL, 1LL, 10LL, static_cast<long long>(next.size()) - 1 })
    {
        SCOPED_TRACE(cut);
        fail_saves_after(cut);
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
    EXPECT_FALSE(write_file_atomically("", "x", 1));
    // A directory in the way of the target: the rename fails and the temporary goes.
    ASSERT_TRUE(ensure_directory(dir.file("taken").c_str()));
    errno = 0;
    EXPECT_FALSE(write_file_atomically(dir.file("taken").c_str(), "x", 1));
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
    EXPECT_FALSE(ensure_directory(dir.file("a/b").c_str())) << "parents are not created";
}
