// HUD: clock layout and segments, the chat word and format rules, the chat history, and one
// clock drawn for real and read back.
#include "game/hud.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/text.h"
#include "game/scene.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// At global scope so that the standard algorithms find it by argument-dependent lookup.
static bool operator==(const timer_line& a, const timer_line& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

namespace {

std::vector<timer_line> lines_of(const timer_shape& s, int first, int count)
{
    return std::vector<timer_line>(s.lines + first, s.lines + first + count);
}

// The segment lines of a digit with its corner at (0, 0) for W 12 and S 20, by letter.
timer_line segment(char name)
{
    switch (name)
    {
    case 'a': return { 1, 0, 12, 0 };
    case 'b': return { 13, 1, 13, 20 };
    case 'c': return { 13, 22, 13, 41 };
    case 'd': return { 1, 42, 12, 42 };
    case 'e': return { 0, 22, 0, 41 };
    case 'f': return { 0, 1, 0, 20 };
    default: return { 1, 21, 12, 21 };
    }
}

}

TEST(HudLayout, FollowsTheWindowHeight)
{
    struct layout_case
    {
        int32_t height;
        hud_layout expected;
    };
    const layout_case cases[] = {
        { 600, { 12, 20, 3, 4, 13, 16, 134, 50, 33 } },
        { 480, { 10, 16, 2, 3, 11, 12, 108, 40, 26 } },
        { 1080, { 22, 36, 6, 7, 23, 29, 236, 90, 60 } },
        { 0, { 0, 0, 0, 0, 1, -1, 16, 0, 0 } },
    };
    for (const layout_case& c : cases)
    {
        SCOPED_TRACE(c.height);
        hud_layout l = compute_hud_layout(c.height);
        EXPECT_EQ(std::memcmp(&l, &c.expected, sizeof l), 0)
            << l.seg_len << " " << l.seg_height << " " << l.digit_gap << " " << l.colon_gap << " "
            << l.dot_top << " " << l.dot_gap << " " << l.timer_width << " " << l.margin_x << " " << l.margin_y;
    }
}

TEST(TimerSegments, TextAndPenPositions)
{
    struct timer_case
    {
        int32_t hundredths;
        const char* text;
        std::vector<int32_t> char_x;    // relative to the clock's left edge
        int line_count;
    };
    // W 12, digit gap 3, colon gap 4: a digit advances 17 and the next adds 3 before itself (20
    // between two digits); a colon adds 4, takes 2 and adds 4.
    const timer_case cases[] = {
        { 0, "00:00:00", { 0, 20, 41, 50, 70, 91, 100, 120 }, 36 },
        { 6123, "01:01:23", { 0, 20, 41, 50, 70, 91, 100, 120 }, 6 + 2 + 6 + 2 + 5 + 5 },
        { 599999, "99:59:99", { 0, 20, 41, 50, 70, 91, 100, 120 }, 6 * 5 + 5 },
        // A three-digit minute pushes the rest right; all nine characters are drawn.
        { 600000, "100:00:00", { 0, 20, 40, 61, 70, 90, 111, 120, 140 }, 2 + 6 * 6 },
        // A negative time's minus signs draw nothing and leave the pen.
        { -6123, "-1:-1:-23", { 3, 24, 33, 54, 63, 83 }, 2 + 2 + 5 + 5 },
    };
    const hud_layout layout = compute_hud_layout(600);
    for (const timer_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        timer_shape s = timer_segments(c.hundredths, layout, 100, 7);
        EXPECT_STREQ(s.text, c.text);
        ASSERT_EQ(s.char_count, int(c.char_x.size()));
        for (int i = 0; i < s.char_count; ++i)
            EXPECT_EQ(s.char_x[i], 100 + c.char_x[i]) << "character " << i;
        EXPECT_EQ(s.line_count, c.line_count);
        EXPECT_EQ(s.dot_count, 4);
    }
}

TEST(TimerSegments, DigitsAndColonDots)
{
    const hud_layout layout = compute_hud_layout(600);
    const char* expected[10] = { "fedabc", "bc", "eagdb", "agdbc", "fgbc", "fagdc", "efagdc", "abc", "gfedabc", "adfgbc" };
    for (int digit = 0; digit < 10; ++digit)
    {
        SCOPED_TRACE(digit);
        // The digit is the last character, drawn last, at x 120.
        timer_shape s = timer_segments(digit, layout, 0, 0);
        int n = int(std::strlen(expected[digit]));
        std::vector<timer_line> want;
        for (const char* p = expected[digit]; *p; ++p)
        {
            timer_line l = segment(*p);
            want.push_back({ l.x0 + 120, l.y0, l.x1 + 120, l.y1 });
        }
        EXPECT_TRUE(lines_of(s, s.line_count - n, n) == want);
    }

    // Each colon: the upper dot ends at dot_top, the lower starts dot_gap below it.
    timer_shape s = timer_segments(0, layout, 100, 20);
    const timer_line dots[4] = { { 141, 32, 142, 33 }, { 141, 49, 142, 50 }, { 191, 32, 192, 33 }, { 191, 49, 192, 50 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s.dots[i] == dots[i]) << "dot " << i;
}

TEST(Chat, WordIsTheLettersAndDigitsAfterTheLastSpace)
{
    const std::string long_word(70, 'w');
    struct word_case
    {
        std::string line, word;
    };
    const word_case cases[] = {
        { "the pilot", "pilot" },
        { "ready to go!", "go" },
        { "nospace", "nospace" },
        { "", "" },
        { "ends with ", "" },
        { "x b-side", "b" },
        { "Agent 007", "007" },
        { "x " + long_word, std::string(64, 'w') },
    };
    for (const word_case& c : cases)
    {
        SCOPED_TRACE(c.line);
        char word[chat_word_size];
        std::memset(word, 'Z', sizeof word);
        chat_word(c.line.c_str(), word);
        EXPECT_EQ(std::string(word), c.word);
    }
}

TEST(Chat, FormatReplacesOnlyTheFirstPlaceAndCopiesTheRestLiterally)
{
    struct format_case
    {
        std::string format, word, line;
    };
    const format_case cases[] = {
        { "%d %n %s %s", "pilot", "%d %n pilot %s" },
        { "where is %s?", "go", "where is go?" },
        { "no place", "pilot", "no place" },
        { "%s", "", "" },
        { "100%% %x", "a", "100%% %x" },
        { std::string(130, 'f'), "w", std::string(127, 'f') },
        { std::string(120, 'f') + "%s tail", "pilotpilot", std::string(120, 'f') + "pilotpi" },
    };
    for (const format_case& c : cases)
    {
        SCOPED_TRACE(c.format);
        char line[chat_line_size];
        std::memset(line, 'Z', sizeof line);
        format_chat_line(line, c.format.c_str(), c.word.c_str());
        EXPECT_EQ(std::string(line), c.line);
    }
}

TEST(Chat, ChanceDivisorIsAlwaysAPositiveInt)
{
    struct chance_case
    {
        double frame_time;
        int n;
    };
    const chance_case cases[] = {
        { 0.5, 12 }, { 0.25, 24 }, { 3, 2 }, { 6, 1 }, { 7, 1 }, { 1e9, 1 },
        { 0, INT_MAX }, { 1e-300, INT_MAX }, { -1, 1 }, { std::nan(""), 1 },
    };
    for (const chance_case& c : cases)
    {
        SCOPED_TRACE(c.frame_time);
        EXPECT_EQ(chat_chance_divisor(c.frame_time), c.n);
    }
}

TEST(Chat, HistoryShiftsAndTakesTheWordFromTheNewestLine)
{
    char lines[chat_line_count][chat_line_size] = {};
    for (int i = 0; i < chat_line_count; ++i)
        std::snprintf(lines[i], chat_line_size, "line %d", i);
    std::strcpy(lines[0], "hello pilot");

    push_chat_line(lines, "bye %s!");
    EXPECT_STREQ(lines[0], "bye pilot!");
    EXPECT_STREQ(lines[1], "hello pilot");
    EXPECT_STREQ(lines[2], "line 1");
    EXPECT_STREQ(lines[9], "line 8");          // "line 9" dropped

    push_chat_line(lines, "%s again");
    EXPECT_STREQ(lines[0], "pilot again");
}

TEST(Chat, UpdateAddsLinesFromTheChatTextAndNoneWithoutOne)
{
    ovk::context context;
    context.frame_time = 6;                     // one chance in one: a line every frame
    ovk::text formats;
    formats.lines = { "%s" };
    auto s = std::make_unique<scene>();
    s->context = &context;

    update_chat(*s);                            // no chat text at all
    EXPECT_STREQ(s->chat_lines[0], "");

    s->chat_text = &formats;
    std::strcpy(s->chat_lines[0], "go pilot");
    update_chat(*s);
    EXPECT_STREQ(s->chat_lines[0], "pilot");
    EXPECT_STREQ(s->chat_lines[1], "go pilot");

    ovk::text empty;
    s->chat_text = &empty;
    update_chat(*s);
    EXPECT_STREQ(s->chat_lines[0], "pilot");    // nothing shifted
    EXPECT_STREQ(s->chat_lines[1], "go pilot");
}

TEST(DrawTimer, LightsTheSegmentsOfEachDigit)
{
    const int w = 320, h = 200;
    ovk::context context;
    test_gl_context(context, w, h);
    ovk::clear();
    auto s = std::make_unique<scene>();
    s->hud = compute_hud_layout(600);
    draw_timer(*s, 8, 10, 10);                  // "00:00:08"
    std::vector<unsigned char> px = read_pixels(w, h);
    auto lit = [&](int x, int y) { return px[(size_t(y) * w + x) * 4] > 200; };

    const int eight = 10 + 120, zero = 10;
    EXPECT_TRUE(lit(eight + 6, 10 + 21));       // g of the 8
    EXPECT_FALSE(lit(zero + 6, 10 + 21));       // g is off in a 0
    EXPECT_TRUE(lit(zero, 10 + 10));            // f of the 0
    EXPECT_TRUE(lit(zero + 13, 10 + 30));       // c of the 0
    EXPECT_TRUE(lit(zero + 6, 10 + 42));        // d: a digit is 43 pixels high
    EXPECT_FALSE(lit(zero + 6, 10 + 43));
    EXPECT_FALSE(lit(zero + 14, 10 + 30));      // and 14 wide
    EXPECT_TRUE(lit(10 + 41, 10 + 12));         // upper dot of the first colon
    EXPECT_FALSE(lit(10 + 41, 10 + 20));
    EXPECT_FALSE(lit(eight + 6, 10 + 10));      // inside the 8
}
