// Menu: the table of transitions, the texts each page shows, key capture into state.dat, replay
// saving, listing and refusal, the tamper page, demo and run starts, and pages drawn and read back.
#include "game/screen_menu.h"

#include "framework/font.h"
#include "framework/texture.h"
#include "game/replay.h"
#include "game/save_file.h"
#include "io/bounded_file.h"
#include "io/byte_order.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ovk::key_enter;

std::vector<std::string> texts_of(const screen_menu& m)
{
    std::vector<std::string> out;
    for (const menu_text& t : m.page_texts())
        out.push_back(t.text);
    return out;
}

// The 32-bit value at `offset` of a little-endian file.
int32_t value_at(const std::vector<unsigned char>& bytes, size_t offset)
{
    return bytes.size() < offset + 4 ? INT32_MIN : get_i32(bytes.data() + offset);
}

// Saves rek/only.rek, a replay naming `level_file`, as the only replay, opens the replay list and
// chooses it.
void choose_replay_naming(test_game& g, const char* level_file)
{
    screen_menu& m = g.menu();
    replay r;
    std::strcpy(r.level_file, level_file);
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    r.last_step = 50;
    ASSERT_TRUE(ensure_directory("rek"));
    ASSERT_TRUE(write_replay(r, "rek/only.rek"));

    m.page = page_main;
    m.selection = item_replays;
    g.press(key_enter);
    ASSERT_EQ(m.replay_files, (std::vector<std::string>{ "only.rek" }));
    g.press(key_enter);
}

}

TEST(ScreenMenu, StartsOnTheTitleWithDefaults)
{
    test_game g;
    screen_menu& m = g.menu();
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(m.page, page_title);
    EXPECT_EQ(m.logo_x, -500);
    EXPECT_EQ(g.ctx->last_result, result_none);
    EXPECT_EQ(g.ctx->progress.key_bindings[0], 265);
    EXPECT_EQ(g.ctx->progress.best_times[4], -1);
    EXPECT_EQ(m.cursor_sprite->frame_width, 40);
    EXPECT_EQ(m.cursor_sprite->pivot_x, 20);
    EXPECT_NE(access("state.dat", F_OK), 0) << "nothing is written before the first change";
}

TEST(ScreenMenu, TransitionTable)
{
    struct transition
    {
        const char* what;
        int32_t page, selection;
        int key;
        int32_t to_page, to_selection;
        bool quits = false;
        bool runs = false;          // the game screen is current afterwards
    };
    const transition cases[] = {
        { "tamper: any key", page_tamper, 0, 'A', page_tamper, 0, true },
        { "title: Escape", page_title, 0, key_escape, page_title, 0, true },
        { "title: Enter", page_title, 3, key_enter, page_main, 0 },
        { "title: other keys", page_title, 0, key_down, page_title, 0 },
        { "main: Escape", page_main, 2, key_escape, page_main, 2, true },
        { "main: Start Play", page_main, item_start_play, key_enter, page_levels, 0 },
        { "main: Seting", page_main, item_settings, key_enter, page_settings, 0 },
        { "main: Quit Game", page_main, item_quit, key_enter, page_main, item_quit, true },
        { "main: Rec Play without files", page_main, item_replays, key_enter, page_main, item_replays },
        { "main: Down", page_main, 0, key_down, page_main, 1 },
        { "main: Down on the last line", page_main, 5, key_down, page_main, 5 },
        { "main: Up on the first line", page_main, 0, key_up, page_main, 0 },
        { "main: Up", page_main, 4, key_up, page_main, 3 },
        { "levels: Escape", page_levels, 3, key_escape, page_main, 0 },
        { "levels: Down on the last line", page_levels, 4, key_down, page_levels, 4 },
        { "levels: Enter", page_levels, 2, key_enter, page_after_run, 0, false, true },
        { "settings: Escape", page_settings, 4, key_escape, page_main, item_settings },
        { "settings: Down on the last line", page_settings, 5, key_down, page_settings, 5 },
        { "after run: Escape", page_after_run, 1, key_escape, page_levels, 3 },
        { "after run: Down on the last line", page_after_run, 2, key_down, page_after_run, 2 },
        { "after run: Play Again", page_after_run, item_play_again, key_enter, page_after_run, 0,
          false, true },
        { "after run: Play Re", page_after_run, item_play_replay, key_enter, page_after_run, 1,
          false, true },
        { "after run: Save Play", page_after_run, item_save_replay, key_enter, page_replay_name, 2 },
        { "replays: Escape", page_replays, 0, key_escape, page_main, item_replays },
        { "name: Escape", page_replay_name, 0, key_escape, page_after_run, item_save_replay },
        { "name: Enter without a name stays", page_replay_name, 1, key_enter, page_replay_name, 1 },
        { "name: Up does nothing", page_replay_name, 1, key_up, page_replay_name, 1 },
    };
    for (const transition& c : cases)
    {
        SCOPED_TRACE(c.what);
        test_game g;
        screen_menu& m = g.menu();
        m.page = c.page;
        m.selection = c.selection;
        m.saved_level = 3;
        g.ctx->level_index = 3;
        builtin_level_file(g.ctx->level_file, 3);
        g.ctx->current_screen = 1;
        m.on_key(c.key, false);
        EXPECT_EQ(m.page, c.page) << "a release changes nothing";
        m.on_key(c.key, true);
        EXPECT_EQ(m.page, c.to_page);
        EXPECT_EQ(m.selection, c.to_selection);
        EXPECT_EQ(!g.ctx->running, c.quits);
        EXPECT_EQ(g.current() == &g.zirn(), c.runs);
    }
}

TEST(ScreenMenu, StartingARunFromTheLevelList)
{
    test_game g;
    screen_menu& m = g.menu();
    g.press(key_enter);                 // title
    g.press(key_enter);                 // Start Play
    g.press(key_down);
    g.press(key_down);
    append_frame(g.ctx->replay, 0, {});
    g.ctx->new_best = true;
    g.ctx->step_counter = 99;
    g.press(key_enter);                 // Level 3
    EXPECT_FALSE(g.ctx->demo);
    EXPECT_FALSE(g.ctx->replay_mode);
    EXPECT_EQ(g.ctx->level_index, 2);
    EXPECT_STREQ(g.ctx->level_file, "int03.lev");
    EXPECT_EQ(m.saved_level, 2);
    EXPECT_FALSE(g.ctx->new_best);
    EXPECT_EQ(g.ctx->step_counter, 0);
    EXPECT_TRUE(is_empty(g.ctx->replay));
    ASSERT_EQ(g.current(), &g.zirn());
    EXPECT_TRUE(g.zirn().run_ready);

    // The run ends and the page after it shows; Escape lands on the level just played.
    g.press(key_escape);
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(m.page, page_after_run);
    m.draw();
    g.press(key_escape);
    EXPECT_EQ(m.page, page_levels);
    EXPECT_EQ(m.selection, 2);
}

TEST(ScreenMenu, DemoPicksTheLevelWithRand)
{
    test_game g;
    screen_menu& m = g.menu();
    m.page = page_main;
    m.selection = item_demo;
    g.ctx->replay_mode = true;
    g.ctx->new_best = true;
    std::srand(99);
    const int expected = std::rand() % 5;
    std::srand(99);
    g.press(key_enter);
    EXPECT_TRUE(g.ctx->demo);
    EXPECT_EQ(g.ctx->level_index, expected);
    char file[64];
    builtin_level_file(file, expected);
    EXPECT_STREQ(g.ctx->level_file, file);
    EXPECT_FALSE(g.ctx->replay_mode);
    EXPECT_FALSE(g.ctx->new_best);
    EXPECT_EQ(g.current(), &g.zirn());
    EXPECT_EQ(m.page, page_main) << "the demo comes back to the main menu";
}

TEST(ScreenMenu, PageTexts)
{
    test_game g;
    screen_menu& m = g.menu();
    context_zirn& p = *g.ctx;

    m.page = page_main;
    EXPECT_EQ(texts_of(m), (std::vector<std::string>{ "Start Play", "Demo", "Editor", "Seting",
                                                        "Quit Game", "Rec Play" }));
    std::vector<menu_text> texts = m.page_texts();
    EXPECT_EQ(texts[5].x, 40);
    EXPECT_EQ(texts[5].y, 170);

    m.page = page_levels;
    EXPECT_EQ(texts_of(m), (std::vector<std::string>{ "Level 1", "Level 2", "Level 3", "Level 4",
                                                        "Level 5", "TOtal Time 50:00:00" }));
    p.progress.best_times[1] = 7305;
    p.progress.best_times[3] = 59;
    texts = m.page_texts();
    EXPECT_EQ(texts[1].text, "Level 2 - 73:05");
    EXPECT_EQ(texts[3].text, "Level 4 - 00:59");
    // 3 · 60000 + 7305 + 59 = 187364 hundredths: 31 minutes, 13 seconds, 64.
    EXPECT_EQ(texts[5].text, "TOtal Time 31:13:64");
    EXPECT_EQ(texts[5].y, 230);
    // Times from a file can add up past 32 bits; the total must not wrap.
    for (int32_t& t : p.progress.best_times)
        t = 2000000000;
    EXPECT_EQ(m.page_texts()[5].text, "TOtal Time 1666666:40:00");

    m.page = page_settings;
    m.selection = 2;
    m.waiting_for_key = true;
    texts = m.page_texts();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[6].text, "set he now");
    EXPECT_EQ(texts[6].x, 190);
    EXPECT_EQ(texts[6].y, 80);

    struct after_run_case
    {
        int32_t last_result;
        bool new_best;
        std::vector<std::string> extra;
    };
    const after_run_case after_run[] = {
        { result_none, true, {} },
        { result_failed, true, { "You are die" } },
        { 7305, false, { "You are time is 73:05" } },
        { 7305, true, { "You are time is 73:05", "best time" } },
    };
    m.page = page_after_run;
    for (const after_run_case& c : after_run)
    {
        SCOPED_TRACE(c.last_result);
        p.last_result = c.last_result;
        p.new_best = c.new_best;
        std::vector<std::string> expected = { "Play Again", "Play Re", "Save Play" };
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(texts_of(m), expected);
    }

    m.page = page_tamper;
    m.bad_replay = false;
    EXPECT_EQ(texts_of(m), (std::vector<std::string>{ "You are cheat", "You are cheat",
                                                        "Delete state.dat", "You are cheat" }));
    m.bad_replay = true;
    EXPECT_EQ(m.page_texts()[2].text, "Cheat rek");

    m.page = page_replay_name;
    std::strcpy(m.replay_name, "ride1");
    texts = m.page_texts();
    EXPECT_EQ(texts_of(m), (std::vector<std::string>{ "Recplay name: ride1_" }));
    EXPECT_EQ(texts[0].x, 100);

    m.page = page_title;
    EXPECT_TRUE(m.page_texts().empty());
}

TEST(ScreenMenu, TypingAReplayName)
{
    test_game g;
    screen_menu& m = g.menu();
    m.page = page_replay_name;
    g.press(key_backspace);
    EXPECT_STREQ(m.replay_name, "") << "Backspace on an empty name";
    g.type("ab c-1.Z");
    EXPECT_STREQ(m.replay_name, "abc1Z");
    g.current()->on_char(0xe9, 1);              // é
    g.current()->on_char('a' + 0x100, 1);       // a code point whose low byte is a letter
    EXPECT_STREQ(m.replay_name, "abc1Z");
    g.type("0123456789abcdefgh");
    EXPECT_STREQ(m.replay_name, "abc1Z0123456789a") << "sixteen characters at most";
    g.press(key_backspace);
    EXPECT_STREQ(m.replay_name, "abc1Z0123456789");
    m.page = page_main;
    g.type("x");
    EXPECT_STREQ(m.replay_name, "abc1Z0123456789") << "only the name page takes characters";
}

TEST(ScreenMenu, KeyCaptureWritesTheProgressFile)
{
    test_game g;
    screen_menu& m = g.menu();
    m.page = page_settings;
    m.selection = 0;

    g.press(key_enter);
    EXPECT_TRUE(m.waiting_for_key);
    g.press('W');
    EXPECT_FALSE(m.waiting_for_key);
    EXPECT_EQ(g.ctx->progress.key_bindings[0], 'W');
    std::vector<unsigned char> file = file_bytes("state.dat");
    ASSERT_EQ(file.size(), 56u);
    EXPECT_EQ(value_at(file, 32), 'W');

    // Keys with a fixed job are refused and the prompt stays: Enter as throttle restarted the run
    // at every press. So is the window system's -1 for an unknown key, which never reads as held.
    g.press(key_down);
    g.press(key_enter);
    for (int refused : std::initializer_list<int>{ key_enter, ovk::key_keypad_enter, key_f1, '=', '-', 'G', -1 })
    {
        SCOPED_TRACE(refused);
        g.press(refused);
        EXPECT_TRUE(m.waiting_for_key);
        EXPECT_EQ(m.selection, 1);
        EXPECT_EQ(g.ctx->progress.key_bindings[1], 264);
    }
    EXPECT_EQ(value_at(file_bytes("state.dat"), 36), 264);

    // Assigning Down also moves the selection.
    g.press(key_down);
    EXPECT_EQ(g.ctx->progress.key_bindings[1], key_down);
    EXPECT_EQ(m.selection, 2);

    // Escape while waiting assigns nothing.
    g.press(key_enter);
    g.press(key_escape);
    EXPECT_FALSE(m.waiting_for_key);
    EXPECT_EQ(m.page, page_settings);
    EXPECT_EQ(g.ctx->progress.key_bindings[2], 263);
    EXPECT_EQ(value_at(file_bytes("state.dat"), 40), 263);

    // The bindings drive the game screen: a new start of the program reads them back.
    progress read_back;
    EXPECT_TRUE(read_progress(read_back));
    EXPECT_EQ(read_back.key_bindings[0], 'W');
    EXPECT_EQ(read_back.key_bindings[1], key_down);
}

TEST(ScreenMenu, SavingListingAndWatchingReplays)
{
    test_game g;
    screen_menu& m = g.menu();
    // A run on level 2 that the player left.
    g.ctx->level_index = 1;
    builtin_level_file(g.ctx->level_file, 1);
    g.ctx->last_result = result_failed;
    clear_replay(g.ctx->replay);
    append_frame(g.ctx->replay, 0, { 1, 0, 0, 0, 0 });
    append_frame(g.ctx->replay, 40, { 0, 1, 0, 0, 0 });
    g.ctx->replay.last_step = 90;
    m.page = page_after_run;
    m.selection = item_save_replay;
    ASSERT_NE(access("rek", F_OK), 0) << "a fresh game directory has no rek/";

    g.press(key_enter);
    ASSERT_EQ(m.page, page_replay_name);
    EXPECT_STREQ(m.replay_name, "");
    g.type("run2");
    g.press(key_enter);
    EXPECT_EQ(m.page, page_after_run);
    EXPECT_EQ(m.selection, 0);

    replay saved;
    ASSERT_TRUE(read_replay(saved, "rek/run2.rek"));
    EXPECT_STREQ(saved.level_file, "int02.lev");
    EXPECT_EQ(saved.result, result_failed);
    EXPECT_EQ(saved.last_step, 90);
    ASSERT_EQ(saved.frames.size(), 2u);
    EXPECT_EQ(saved.frames[1].step, 40);

    // A second replay, and one that was tampered with.
    std::vector<unsigned char> bytes = file_bytes("rek/run2.rek");
    write_bytes("rek/another.rek", bytes);
    bytes[38] ^= 1;                                 // last_step
    write_bytes("rek/bad.rek", bytes);

    m.page = page_main;
    m.selection = item_replays;
    g.press(key_enter);
    ASSERT_EQ(m.page, page_replays);
    EXPECT_EQ(m.replay_files, (std::vector<std::string>{ "another.rek", "bad.rek", "run2.rek" }));
    EXPECT_EQ(texts_of(m), m.replay_files);
    g.press(key_down);
    g.press(key_down);
    g.press(key_down);
    EXPECT_EQ(m.selection, 2);

    clear_replay(g.ctx->replay);
    g.ctx->demo = true;
    g.press(key_enter);
    EXPECT_FALSE(g.ctx->demo);
    EXPECT_TRUE(g.ctx->replay_mode);
    EXPECT_EQ(g.ctx->level_index, 1);
    EXPECT_STREQ(g.ctx->level_file, "int02.lev");
    EXPECT_EQ(g.ctx->replay.frames.size(), 2u);
    ASSERT_EQ(g.current(), &g.zirn());
    EXPECT_TRUE(g.zirn().run_ready);
    g.press(key_escape);
    EXPECT_TRUE(g.in_menu());
    EXPECT_EQ(m.page, page_replays) << "playback comes back to the list";
    m.draw();

    g.press(key_up);
    g.press(key_enter);
    EXPECT_EQ(m.page, page_tamper);
    EXPECT_TRUE(m.bad_replay);
    EXPECT_TRUE(g.in_menu());
    g.press('Q');
    EXPECT_FALSE(g.ctx->running);
}

TEST(ScreenMenu, AReplayNamingALevelOutsideLevIsRefusedAsTampered)
{
    // Its checksum holds (the name is not covered): before the name was checked, the game
    // opened "lev/../state.dat" as a level, or waited on a FIFO or the terminal.
    for (const char* name : { "../state.dat", "../../../../../../../dev/stdin", "" })
    {
        SCOPED_TRACE(name);
        test_game g;
        screen_menu& m = g.menu();
        choose_replay_naming(g, name);
        EXPECT_EQ(m.page, page_tamper);
        EXPECT_TRUE(m.bad_replay);
        EXPECT_TRUE(g.in_menu());
        EXPECT_FALSE(g.ctx->replay_mode);
    }
}

// The level index comes from the whole name: "int11.lev" holding level 1's file once played as
// level 1, since only its fifth character was read.
TEST(ScreenMenu, AReplayNamingAnotherFileIsNotPlayedAsABuiltInLevel)
{
    test_game g;
    ASSERT_TRUE(write_level(fixture_level(0, {}), "lev/int11.lev"));
    testing::internal::CaptureStdout();
    choose_replay_naming(g, "int11.lev");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldnt start level lev/int11.lev: not the built-in level\n");
    EXPECT_EQ(g.ctx->level_index, -1);
    EXPECT_FALSE(g.zirn().run_ready);
    EXPECT_FALSE(g.ctx->running);
}

TEST(ScreenMenu, TamperedProgressFileOpensTheTamperPage)
{
    test_game g(false);
    progress p = default_progress();
    p.best_times[0] = 5000;
    std::vector<unsigned char> bytes = encode_progress(p);
    bytes[12] ^= 0x10;                              // best_times[0]
    write_bytes("state.dat", bytes);
    g.start();
    screen_menu& m = g.menu();
    EXPECT_EQ(m.page, page_tamper);
    EXPECT_FALSE(m.bad_replay);
    EXPECT_EQ(m.page_texts()[2].text, "Delete state.dat");
    EXPECT_EQ(file_bytes("state.dat"), bytes) << "the file is not rewritten";
    g.press(key_enter);
    EXPECT_FALSE(g.ctx->running);
}

TEST(ScreenMenu, UnreadableProgressFileIsNeverSavedOver)
{
    // Before the fix a file that could not be read counted as none, and the first key assignment
    // replaced every best time in it by -1.
    for (int error : { EACCES, EIO })
    {
        SCOPED_TRACE(std::strerror(error));
        test_game g(false);
        progress p = default_progress();
        p.best_times[2] = 4321;
        const std::vector<unsigned char> bytes = encode_progress(p);
        write_bytes("state.dat", bytes);
        fail_opens_of("state.dat", error);
        testing::internal::CaptureStderr();
        g.start();
        const std::string said = testing::internal::GetCapturedStderr();
        fail_opens_of(nullptr, 0);
        EXPECT_NE(said.find("state.dat"), std::string::npos) << said;
        screen_menu& m = g.menu();
        EXPECT_EQ(m.page, page_title) << "played with defaults, not refused";
        EXPECT_EQ(g.ctx->progress.best_times[2], -1);

        m.page = page_settings;
        m.selection = 0;
        g.press(key_enter);
        g.press('W');
        EXPECT_EQ(g.ctx->progress.key_bindings[0], 'W') << "the session still takes the key";
        EXPECT_EQ(file_bytes("state.dat"), bytes) << "the file is left as it was";
    }
}

TEST(ScreenMenu, MissingPictureFailsInit)
{
    test_game g(false);
    ASSERT_EQ(unlink("res/helmet.png"), 0);
    testing::internal::CaptureStdout();
    g.start();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("failed to initialize screen: 'menu'\n"), std::string::npos) << out;
    EXPECT_FALSE(g.ctx->running);
}

TEST(ScreenMenu, LogoSlidesInAndStops)
{
    test_game g;
    screen_menu& m = g.menu();
    g.ctx->frame_time = 0.3;
    const float expected[] = { -350, -200, -50, 100, 100 };
    for (float x : expected)
    {
        m.update();
        EXPECT_FLOAT_EQ(m.logo_x, x);
    }
    m.page = page_main;
    m.logo_x = -10;
    m.update();
    EXPECT_EQ(m.logo_x, -10) << "only the title page slides the logo";
}

TEST(ScreenMenu, DrawsThePages)
{
    test_game g;
    screen_menu& m = g.menu();
    g.ctx->frame_time = 0.01;

    // Title: the logo, slid to 0, over black.
    m.logo_x = 0;
    const float clock_before = menu_clock;
    m.draw();
    EXPECT_FLOAT_EQ(menu_clock, float(clock_before + 0.01 * 100));
    std::vector<unsigned char> pixels = read_pixels(800, 600);
    auto at = [&](int x, int y) { return &pixels[(size_t(y) * 800 + x) * 4]; };
    auto same = [](const unsigned char* p, rgb c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; };
    EXPECT_TRUE(same(at(10, 10), fixture_logo));
    EXPECT_TRUE(same(at(315, 85), fixture_logo)) << "200 × 60 scaled by 1.6 × 1.5";
    EXPECT_TRUE(same(at(330, 85), { 0, 0, 0 }));
    EXPECT_TRUE(same(at(10, 95), { 0, 0, 0 }));

    // Main menu: the tiled background, six yellow lines, the helmet on the selected line.
    m.page = page_main;
    m.selection = 1;
    ovk::color(1, 1, 1, 1);
    m.draw();
    pixels = read_pixels(800, 600);
    auto background_at = [&](int x, int y) { return fixture_menu_background[((x % 64) / 8 + (y % 64) / 8) % 2]; };
    for (int y : { 4, 300, 596 })
        for (int x : { 604, 700, 788 })
            EXPECT_TRUE(same(at(x, y), background_at(x, y))) << x << "," << y;
    for (int line = 0; line < 8; ++line)
    {
        // Text of line i sits on the baseline 40 + 60·i, the block glyphs 14 pixels high.
        int yellow = 0;
        for (int y = 40 + 60 * line - 13; y <= 40 + 60 * line; ++y)
            for (int x = 80; x < 400; ++x)
                yellow += same(at(x, y), { 255, 255, 0 });
        EXPECT_EQ(yellow > 100, line < 6) << "line " << line;
    }
    int helmet = 0;
    for (int y = 60; y < 120; ++y)
        for (int x = 0; x < 60; ++x)
            helmet += same(at(x, y), { 0, 200, 0 });
    EXPECT_GT(helmet, 200) << "the helmet marks line 1";
}

TEST(ScreenMenu, HelmetNarrowerThanOneCell)
{
    test_game g(false);
    ASSERT_TRUE(write_solid_png("res/helmet.png", 30, 30, { 0, 200, 0 }));
    g.start();
    screen_menu& m = g.menu();
    m.page = page_main;
    g.ctx->frame_time = 0.5;
    m.draw();           // one cell: the column count is 0, which must not divide
    m.draw();
    std::vector<unsigned char> pixels = read_pixels(800, 600);
    EXPECT_EQ(pixels[(30 * 800 + 30) * 4 + 1], 200);
}

// With more replays than the window has lines (10 at 800 × 600) the helmet used to leave the
// window: the list scrolls by whole lines to keep the selected one in view.
TEST(ScreenMenu, ReplayListScrollsToKeepTheSelectionInView)
{
    test_game g;
    screen_menu& m = g.menu();
    ASSERT_TRUE(ensure_directory("rek"));
    for (int i = 0; i < 30; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "rek/r%02d.rek", i);
        write_bytes(name, { 1 });
    }
    m.page = page_main;
    m.selection = item_replays;
    g.press(key_enter);
    ASSERT_EQ(m.page, page_replays);

    // The names shown, first and last, and where the first one sits.
    auto shown = [&](const char* first, const char* last, size_t count) {
        std::vector<menu_text> texts = m.page_texts();
        ASSERT_EQ(texts.size(), count);
        EXPECT_EQ(texts.front().text, first);
        EXPECT_EQ(texts.front().y, 20);
        EXPECT_EQ(texts.back().text, last);
        EXPECT_EQ(texts.back().y, 20 + 30 * float(count - 1)) << "same spacing as ever";
    };
    shown("r00.rek", "r09.rek", 10);
    for (int i = 0; i < 9; ++i)
        g.press(key_down);
    shown("r00.rek", "r09.rek", 10);
    g.press(key_down);
    shown("r01.rek", "r10.rek", 10);

    // Drawn: the helmet beside the last line of the window, not below it.
    g.ctx->frame_time = 0;
    m.draw();
    std::vector<unsigned char> pixels = read_pixels(800, 600);
    int helmet = 0;
    for (int y = 545; y < 600; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const unsigned char* p = &pixels[(size_t(y) * 800 + x) * 4];
            helmet += p[0] == 0 && p[1] == 200 && p[2] == 0;
        }
    EXPECT_GT(helmet, 200) << "the helmet marks line 10 of the window";

    for (int i = 0; i < 30; ++i)
        g.press(key_down);
    EXPECT_EQ(m.selection, 29);
    shown("r20.rek", "r29.rek", 10);
    for (int i = 0; i < 10; ++i)
        g.press(key_up);
    shown("r19.rek", "r28.rek", 10);

    // A smaller window shows fewer lines around the selection; a taller one (borderless) more,
    // down to the list's end.
    g.ctx->height = 330;
    shown("r19.rek", "r23.rek", 5);
    g.ctx->height = 1024;
    shown("r13.rek", "r29.rek", 17);
    g.ctx->height = 40;
    shown("r19.rek", "r19.rek", 1);
}

TEST(ScreenMenu, ReplayListLabels)
{
    test_game g;
    const ovk::font& f = *g.menu().font;    // the fixture's: codes 32 to 126, 5 + 1 pixels each
    struct label_case
    {
        std::string name;
        int32_t width;
        std::string shown;
        const char* what;
    };
    const label_case cases[] = {
        { "plain.rek", 300, "plain.rek", "as it is" },
        { "\xff\xfe bad.rek", 300, "?? bad.rek", "bytes the font lacks were dropped" },
        { "two\nlines.rek", 300, "two^Jlines.rek", "a newline broke the line" },
        { "tab\t\x1b\x7f.rek", 300, "tab^I^[^?.rek", "other control bytes" },
        { "abcdefghij", 60, "abcdefghij", "exactly as wide as the room" },
        { "abcdefghijk", 60, "abcdefg...", "one glyph too wide" },
        { "a\nb", 12, "...", "no room for any of it" },
    };
    for (const label_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replay_list_label(f, c.name, c.width), c.shown);
    }

    // On the page: a name longer than the page ends in "..." within it.
    screen_menu& m = g.menu();
    m.replay_files = { std::string(100, 'x') + ".rek" };
    m.page = page_replays;
    m.selection = 0;
    const std::string line = m.page_texts().at(0).text;
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    EXPECT_LE(m.page_texts().at(0).x + float(ovk::text_advance(f, line.c_str())), 400 - 40);
}

namespace {

struct save_failure_off
{
    ~save_failure_off() { fail_saves_after(-1); }
};

}

// A failed save kept the old files but told nobody: the page says so and one line on standard
// output names the file and the error.
TEST(ScreenMenu, FailedSavesAreTold)
{
    test_game g;
    save_failure_off restore;
    screen_menu& m = g.menu();
    auto save_as = [&](const char* name) {
        m.page = page_after_run;
        m.selection = item_save_replay;
        g.press(key_enter);
        g.type(name);
        testing::internal::CaptureStdout();
        g.press(key_enter);
        return testing::internal::GetCapturedStdout();
    };
    const std::string not_saved = "Replay not saved";

    // Enter without a name saves nothing and stays.
    EXPECT_EQ(save_as(""), "");
    EXPECT_EQ(m.page, page_replay_name);
    EXPECT_NE(access("rek/.rek", F_OK), 0);

    write_bytes("rek", { 'x' });
    EXPECT_EQ(save_as("run1"), "could not save rek/run1.rek: Not a directory\n");
    EXPECT_EQ(m.page, page_after_run);
    ASSERT_EQ(m.page_texts().back().text, not_saved);
    EXPECT_EQ(m.page_texts().back().y, 260);
    EXPECT_EQ(file_bytes("rek"), std::vector<unsigned char>{ 'x' });
    g.press(key_escape);
    g.press(key_enter);                     // the level list, then a run and back
    g.press(key_escape);
    m.draw();
    EXPECT_EQ(m.page, page_after_run);
    EXPECT_NE(m.page_texts().back().text, not_saved) << "the page was left";

    ASSERT_EQ(unlink("rek"), 0);
    fail_saves_after(0);
    EXPECT_EQ(save_as("run2"), "could not save rek/run2.rek: No space left on device\n");
    EXPECT_EQ(m.page_texts().back().text, not_saved);
    fail_saves_after(-1);
    EXPECT_EQ(save_as("run2"), "");
    EXPECT_NE(m.page_texts().back().text, not_saved) << "a save that works clears it";

    // A key binding: it holds for this session only.
    m.page = page_settings;
    m.selection = 0;
    g.press(key_enter);
    fail_saves_after(0);
    testing::internal::CaptureStdout();
    g.press('W');
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not save state.dat: No space left on device\n");
    EXPECT_EQ(g.ctx->progress.key_bindings[0], 'W');
    EXPECT_EQ(m.page_texts().back().text, "Key set for this session only");
    g.press(key_escape);
    EXPECT_EQ(m.page_texts().back().text, "Rec Play");

    // A best time: told on the page the run comes back to.
    m.page = page_after_run;
    g.ctx->level_index = 2;
    builtin_level_file(g.ctx->level_file, 2);
    g.ctx->switch_screen("zirn");
    g.zirn().bike->finish_time = 4321;
    testing::internal::CaptureStdout();
    g.zirn().on_simulation_event(outcome_finished, 0);
    // The run kept for the ghost fails on the same full disk, and says so too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not save state.dat: No space left on device\n"
                                                      "could not save rek/best/int03.rek: No space left on device\n");
    ASSERT_TRUE(g.in_menu());
    EXPECT_EQ(g.ctx->progress.best_times[2], 4321) << "still the best of this session";
    EXPECT_EQ(m.page_texts().back().text, "Best time not saved");
}

// A Down held as the rider crashed moved the cursor of the page after the run to "Play Re", so
// Enter would have watched the replay instead of restarting.
TEST(ScreenMenu, KeyHeldAtTheCrashDoesNotActOnThePageAfterTheRun)
{
    test_game g;
    screen_menu& m = g.menu();
    level lev = fixture_level(0, { make_object(object_killer, { 1.9, 1.0 }) });
    lev.objects[0] = make_object(object_start, { 1.9, 3.0 });     // falls onto the killer
    write_fixture_level(g.dir.path, 0, lev);
    g.ctx->progress.key_bindings[binding_throttle] = key_down;
    m.page = page_levels;
    m.selection = 0;
    g.press(key_enter);
    ASSERT_EQ(g.current(), &g.zirn());

    g.ctx->input->keys[key_down] = 1;
    g.play_for(5);
    ASSERT_TRUE(g.in_menu()) << "the rider died";
    ASSERT_EQ(m.page, page_after_run);
    // The key's repeats: polled before the page was drawn, then after.
    m.on_key(key_down, true);
    m.draw();
    m.on_key(key_down, true);
    EXPECT_EQ(m.selection, item_play_again);
    // Released and pressed again, it moves the cursor.
    g.ctx->input->keys[key_down] = 0;
    m.on_key(key_down, false);
    g.press(key_down);
    EXPECT_EQ(m.selection, item_play_replay);
}
