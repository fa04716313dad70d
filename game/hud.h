// game/hud.h — the heads-up display drawn over each game frame: seven-segment clocks built from
// one-pixel lines (run time top right, best time top left) and the chat history along the
// bottom-left edge. Window pixels, origin top-left, y down.
#pragma once

#include <cstdint>

struct scene;
struct physics_world;

// Clock layout, all in pixels, derived from the window height alone.
struct hud_layout
{
    int32_t seg_len;        // W: length of a horizontal segment
    int32_t seg_height;     // S: length of a vertical segment
    int32_t digit_gap;      // before every digit but the first character, and after every digit
    int32_t colon_gap;      // before every colon but the first character, and after every colon
    int32_t dot_top;        // y of the colon's upper dot
    int32_t dot_gap;        // from the upper to the lower dot
    int32_t timer_width;    // room for six digits and two colons
    int32_t margin_x;       // both clocks from the left or right window edge
    int32_t margin_y;       // both clocks from the top edge
};

// The layout for a window `height` pixels high (integer divisions, truncating).
hud_layout compute_hud_layout(int32_t height);

// --- Clock ------------------------------------------------------------------------------------

const int timer_max_characters = 9;     // "mm:ss:hh", or a three-digit minute

struct timer_line
{
    int32_t x0, y0, x1, y1;
};

// The clock for `hundredths` with its left-top corner at (x, y), as the lines and the colon dots
// (rectangle corners) that draw_timer hands to the drawing layer, in drawing order.
struct timer_shape
{
    char text[40];                                      // "%02d:%02d:%02d" of minutes, seconds, hundredths
    int32_t char_x[timer_max_characters];               // left edge of each character drawn
    int char_count;                                     // characters drawn (up to nine)
    timer_line lines[timer_max_characters * 7];         // segment lines of the digits
    int line_count;
    timer_line dots[timer_max_characters * 2];          // two one-pixel rectangles per colon
    int dot_count;
};
timer_shape timer_segments(int32_t hundredths, const hud_layout& layout, int32_t x, int32_t y);

// Draws the clock in opaque white with draw_line and draw_rect.
void draw_timer(const scene& s, int32_t hundredths, int32_t x, int32_t y);

// --- Chat -------------------------------------------------------------------------------------

const int chat_line_count = 10;         // stored; line 0 is the newest
const int chat_lines_drawn = 9;
const int chat_line_size = 128;         // bytes, NUL included
const int chat_word_size = 65;          // at most 64 characters and the NUL

// One chance in n per frame of a new line, n = 6 / frame_time (a line every six seconds on
// average). Never below 1: a frame of six seconds or more gives 1, a frame of 0 (or a time that is
// not a number) the largest int instead of a division by zero.
int chat_chance_divisor(double frame_time);

// The last word of `line`: what follows its last space (the whole line without one), at most 64
// characters, cut before the first character that is not an ASCII letter or digit.
void chat_word(const char* line, char (&word)[chat_word_size]);

// `format` with its first "%s" replaced by `word` and everything else copied literally (chat lines
// come from a data file and are never used as a printf format), cut to fit `out`.
void format_chat_line(char (&out)[chat_line_size], const char* format, const char* word);

// Shifts the history down by one (the oldest line is dropped) and makes line 0 from `format` and
// the last word of the line that was newest.
void push_chat_line(char (&lines)[chat_line_count][chat_line_size], const char* format);

// Once per frame: with the chance above, a new line from a random line of the chat text. Nothing
// happens while the chat text has no lines.
void update_chat(scene& s);

// The nine newest lines in yellow, line 0 at 10 pixels above the bottom edge, older ones 13 pixels
// higher each; ends with the colour back at opaque white.
void draw_chat(const scene& s);

// --- Food left and pause ----------------------------------------------------------------------

// Food still to take before the exit counts: the level's food less what has been eaten (the
// exit's own rule), never below 0; 0 without a collision world.
int32_t food_left(const physics_world& world);

// The counter of food left sits under the run clock, its left edge on the clock's: a food icon
// `icon_size` pixels square at (icon_x, icon_y), then "x<count>" at twice the font's size with its
// baseline at text_y. Derived from the clock's layout; it moves neither clock nor the chat.
struct food_counter_layout
{
    int32_t icon_x, icon_y, icon_size;
    int32_t text_x, text_y;
};
food_counter_layout layout_food_counter(const hud_layout& l, int32_t window_width);

// The food sprite's first cell and "x<count>" in white; nothing at all when `count` is 0 or less.
void draw_food_counter(const scene& s, int32_t count);

// "Pause" at three times the font's size, centred on a darkened band across the window's middle;
// ends with the colour back at opaque white.
void draw_pause_label(const scene& s);
