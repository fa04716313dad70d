// tests/game/progress_test.cpp — the progress block, its checksum and the three file formats.
#include "game/progress.h"

#include "game/replay.h"
#include "game/save_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bytes = std::vector<unsigned char>;

// Tests how the progress block (one best time per built-in level plus the key bindings) is
// encoded, checksummed, parsed and saved across the three file formats and unusual or unreadable
// files. These helpers turn values into little-endian 32-bit bytes, write raw files and compare a
// block with expected lists. Each test reads a file or buffer with read_progress or
// parse_progress, then checks the format reported, the validity flag, the block contents and
// whether the file on disk was rewritten. The failure injections (fail_saves_after, fail_opens_of)
// are shared state, so a test turns each one off again before its next read or write.
bytes values(std::initializer_list<int32_t> vs)
{
    bytes b;
    for (int32_t v : vs)
        for (int i = 0; i < 4; i++)
            b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
    return b;
}

// Binary mode writes the bytes as given, so the file's size is exactly b.size() with no newline
// translation.
void put_file(const std::string& path, const bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Every field differs from the defaults, so a test that starts from this block can tell whether a
// read reset it or left values behind.
progress sample()
{
    return { { 1234, -1, 99999, 0, 7 }, { 87, 83, 65, 68, 32, 70 } };
}

// Compares whole arrays, so the expected lists must hold exactly builtin_level_count times and
// binding_count keys.
void expect_block(const progress& p, std::initializer_list<int32_t> times,
                  std::initializer_list<int32_t> keys)
{
    EXPECT_EQ(std::vector<int32_t>(p.best_times, p.best_times + builtin_level_count), std::vector<int32_t>(times));
    EXPECT_EQ(std::vector<int32_t>(p.key_bindings, p.key_bindings + binding_count), std::vector<int32_t>(keys));
}

// -1 is the not-finished time, which the defaults give for every level.
const std::initializer_list<int32_t> no_times = { -1, -1, -1, -1, -1 };
const std::initializer_list<int32_t> default_keys = { 265, 264, 263, 262, 83, 32 };

} // namespace

// Pinned values: any change to progress_checksum would make checksums already stored in files stop
// matching, and that shows here first.
TEST(ProgressChecksum, KnownValues)
{
    const int32_t none[5] = { -1, -1, -1, -1, -1 };
    const int32_t zero[5] = {};
    EXPECT_EQ(progress_checksum(none), -78847608);
    EXPECT_EQ(progress_checksum(zero), 105590277);
}

// A missing file is a success: the block is reset to defaults, the format is reported as missing,
// and no file is created.
TEST(ProgressFile, FirstStartGivesDefaultsAndWritesNothing)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    progress p = sample();
    progress_format found = progress_format::current;
    EXPECT_TRUE(read_progress(p, path.c_str(), &found));
    EXPECT_EQ(found, progress_format::missing);
    expect_block(p, no_times, default_keys);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ProgressFile, CurrentFormatRoundTrips)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    ASSERT_TRUE(write_progress(sample(), path.c_str()));
    const bytes b = file_bytes(path);
    // 56 bytes are 14 values: magic, count, checksum, five times and six keys (3 + 5 + 6 = 14, 14
    // × 4 = 56).
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(bytes(b.begin(), b.begin() + 8), values({ -65533, 5 }));

    progress p = default_progress();
    progress_format found{};
    EXPECT_TRUE(read_progress(p, path.c_str(), &found));
    EXPECT_EQ(found, progress_format::current);
    expect_block(p, { 1234, -1, 99999, 0, 7 }, { 87, 83, 65, 68, 32, 70 });
}

TEST(ProgressFile, OldestFormatIsUpgradedAtOnce)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    // The oldest format is only the times, with no magic, count or checksum.
    put_file(path, values({ 500, -1, 1500, 2000, 2500 }));
    progress p = sample();
    progress_format found{};
    EXPECT_TRUE(read_progress(p, path.c_str(), &found));
    EXPECT_EQ(found, progress_format::oldest);
    expect_block(p, { 500, -1, 1500, 2000, 2500 }, default_keys);

    // The upgrade is written back during the read, so the file now holds exactly the current
    // encoding of the block read.
    const bytes b = file_bytes(path);
    EXPECT_EQ(b, encode_progress(p));
    EXPECT_EQ(b.size(), 56u);
}

// Zeros read as the oldest format once showed 00:00 on every level, a time no finish could beat,
// and were written back as a valid file.
TEST(ProgressFile, DamagedOldestFileUpgradesAsNotFinished)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    // All-zero times would read as zero-time finishes, so they are taken as not finished, and the
    // rewritten file equals the encoded defaults.
    put_file(path, bytes(56, 0));
    progress p = sample();
    EXPECT_TRUE(read_progress(p, path.c_str()));
    expect_block(p, no_times, default_keys);
    EXPECT_EQ(file_bytes(path), encode_progress(default_progress()));
}

TEST(ProgressFile, KeyedFormatIsKeptAndNotRewritten)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    const bytes keyed = values({ -65534, 10, 20, 30, 40, 50, 87, 83, 65, 68, 32, 70 });
    put_file(path, keyed);
    progress p{};
    progress_format found{};
    EXPECT_TRUE(read_progress(p, path.c_str(), &found));
    EXPECT_EQ(found, progress_format::keyed);
    expect_block(p, { 10, 20, 30, 40, 50 }, { 87, 83, 65, 68, 32, 70 });
    // A valid keyed file is read but stays byte for byte as it was.
    EXPECT_EQ(file_bytes(path), keyed);
}

TEST(ProgressFile, ChecksumCoversTimesNotKeys)
{
    const bytes good = encode_progress(sample());
    bytes key_changed = good, time_changed = good;
    // Byte 32 is the low byte of the first key (3 header values + 5 times = 8 values × 4 = 32), so
    // 87 becomes 86. Byte 12 is the low byte of the first time, so 1234 becomes 1235.
    key_changed[32] ^= 1;
    time_changed[12] ^= 1;
    progress p{};
    EXPECT_TRUE(parse_progress(p, key_changed.data(), key_changed.size()));
    EXPECT_EQ(p.key_bindings[0], 86);
    EXPECT_FALSE(parse_progress(p, time_changed.data(), time_changed.size()));
    // A failed checksum still leaves the parsed values in the block; callers must go by the return
    // value.
    EXPECT_EQ(p.best_times[0], 1235) << "the values read stay in the block";
}

TEST(ProgressFile, TamperedFileIsNotRewritten)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    bytes b = encode_progress(sample());
    b[12] ^= 1;
    put_file(path, b);
    progress p{};
    // A file whose checksum fails is reported as failed and never overwritten with the upgrade or
    // defaults.
    EXPECT_FALSE(read_progress(p, path.c_str()));
    EXPECT_EQ(file_bytes(path), b);
}

struct parse_case
{
    bytes file;
    progress_format format;
    bool valid;
    std::initializer_list<int32_t> times, keys;
    const char* what;
};

// The checksums are computed from the full five-time list each file stands for, so a case passes
// only if the parser fills missing times with -1 before verifying.
TEST(ProgressFile, UnusualFiles)
{
    const char text_garbage[] = "stage 1: 12 sec, 2: ?";
    const int32_t ok_sum = progress_checksum(sample().best_times);
    const int32_t two_sum = [] { int32_t t[5] = { 10, 20, -1, -1, -1 }; return progress_checksum(t); }();
    const int32_t three_sum = [] { int32_t t[5] = { 10, 20, 30, -1, -1 }; return progress_checksum(t); }();
    const int32_t seven_sum = [] { int32_t t[5] = { 1, 2, 3, 4, 5 }; return progress_checksum(t); }();
    // A count of 3 means keys follow three times; a count of 7 means two extra values are skipped;
    // a negative count reads no times; a count beyond the file stops reading at the end of the
    // data.
    const parse_case cases[] = {
        { values({ -70000, 1, 2, 3 }), progress_format::unrecognised, true, no_times, default_keys,
          "unknown magic: defaults" },
        { {}, progress_format::unrecognised, true, no_times, default_keys, "empty file" },
        { { 0xFF, 0xFF }, progress_format::unrecognised, true, no_times, default_keys, "two bytes" },
        { values({ 700, 800 }), progress_format::oldest, true, { 700, 800, -1, -1, -1 }, default_keys,
          "oldest, cut after two times" },
        { bytes(56, 0), progress_format::oldest, true, no_times, default_keys,
          "56 zero bytes: no run finishes in no time" },
        { bytes(text_garbage, text_garbage + 20), progress_format::oldest, true, no_times, default_keys,
          "text: every value far beyond what a replay can hold" },
        { values({ 1, -2, INT32_MIN, longest_replay_time, longest_replay_time + 1 }), progress_format::oldest,
          true, { 1, -1, -1, longest_replay_time, -1 }, default_keys, "oldest: the limits of a time" },
        { values({ -65534, 10, 20, 30, 40, 50, 87 }), progress_format::keyed, true, { 10, 20, 30, 40, 50 },
          { 87, 264, 263, 262, 83, 32 }, "keyed, cut after one key" },
        { values({ -65533, 5 }), progress_format::current, true, no_times, default_keys,
          "current, cut before the checksum: nothing to verify, nothing read" },
        { values({ -65533, 5, ok_sum, 1234 }), progress_format::current, false, { 1234, -1, -1, -1, -1 },
          default_keys, "current, cut inside the times: missing times do not match" },
        { values({ -65533, 5, two_sum, 10, 20 }), progress_format::current, true, { 10, 20, -1, -1, -1 },
          default_keys, "current, cut where the rest were never set" },
        { values({ -65533, 3, three_sum, 10, 20, 30, 87, 83, 65, 68, 32, 70 }), progress_format::current, true,
          { 10, 20, 30, -1, -1 }, { 87, 83, 65, 68, 32, 70 }, "count 3: keys follow three times" },
        { values({ -65533, 7, seven_sum, 1, 2, 3, 4, 5, 6, 7, 87, 83, 65, 68, 32, 70 }), progress_format::current,
          true, { 1, 2, 3, 4, 5 }, { 87, 83, 65, 68, 32, 70 }, "count 7: two times skipped" },
        { values({ -65533, -4, progress_checksum(no_times.begin()), 87, 83, 65, 68, 32, 70 }),
          progress_format::current, true, no_times, { 87, 83, 65, 68, 32, 70 }, "negative count counts as 0" },
        { values({ -65533, INT32_MAX, seven_sum, 1, 2, 3, 4, 5, 87 }), progress_format::current, true,
          { 1, 2, 3, 4, 5 }, default_keys, "count beyond the file: no keys read past it" },
    };
    for (const parse_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starting each case from sample() shows that a parser returning defaults really reset the
        // block rather than leaving earlier values.
        progress p = sample();
        progress_format found{};
        EXPECT_EQ(parse_progress(p, c.file.data(), c.file.size(), &found), c.valid);
        EXPECT_EQ(found, c.format);
        expect_block(p, c.times, c.keys);
    }
}

TEST(ProgressFile, InterruptedSaveKeepsThePreviousFile)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    ASSERT_TRUE(write_progress(sample(), path.c_str()));
    const bytes before = file_bytes(path);
    // The save is made to fail partway through; the injection is switched off before any
    // expectation, so a failed check cannot leave later saves failing.
    fail_saves_after(30);
    const bool saved = write_progress(default_progress(), path.c_str());
    fail_saves_after(-1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(file_bytes(path), before);
    // Only state.dat may remain: the failed save must not leave its temporary file in the
    // directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()), 1)
        << "a temporary file was left behind";
    // A save into a directory that does not exist fails rather than creating it.
    EXPECT_FALSE(write_progress(sample(), dir.file("missing/state.dat").c_str()));
}

TEST(ProgressFile, AFileThatCannotBeReadIsNotTakenForAFirstStart)
{
    temp_dir dir;
    const std::string path = dir.file("state.dat");
    struct unreadable_case { int injected; const char* what; };
    // A positive value injects that errno into the open, 0 puts a directory at the path and -1 a
    // FIFO.
    const unreadable_case cases[] = {
        { EACCES, "no permission" },
        { EIO, "an I/O error" },
        { 0, "a directory" },
        { -1, "a FIFO (opening it must not wait for a writer)" },
    };
    for (const unreadable_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous case may have left a directory or FIFO at the path, so it is removed whole
        // before the next one is made.
        std::filesystem::remove_all(path);
        if (c.injected > 0)
        {
            ASSERT_TRUE(write_progress(sample(), path.c_str()));
            fail_opens_of(path.c_str(), c.injected);
        }
        else if (c.injected == 0)
            ASSERT_TRUE(std::filesystem::create_directory(path));
        else
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);

        // The alarm ends the process if opening the FIFO blocks waiting for a writer, instead of
        // the test hanging.
        alarm(20);
        progress p = sample();
        progress_format found = progress_format::current;
        testing::internal::CaptureStderr();
        // An unreadable file still returns true with defaults, but is reported as unreadable
        // rather than missing, and one stderr line names the path and, for injected errors, the
        // system's message.
        EXPECT_TRUE(read_progress(p, path.c_str(), &found));
        const std::string said = testing::internal::GetCapturedStderr();
        alarm(0);
        // Cleared before the checks, so file_bytes below and later cases open the file normally.
        fail_opens_of(nullptr, 0);
        EXPECT_EQ(found, progress_format::unreadable);
        expect_block(p, no_times, default_keys);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        if (c.injected > 0)
        {
            EXPECT_NE(said.find(std::strerror(c.injected)), std::string::npos) << said;
            EXPECT_EQ(file_bytes(path), encode_progress(sample())) << "the file is left untouched";
        }
    }
}
