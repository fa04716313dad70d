// tests/game/save_file_test.cpp — whole-file saves that never leave a half-written file.
#include "game/save_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
        EXPECT_FALSE(write_file_atomically(path.c_str(), next.data(), next.size()));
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
    EXPECT_FALSE(write_file_atomically(dir.file("no/such/dir/file").c_str(), "x", 1));
    EXPECT_FALSE(write_file_atomically("", "x", 1));
    // A directory in the way of the target: the rename fails and the temporary goes.
    ASSERT_TRUE(ensure_directory(dir.file("taken").c_str()));
    EXPECT_FALSE(write_file_atomically(dir.file("taken").c_str(), "x", 1));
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
    EXPECT_FALSE(ensure_directory(dir.file("plain").c_str())) << "a file is not a directory";
    EXPECT_FALSE(ensure_directory(dir.file("a/b").c_str())) << "parents are not created";
}
