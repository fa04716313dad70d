// Menu: the table of transitions, the texts each page shows, key capture into state.dat, replay
// saving, listing and refusal, the tamper page, demo and run starts, and pages drawn and read back.
#include "game/screen_menu.h"

#include "framework/texture.h"
#include "game/replay.h"
#include "game/save_file.h"
#include "io/bounded_file.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const int key_up = 265, key_down = 264, key_escape = 256, key_enter = 257, key_backspace = 259;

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
    if (bytes.size() < offset + 4)
        return INT32_MIN;
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
                   | uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24);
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
        { "name: Enter", page_replay_name, 1, key_enter, page_after_run, 0 },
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
    std::vector<unsigned char> file = read_bytes("state.dat");
    ASSERT_EQ(file.size(), 56u);
    EXPECT_EQ(value_at(file, 32), 'W');

    // Enter while waiting is the new key, not a menu command.
    g.press(key_down);
    g.press(key_enter);
    g.press(key_enter);
    EXPECT_FALSE(m.waiting_for_key);
    EXPECT_EQ(g.ctx->progress.key_bindings[1], key_enter);
    EXPECT_EQ(value_at(read_bytes("state.dat"), 36), key_enter);

    // Assigning Down also moves the selection.
    g.press(key_enter);
    g.press(key_down);
    EXPECT_EQ(g.ctx->progress.key_bindings[1], key_down);
    EXPECT_EQ(m.selection, 2);

    // Escape while waiting assigns nothing.
    g.press(key_enter);
    g.press(key_escape);
    EXPECT_FALSE(m.waiting_for_key);
    EXPECT_EQ(m.page, page_settings);
    EXPECT_EQ(g.ctx->progress.key_bindings[2], 263);
    EXPECT_EQ(value_at(read_bytes("state.dat"), 40), 263);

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
    std::vector<unsigned char> bytes = read_bytes("rek/run2.rek");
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
        replay r;
        std::strcpy(r.level_file, name);
        append_frame(r, 0, { 1, 0, 0, 0, 0 });
        r.last_step = 50;
        ASSERT_TRUE(ensure_directory("rek"));
        ASSERT_TRUE(write_replay(r, "rek/escape.rek"));

        m.page = page_main;
        m.selection = item_replays;
        g.press(key_enter);
        ASSERT_EQ(m.replay_files, (std::vector<std::string>{ "escape.rek" }));
        g.press(key_enter);
        EXPECT_EQ(m.page, page_tamper);
        EXPECT_TRUE(m.bad_replay);
        EXPECT_TRUE(g.in_menu());
        EXPECT_FALSE(g.ctx->replay_mode);
    }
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
    EXPECT_EQ(read_bytes("state.dat"), bytes) << "the file is not rewritten";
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
        EXPECT_EQ(read_bytes("state.dat"), bytes) << "the file is left as it was";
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
