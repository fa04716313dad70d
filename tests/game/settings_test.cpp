// The settings file: the mute read and written, lines of other settings carried through, damaged
// text giving defaults, and saves that never leave a half-written file.
#include "game/settings.h"

#include "game/save_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

// Each case is decoded from text alone, then the mute flag and the lines kept as other settings
// are compared; a case's `what` is shown by SCOPED_TRACE when it fails.
TEST(Settings, ReadsTheMuteAndKeepsOtherLines)
{
    struct settings_case
    {
        std::string text;
        bool mute;
        std::vector<std::string> other;
        const char* what;
    };
    // The binary case is built with an explicit length of 8 so the NUL byte stays in the string; a
    // plain literal would stop at the NUL and leave an ordinary "mute 1".
    const settings_case cases[] = {
        { "", false, {}, "empty: defaults" },
        { "mute 1\n", true, {}, "muted" },
        { "mute 0\n", false, {}, "not muted" },
        { "  mute \t 1  \r\n", true, {}, "blanks and a CRLF line end" },
        { "mute 1", true, {}, "no final newline" },
        { "mute 1\nmute 0\n", false, {}, "the last one counts" },
        { "mute yes\n", false, {}, "a value this version cannot read keeps the default" },
        { "horn 1\nmute 1\n# note\n", true, { "horn 1", "# note" }, "other lines kept in order" },
        { "mute 1\n\n\n", true, {}, "blank lines dropped" },
        { std::string("mute 1\0\n", 8), false, {}, "binary data: defaults, nothing kept" },
        { "mute 1\nbell\x07 1\n", true, {}, "a line with a control character dropped" },
        { std::string(300, 'x') + "\nmute 1\n", true, {}, "an overlong line dropped" },
    };
    for (const settings_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings s = decode_settings(c.text);
        EXPECT_EQ(s.mute, c.mute);
        EXPECT_EQ(s.other_lines, c.other);
    }
    // A hundred distinct lines that are not recognised settings: only max_settings_lines of them
    // are kept, so this check holds only while that limit is at most 100.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "other" + std::to_string(i) + " 1\n";
    EXPECT_EQ(decode_settings(many).other_lines.size(), size_t(max_settings_lines));
}

// The ghost defaults to shown: it is turned off only by a readable "ghost 0", the last such line
// wins, and an unreadable value such as "off" keeps the default.
TEST(Settings, TheGhostIsShownUnlessTurnedOff)
{
    struct ghost_case
    {
        const char* text;
        bool ghost;
    };
    const ghost_case cases[] = {
        { "", true },
        { "mute 1\n", true },
        { "ghost 0\n", false },
        { "ghost 0\nghost 1\n", true },
        { "ghost off\n", true },
    };
    for (const ghost_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decode_settings(c.text).ghost, c.ghost);
    }
    // encode_settings writes mute, then ghost, then the other lines in their order, and writes
    // both values even when they are at their defaults.
    settings s;
    s.ghost = false;
    s.other_lines = { "horn 1" };
    EXPECT_EQ(encode_settings(s), "mute 0\nghost 0\nhorn 1\n");
    EXPECT_FALSE(decode_settings(encode_settings(s)).ghost);
}

TEST(Settings, FileRoundTripAndFailedSaves)
{
    temp_dir dir;
    const std::string path = dir.file("settings.txt");
    // The file does not exist yet, so reading it must give the defaults.
    EXPECT_FALSE(read_settings(path.c_str()).mute) << "missing file: defaults";

    // The temporary stream is flushed and closed at the end of the statement, so the read below
    // sees the line.
    std::ofstream(path) << "horn 1\n";
    settings s = read_settings(path.c_str());
    s.mute = true;
    ASSERT_TRUE(write_settings(s, path.c_str()));
    std::ifstream in(path);
    // Reads the whole file into a string; the extra parentheses keep the declaration from being
    // parsed as a function.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The carried "horn 1" line comes after mute and ghost, and ghost is written as 1 because it
    // was never turned off.
    EXPECT_EQ(text, "mute 1\nghost 1\nhorn 1\n");
    EXPECT_TRUE(read_settings(path.c_str()).mute);

    // A save that fails (a full disk) keeps the file as it was.
    fail_saves_after(3);
    s.mute = false;
    EXPECT_FALSE(write_settings(s, path.c_str()));
    fail_saves_after(-1);
    // The file still reads as muted, so the failed save left the earlier content in place.
    EXPECT_TRUE(read_settings(path.c_str()).mute);

    // Reading a directory gives the defaults, like a missing file.
    EXPECT_FALSE(read_settings(dir.path.c_str()).mute) << "a directory reads as defaults";
}
