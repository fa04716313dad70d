// game/hud.cpp — seven-segment clocks and the chat history.
#include "game/hud.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/font.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "physics/physics_world.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// All sizes are integer divisions of the window height. For h = 720: seg_len 15, seg_height 24,
// digit_gap 4, colon_gap 5, dot_top 16, dot_gap 19, timer_width 16 + 90 + 40 + 20 = 166, margin_x
// 60, margin_y 40.
hud_layout compute_hud_layout(int32_t h)
{
    hud_layout l;
    l.seg_len = h / 48;
    l.seg_height = h / 30;
    l.digit_gap = h / 162;
    l.colon_gap = h / 140;
    l.dot_top = h / 47 + 1;
    l.dot_gap = h / 35 - 1;
    // timer_width is the drawn span of MM:SS:HH as timer_segments lays it out: six digits seg_len
    // + 2 wide, ten digit gaps, and two colons each taking two colon gaps and 2 units; the last
    // digit's trailing gap is not counted.
    l.timer_width = 16 + 6 * (h / 48) + 10 * (h / 162) + 4 * (h / 140);
    l.margin_x = h / 12;
    l.margin_y = h / 18;
    return l;
}

namespace {

const int food_text_scale = 2;      // the counter's text, times the font's own size
const int pause_text_scale = 3;

enum segment { seg_a, seg_b, seg_c, seg_d, seg_e, seg_f, seg_g };

// Segments of each digit in drawing order, ended by -1.
const signed char digit_segments[10][8] = {
    { seg_f, seg_e, seg_d, seg_a, seg_b, seg_c, -1 },
    { seg_b, seg_c, -1 },
    { seg_e, seg_a, seg_g, seg_d, seg_b, -1 },
    { seg_a, seg_g, seg_d, seg_b, seg_c, -1 },
    { seg_f, seg_g, seg_b, seg_c, -1 },
    { seg_f, seg_a, seg_g, seg_d, seg_c, -1 },
    { seg_e, seg_f, seg_a, seg_g, seg_d, seg_c, -1 },
    { seg_a, seg_b, seg_c, -1 },
    { seg_g, seg_f, seg_e, seg_d, seg_a, seg_b, seg_c, -1 },
    { seg_a, seg_d, seg_f, seg_g, seg_b, seg_c, -1 },
};

// a is the top bar, d the bottom, g the middle, b and c the right side and f and e the left, upper
// then lower. Bars stop one unit short of the corners, so a digit is W + 2 wide and 2S + 3 tall.
timer_line segment_line(int which, int32_t x0, int32_t y0, int32_t W, int32_t S)
{
    switch (which)
    {
    case seg_a: return { x0 + 1, y0, x0 + W, y0 };
    case seg_b: return { x0 + W + 1, y0 + 1, x0 + W + 1, y0 + S };
    case seg_c: return { x0 + W + 1, y0 + S + 2, x0 + W + 1, y0 + 2 * S + 1 };
    case seg_d: return { x0 + 1, y0 + 2 * S + 2, x0 + W, y0 + 2 * S + 2 };
    case seg_e: return { x0, y0 + S + 2, x0, y0 + 2 * S + 1 };
    case seg_f: return { x0, y0 + 1, x0, y0 + S };
    default: return { x0 + 1, y0 + S + 1, x0 + W, y0 + S + 1 };
    }
}

bool is_word_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}

timer_shape timer_segments(int32_t t, const hud_layout& l, int32_t x, int32_t y)
{
    timer_shape shape = {};
    // For t = 12345: minutes 2, seconds 123 − 120 = 3, hundredths 12345 % 6000 − 300 = 45, giving
    // "02:03:45". A negative t truncates toward zero: −150 gives "00:-1:-50".
    int32_t minutes = t / 6000;
    int32_t seconds = t / 100 - (t / 6000) * 60;
    int32_t hundredths = t % 6000 - seconds * 100;
    std::snprintf(shape.text, sizeof shape.text, "%02d:%02d:%02d", minutes, seconds, hundredths);

    int32_t pen = 0;
    for (int i = 0; i < timer_max_characters && shape.text[i]; ++i)
    {
        char c = shape.text[i];
        if (c == ':')
        {
            if (i > 0)
                pen += l.colon_gap;
            int32_t x0 = x + pen;
            shape.char_x[shape.char_count++] = x0;
            // Each colon dot is a rect one unit across each way from its first corner.
            shape.dots[shape.dot_count++] = { x0, y + l.dot_top - 1, x0 + 1, y + l.dot_top };
            shape.dots[shape.dot_count++] = { x0, y + l.dot_top + l.dot_gap, x0 + 1, y + l.dot_top + l.dot_gap + 1 };
            pen += l.colon_gap + 2;
        }
        else if (c >= '0' && c <= '9')
        {
            if (i > 0)
                pen += l.digit_gap;
            int32_t x0 = x + pen;
            shape.char_x[shape.char_count++] = x0;
            for (const signed char* s = digit_segments[c - '0']; *s >= 0; ++s)
                shape.lines[shape.line_count++] = segment_line(*s, x0, y, l.seg_len, l.seg_height);
            pen += l.seg_len + l.digit_gap + 2;
        }
        // Anything else (the minus of a negative time) draws nothing and leaves the pen.
    }
    return shape;
}

void draw_timer(const scene& s, int32_t hundredths, int32_t x, int32_t y)
{
    timer_shape shape = timer_segments(hundredths, s.hud, x, y);
    ovk::color(1, 1, 1, 1);
    // Dots and lines interleave in the order of the characters; the picture does not depend on it,
    // so each kind is drawn in one pass.
    for (int i = 0; i < shape.dot_count; ++i)
    {
        const timer_line& d = shape.dots[i];
        ovk::draw_rect({ float(d.x0), float(d.y0) }, { float(d.x1), float(d.y1) });
    }
    for (int i = 0; i < shape.line_count; ++i)
    {
        const timer_line& ln = shape.lines[i];
        ovk::draw_line({ float(ln.x0), float(ln.y0) }, { float(ln.x1), float(ln.y1) });
    }
}

int chat_chance_divisor(double frame_time)
{
    // About one chat line every six seconds: a frame's chance is 1 in 6 / frame_time, 1 in 360 at
    // 1/60 s. A zero frame time makes n infinite and so INT_MAX.
    double n = 6 / frame_time;
    if (!(n >= 1))          // also NaN and negative frame times
        return 1;
    if (n >= double(INT_MAX))
        return INT_MAX;
    return int(n);
}

void chat_word(const char* line, char (&word)[chat_word_size])
{
    // The word is the leading letters and digits of the last space-separated token: "see you
    // soon!" gives "soon"; a line ending in a space gives an empty word.
    const char* last_space = std::strrchr(line, ' ');
    const char* start = last_space ? last_space + 1 : line;
    int n = 0;
    while (n < chat_word_size - 1 && is_word_character(start[n]))
    {
        word[n] = start[n];
        ++n;
    }
    word[n] = 0;
}

void format_chat_line(char (&out)[chat_line_size], const char* format, const char* word)
{
    size_t used = 0;
    auto append = [&](const char* from, size_t count) {
        // Each append is clipped to the room left before the terminator, so out always ends in 0
        // however long format and word are.
        size_t room = chat_line_size - 1 - used;
        if (count > room)
            count = room;
        std::memcpy(out + used, from, count);
        used += count;
    };
    // Only the first %s is replaced; with "%s? why" and "soon" the line reads "soon? why".
    const char* place = std::strstr(format, "%s");
    if (place)
    {
        append(format, size_t(place - format));
        append(word, std::strlen(word));
        append(place + 2, std::strlen(place + 2));
    }
    else
    {
        append(format, std::strlen(format));
    }
    out[used] = 0;
}

void push_chat_line(char (&lines)[chat_line_count][chat_line_size], const char* format)
{
    // memmove, as the ranges overlap: every line moves down one and the oldest drops off. The word
    // is then taken from the line that was newest, before lines[0] is overwritten.
    std::memmove(lines[1], lines[0], sizeof lines[0] * (chat_line_count - 1));
    char word[chat_word_size];
    chat_word(lines[1], word);
    format_chat_line(lines[0], format, word);
}

void update_chat(scene& s)
{
    int n = chat_chance_divisor(s.context ? s.context->frame_time : 0);
    // Two draws: the first decides whether a line is added this frame, the second which line of
    // the chat text.
    int r = std::rand();
    if (r % n != 0)
        return;
    if (!s.chat_text || s.chat_text->line_count() == 0)
        return;
    int index = std::rand() % s.chat_text->line_count();
    push_chat_line(s.chat_lines, s.chat_text->line(index));
}

void draw_chat(const scene& s)
{
    if (!s.font || !s.context)
        return;
    ovk::color(1, 0.9f, 0, 1);
    const float H = float(s.context->height);
    // The newest line is drawn at H − 10, each older one 13 units nearer 0; lines past
    // chat_lines_drawn are kept but not shown.
    for (int k = 0; k < chat_lines_drawn; ++k)
        ovk::draw_glyph_run(*s.font, s.chat_lines[k], 10, H - 10 - 13 * k);
    // Back to white so later draws are not tinted.
    ovk::color(1, 1, 1, 1);
}

int32_t food_left(const physics_world& world)
{
    if (!world.collision)
        return 0;
    // Clamped at 0, and 0 hides the counter in draw_food_counter.
    const int32_t left = world.collision->food_total - world.food_eaten;
    return left > 0 ? left : 0;
}

food_counter_layout layout_food_counter(const hud_layout& l, int32_t window_width)
{
    food_counter_layout c;
    // For h = 720: icon_size 30 and icon_y 40 + 48 + 2 + 12 = 102; icon_x puts the icon at the
    // clock's left edge, timer_width + margin_x from the right.
    c.icon_size = l.seg_height + l.seg_height / 4;
    c.icon_x = window_width - l.timer_width - l.margin_x;
    // Half a segment below the clock's bottom row (2S + 2).
    c.icon_y = l.margin_y + 2 * l.seg_height + 2 + l.seg_height / 2;
    c.text_x = c.icon_x + c.icon_size + 2 * l.digit_gap + 2;
    c.text_y = c.icon_y + c.icon_size / 2 + food_text_scale * 4;
    return c;
}

void draw_food_counter(const scene& s, int32_t count)
{
    if (count <= 0 || !s.context)
        return;
    const food_counter_layout c = layout_food_counter(s.hud, s.context->width);
    ovk::color(1, 1, 1, 1);
    if (const ovk::texture* t = s.food; t && t->width > 0 && t->height > 0)
    {
        // A texture without frame sizes is one frame; the icon is scaled so that frame fills
        // icon_size each way.
        const int fw = t->frame_width > 0 ? t->frame_width : t->width;
        const int fh = t->frame_height > 0 ? t->frame_height : t->height;
        ovk::push_translate(float(c.icon_x + c.icon_size / 2), float(c.icon_y + c.icon_size / 2));
        ovk::scale(float(c.icon_size) / float(fw), float(c.icon_size) / float(fh));
        ovk::draw_frame(*t, 0, 0);
    }
    if (s.font)
    {
        char text[16];
        // Sixteen bytes hold "x" and any int's digits and sign.
        std::snprintf(text, sizeof text, "x%d", count);
        ovk::push_matrix();
        ovk::translate(float(c.text_x), float(c.text_y));
        ovk::scale(float(food_text_scale));
        ovk::draw_glyph_run(*s.font, text, 0, 0);
        ovk::pop_matrix();
    }
}

void draw_pause_label(const scene& s)
{
    if (!s.context)
        return;
    const float W = float(s.context->width);
    const float H = float(s.context->height);
    // A translucent band 2 · band = 60 units high spans the window's width about its middle.
    const float band = float(pause_text_scale * 10);     // half the band's height
    ovk::color(0, 0, 0, 0.45f);
    ovk::fill_rect({ 0, H / 2 - band }, { W, H / 2 + band });
    ovk::color(1, 1, 1, 1);
    if (!s.font)
        return;
    const char label[] = "Pause";
    const float width = float(ovk::text_advance(*s.font, label) * pause_text_scale);
    ovk::push_matrix();
    // The label is centred on its scaled advance and floored to whole units.
    ovk::translate(std::floor((W - width) / 2), std::floor(H / 2 + float(pause_text_scale * 4)));
    ovk::scale(float(pause_text_scale));
    ovk::draw_glyph_run(*s.font, label, 0, 0);
    ovk::pop_matrix();
}
