// tests/game/replay_test.cpp — recording helpers, the checksum and the replay file.
#include "game/replay.h"

#include "game/save_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bytes = std::vector<unsigned char>;

// Stores v little-endian, lowest byte first, at offset..offset+3, so -1 becomes four 0xFF bytes
// and 11 becomes 0B 00 00 00; the tests use it to overwrite the header's frame count at offset 46.
void put_i32(bytes& b, size_t offset, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[offset + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
}

// The recording rule the game screen applies before each step.
void record(replay& r, int32_t step, const bike_controls& c)
{
    // A frame is added for the first step of an empty replay and then only when the controls
    // differ from the last recorded ones, so 500 idle steps give a single frame at step 0.
    if (is_empty(r) || !(last_controls(r) == c))
        append_frame(r, step, c);
    // last_step advances on every step, including those that add no frame, so it marks the run's
    // final step rather than the last change.
    r.last_step = step;
}

// A run of ten frames over 400 steps with every control used.
replay ten_frames()
{
    // Frames fall at steps 0, 40, … 360, and last_step 399 closes the 400 steps; throttle
    // alternates, so no two neighbouring frames carry equal controls and append_frame keeps all
    // ten.
    replay r;
    std::strcpy(r.level_file, "int03.lev");
    r.result = 4567;
    for (int32_t i = 0; i < 10; i++)
    {
        bike_controls c;
        c.throttle = i % 2;
        c.brake = i == 3;
        c.kick_ccw = i == 4 || i == 8;
        // Frame 8 sets both kicks at once, which the layout test reads back as one flags byte.
        c.kick_cw = i == 5 || i == 8;
        c.turn = i == 7;
        append_frame(r, i * 40, c);
    }
    r.last_step = 399;
    return r;
}

// Compares every field the file stores; the ASSERT on the sizes returns from this helper before
// the loop could index past the shorter frames vector.
void expect_same(const replay& a, const replay& b)
{
    EXPECT_STREQ(a.level_file, b.level_file);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.last_step, b.last_step);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); i++)
    {
        // Tags any failing comparison with the frame index.
        SCOPED_TRACE(i);
        EXPECT_EQ(a.frames[i].step, b.frames[i].step);
        EXPECT_EQ(a.frames[i].controls, b.frames[i].controls);
    }
}

} // namespace

TEST(ReplayRecording, OneFramePerChange)
{
    replay r;
    // gas differs from idle in its first field only, enough to count as a change.
    const bike_controls idle, gas{ 1, 0, 0, 0, 0 };
    for (int32_t step = 0; step < 500; step++)
        record(r, step, idle);
    ASSERT_EQ(r.frames.size(), 1u) << "controls that never change give one frame";
    EXPECT_EQ(r.frames[0].step, 0);
    EXPECT_EQ(r.last_step, 499);

    // clear_replay empties the frames but keeps last_step, so the next record call sees an empty
    // replay and starts a fresh frame at step 0.
    clear_replay(r);
    EXPECT_TRUE(is_empty(r));
    EXPECT_EQ(r.last_step, 499) << "clear_replay leaves last_step";
    for (int32_t step = 0; step < 6; step++)
        record(r, step, step >= 2 && step < 4 ? gas : idle);
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[1].step, 2);
    EXPECT_EQ(r.frames[1].controls, gas);
    EXPECT_EQ(r.frames[2].step, 4);
}

struct checksum_case { replay r; int32_t expected; const char* what; };

TEST(ReplayChecksum, MatchesTheFormula)
{
    replay all_on;
    append_frame(all_on, 10, { 1, 1, 1, 1, 1 });
    replay died;
    died.result = -1;
    replay wraps;
    // With last_step at INT32_MAX, the expected value shows last_step entering as last_step · 4931
    // + 493456 before 13371234 is added.
    wraps.last_step = INT32_MAX;   // the product wraps; unsigned arithmetic keeps it defined
    // For an empty replay that sum is 493456 + 13371234 = 13864690; a result of -1 complements the
    // first term, and the all-on frame at step 10 adds 10 · 219 = 2190.
    const checksum_case cases[] = {
        { replay{}, 13864690, "empty: 493456 + 13371234" },
        // (1 + 493456) + 13371234, then A = B = 16843009, then 10 · 219
        { all_on, 13864691 + 2 * 16843009 + 2190, "every control in one frame" },
        { died, ~493456 + 13371234, "result -1 flips every bit" },
        { wraps, static_cast<int32_t>((uint32_t(INT32_MAX) * 4931u + 493456u) + 13371234u), "wrapping" },
    };
    for (const checksum_case& c : cases)
    {
        // Names the failing case in the output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replay_checksum(c.r), c.expected);
    }
}

TEST(ReplayFile, RoundTripsWithItsLayout)
{
    temp_dir dir;
    const std::string path = dir.file("run.rek");
    const replay original = ten_frames();
    ASSERT_TRUE(write_replay(original, path.c_str()));

    const bytes b = file_bytes(path);
    // A 50-byte header plus 5 bytes per frame: ten frames give 100 bytes. From these tests, the
    // header holds the magic at 0–3, a 30-byte name at 4–33, the result at 34, last_step at 38 and
    // the frame count at 46; each frame is a 4-byte step followed by one flags byte.
    ASSERT_EQ(b.size(), 50u + 5 * 10);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[3], 0xFF);
    // Frame 8's flags byte sits at 50 + 40 + 4 = 94; its two kick bits have the values 4 and 8.
    EXPECT_EQ(b[50 + 5 * 8 + 4], 4 | 8) << "frame 8 has both kicks";

    replay back;
    // A non-default last_step before reading shows that read_replay overwrites it from the file.
    back.last_step = 7;
    ASSERT_TRUE(read_replay(back, path.c_str()));
    expect_same(back, original);
}

TEST(ReplayFile, LevelNameIsCutTo30AndTerminated)
{
    temp_dir dir;
    const std::string path = dir.file("long.rek");
    replay r;
    std::memset(r.level_file, 'x', 31);   // 31 characters, the most the field holds
    ASSERT_TRUE(write_replay(r, path.c_str()));
    replay back;
    ASSERT_TRUE(read_replay(back, path.c_str()));
    // Only 30 name bytes are stored, so the 31st 'x' is dropped and the reader adds the
    // terminator.
    EXPECT_EQ(std::string(back.level_file), std::string(30, 'x'));

    // Bytes after the terminator in memory are not written.
    replay short_name;
    // Bytes after the terminator are in memory but must not reach the file: the field on disk is
    // 'a', 'b' and 28 zeros.
    std::memcpy(short_name.level_file, "ab\0garbage", 10);
    ASSERT_TRUE(write_replay(short_name, path.c_str()));
    const bytes b = file_bytes(path);
    EXPECT_EQ(bytes(b.begin() + 4, b.begin() + 34), [] {
        bytes name(30, 0);
        name[0] = 'a';
        name[1] = 'b';
        return name;
    }());
}

TEST(ReplayFile, HighFlagBitsAreIgnored)
{
    bytes b = encode_replay(ten_frames());
    for (int i = 0; i < 10; i++)
        b[50 + 5 * i + 4] |= 0xE0;
    replay back;
    ASSERT_TRUE(read_replay_memory(back, b.data(), b.size()));
    expect_same(back, ten_frames());
}

struct tamper_case { size_t offset; bool still_valid; const char* what; };

TEST(ReplayFile, ChecksumCoversEverythingButTheName)
{
    const tamper_case cases[] = {
        { 34, false, "result" },
        { 38, false, "last_step" },
        { 50 + 5 * 3, false, "a frame's step" },
        { 50 + 5 * 3 + 4, false, "a frame's controls" },
        { 4, true, "the level name" },
    };
    const bytes original = encode_replay(ten_frames());
    for (const tamper_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bytes b = original;
        // Flipping bit 0 corrupts each field in turn; at offset 4 it turns 'i' into 'h', which
        // still leaves a plain file name, so only the checksum could object, and it does not cover
        // the name.
        b[c.offset] ^= 1;
        replay back;
        // why starts at a value that no case expects, so the accepted case proves the reader sets
        // none.
        replay_error why = replay_error::short_file;
        EXPECT_EQ(read_replay_memory(back, b.data(), b.size(), &why), c.still_valid);
        EXPECT_EQ(why, c.still_valid ? replay_error::none : replay_error::checksum);
        // Even on a checksum mismatch, back is filled with all ten frames.
        EXPECT_EQ(back.frames.size(), 10u) << "a mismatch still fills the record";
    }
}

TEST(ReplayFile, RefusesDamagedFilesWithoutTouchingTheRecord)
{
    const bytes good = encode_replay(ten_frames());
    struct damage { bytes b; replay_error why; const char* what; };
    bytes negative = good, one_too_many = good, huge = good, bad_magic = good;
    put_i32(negative, 46, -1);
    put_i32(one_too_many, 46, 11);
    // The count of 11 exceeds the frames that follow, and removing the last byte leaves the tenth
    // frame incomplete; both are reported as frame_count.
    put_i32(huge, 46, INT32_MAX);   // sized before it is checked, this would ask for 16 GiB
    bad_magic[0] = 0x02;
    const damage cases[] = {
        { negative, replay_error::frame_count, "negative frame count" },
        { one_too_many, replay_error::frame_count, "count one beyond the file" },
        { huge, replay_error::frame_count, "count far beyond the file" },
        { bytes(good.begin(), good.end() - 1), replay_error::frame_count, "last frame cut short" },
        { bytes(good.begin(), good.begin() + 49), replay_error::short_file, "shorter than the header" },
        { bytes(), replay_error::short_file, "empty" },
        { bad_magic, replay_error::bad_magic, "wrong magic" },
    };
    for (const damage& c : cases)
    {
        SCOPED_TRACE(c.what);
        replay r = ten_frames();
        // The record is filled beforehand so each refusal can be seen to leave the result and the
        // frames as they were.
        r.result = 1;
        replay_error why = replay_error::none;
        EXPECT_FALSE(read_replay_memory(r, c.b.data(), c.b.size(), &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.frames.size(), 10u);
    }

    // Extra bytes after the frames are not part of the replay.
    bytes longer = good;
    longer.push_back(0);
    replay r;
    // One extra byte after the counted frames is ignored, not refused.
    EXPECT_TRUE(read_replay_memory(r, longer.data(), longer.size()));
}

TEST(ReplayFile, MissingFilesAndDirectories)
{
    temp_dir dir;
    replay r;
    replay_error why = replay_error::none;
    EXPECT_FALSE(read_replay(r, dir.file("absent.rek").c_str(), &why));
    EXPECT_EQ(why, replay_error::cannot_open);
    // A directory opens by name but is not accepted as a replay.
    EXPECT_FALSE(read_replay(r, dir.path.c_str())) << "a directory is not a replay";
    // write_replay does not create the missing rek/ directory; ensure_directory must come first.
    EXPECT_FALSE(write_replay(ten_frames(), dir.file("rek/run.rek").c_str())) << "rek/ is missing";
    ASSERT_TRUE(ensure_directory(dir.file("rek").c_str()));
    EXPECT_TRUE(write_replay(ten_frames(), dir.file("rek/run.rek").c_str()));
}

TEST(ReplayFile, InterruptedSaveKeepsThePreviousReplay)
{
    temp_dir dir;
    const std::string path = dir.file("run.rek");
    replay first = ten_frames();
    ASSERT_TRUE(write_replay(first, path.c_str()));
    replay second = ten_frames();
    second.result = -1;
    // The injected failure stops this save partway through its 100 bytes, and it is switched off
    // before any ASSERT could end the test with it still active.
    fail_saves_after(60);
    const bool saved = write_replay(second, path.c_str());
    fail_saves_after(-1);
    EXPECT_FALSE(saved);
    replay back;
    ASSERT_TRUE(read_replay(back, path.c_str()));
    expect_same(back, first);
    // A single entry: run.rek still holds the first replay, and no temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()), 1);
}

TEST(ReplayFile, StoredLevelNameMustBeAPlainFileName)
{
    // The name becomes "lev/<name>"; it is outside the checksum, so nothing else vouches for it.
    struct name_case { std::string name; bool accepted; };
    const name_case cases[] = {
        { "int03.lev", true },
        { "my level.lev", true },
        { std::string(30, 'x'), true },              // fills the field, terminated on reading
        { "caf\xc3\xa9.lev", true },
        { "", false },
        { "../rek/pipe", false },
        { "../../../../../../../dev/stdin", false },
        { "sub/int01.lev", false },
        { "/etc/passwd", false },
        { "..", false },
        { ".", false },
        { "a..b", false },
        { "int01.lev\n", false },
        { "\x1b]0;title\x07", false },
        { std::string("tab\there"), false },
        { "del\x7f", false },
    };
    const bytes good = encode_replay(ten_frames());
    for (const name_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bytes b = good;
        // The whole 30-byte name field is zeroed before each name is copied in, so shorter names
        // stay terminated.
        std::fill(b.begin() + 4, b.begin() + 34, 0);
        std::copy(c.name.begin(), c.name.end(), b.begin() + 4);
        replay r = ten_frames();
        r.result = 1;
        replay_error why = replay_error::none;
        // The cases accept spaces and bytes above 0x7F, and refuse an empty name, any slash, any
        // "..", a lone "." and control characters such as newline, tab, ESC, BEL and DEL.
        EXPECT_EQ(read_replay_memory(r, b.data(), b.size(), &why), c.accepted);
        EXPECT_EQ(why, c.accepted ? replay_error::none : replay_error::level_name);
        if (c.accepted)
            EXPECT_EQ(std::string(r.level_file), c.name);
        else
            EXPECT_EQ(r.result, 1) << "a refused name leaves the record unchanged";
    }
}

TEST(ReplayFile, OnlyTheHeaderAndTheFramesItCountsAreRead)
{
    temp_dir dir;
    // Sparse files: before the header was checked first, each was read whole (3 GiB) and the
    // first would then have sized frames for the count it claims.
    const off_t huge = off_t(3) << 30;
    bytes claims_too_many = encode_replay(ten_frames());
    // The count claims one frame more than max_replay_frames, which must be refused from the
    // header alone.
    put_i32(claims_too_many, 46, max_replay_frames + 1);
    struct sparse_case { bytes head; bool valid; replay_error why; const char* what; };
    const sparse_case cases[] = {
        { claims_too_many, false, replay_error::frame_count, "more frames than any run records" },
        { encode_replay(ten_frames()), true, replay_error::none, "ten frames, then a hole" },
    };
    for (const sparse_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("sparse.rek");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.head.data()), std::streamsize(c.head.size()));
        }
        ASSERT_EQ(truncate(path.c_str(), huge), 0);
        replay r;
        // why starts at short_file, so the valid case proves it is reset to none.
        replay_error why = replay_error::short_file;
        EXPECT_EQ(read_replay(r, path.c_str(), &why), c.valid);
        EXPECT_EQ(why, c.why);
        // A refused file leaves the replay empty, as it started.
        EXPECT_EQ(r.frames.size(), c.valid ? 10u : 0u);
    }

    ASSERT_EQ(mkfifo(dir.file("pipe.rek").c_str(), 0644), 0);
    alarm(20);   // a FIFO without a writer would wait forever
    replay r;
    replay_error why = replay_error::none;
    EXPECT_FALSE(read_replay(r, dir.file("pipe.rek").c_str(), &why));
    alarm(0);
    // The FIFO is refused as not_regular without waiting for a writer.
    EXPECT_EQ(why, replay_error::not_regular);
}
