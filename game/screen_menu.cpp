// game/screen_menu.cpp — the menu's pages, their texts and the transitions between them.
#include "game/screen_menu.h"

#include "framework/draw.h"
#include "framework/font.h"
#include "framework/resource_registry.h"
#include "framework/texture.h"
#include "game/context_zirn.h"
#include "game/game_keys.h"
#include "game/platform.h"
#include "game/save_file.h"
#include "level/builtin_level_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Counts in hundredths of a second of frame_time, advanced by draw. It drives the helmet's spin
// and its sheet cell.
float menu_clock = 0;

namespace {

const int helmet_cell = 40;         // pixels; the helmet sheet's cells are square
const float line_x = 40;            // doubled units
const float first_line_y = 20;
const float line_step = 30;
const float notice_y = 260;         // below every page's own texts
// Texts are drawn at scale 2, so line_step 30 is 60 window pixels.
const int line_pixels = 60;         // a line's height in window pixels
const int helmet_reach = 50;        // window pixels from a line's top to the helmet's lowest pixel
const char replay_directory[] = "rek";

const char* const main_lines[] = { "Start Play", "Demo", "Editor", "Seting", "Quit Game", "Rec Play" };
const char* const settings_lines[] = { "Trotle", "Break", "Rotate Left", "Rotate Right", "Alo Volt",
                                       "Flip Bike" };
const char* const after_run_lines[] = { "Play Again", "Play Re", "Save Play" };

// A level never finished counts as a full ten minutes in the total.
const int32_t unfinished_level_time = 60000;

float line_y(int i)
{
    return first_line_y + line_step * float(i);
}

// snprintf truncates the result at 127 characters. The arguments must match the conversions in
// `f`.
template <typename... T>
std::string format(const char* f, T... values)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, f, values...);
    return buffer;
}

// Only ASCII letters and digits may form a replay name, so no '/', '.' or control byte can enter
// the path built in save_replay.
bool is_ascii_letter_or_digit(unsigned c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Each byte as the font can show it; see replay_list_label.
std::string visible_bytes(const ovk::font& f, const std::string& name)
{
    std::string shown;
    for (char c : name)
    {
        const unsigned char b = (unsigned char)c;
        // Caret notation: byte 9 shows as "^I" and byte 127 as "^?". Bytes 128 and above pass
        // through as single characters.
        if (b < 32 || b == 127)
        {
            shown += '^';
            shown += char(b == 127 ? '?' : b + 64);
        }
        else
            shown += c;
    }
    // Runs after the caret pass, so a font without '^' shows those bytes as "?" pairs.
    for (char& c : shown)
        if (!ovk::has_glyph(f, c))
            c = '?';
    return shown;
}

}

// Keeps whole characters while their summed single-character advances fit in max_width minus the
// ellipsis's advance. For example, with max_width 100, an ellipsis of 12 and characters 10 wide, 8
// characters are kept before "...".
std::string replay_list_label(const ovk::font& f, const std::string& name, int32_t max_width)
{
    std::string shown = visible_bytes(f, name);
    if (ovk::text_advance(f, shown.c_str()) <= max_width)
        return shown;
    const char ellipsis[] = "...";
    const int32_t room = max_width - ovk::text_advance(f, ellipsis);
    size_t kept = 0;
    int32_t used = 0;
    for (; kept < shown.size(); ++kept)
    {
        const char one[2] = { shown[kept], 0 };
        const int32_t w = ovk::text_advance(f, one);
        if (used + w > room)
            break;
        used += w;
    }
    return shown.substr(0, kept) + ellipsis;
}

bool screen_menu::init()
{
    play = static_cast<context_zirn*>(context);
    play->last_result = result_none;
    play->new_best = false;
    progress_format found = progress_format::missing;
    // Invalid progress opens the tamper page. bad_replay false makes that page say "Delete
    // state.dat".
    const bool valid = read_progress(play->progress, default_progress_path, &found);
    play->keep_progress_file = found == progress_format::unreadable;
    if (valid)
        page = page_title;
    else
    {
        page = page_tamper;
        bad_replay = false;
    }
    // Assets are requested before the null check, and the helmet's frame size and pivot are set
    // only after all four loaded.
    font = resources->load_font("res/small.abc");
    if (font)
    {
        font->spacing = 1;
        font->line_height = 12;
    }
    background = resources->load_texture("res/menubg.png");
    logo = resources->load_texture("res/radirav.png");
    cursor_sprite = resources->load_texture("res/helmet.png");
    if (!font || !background || !logo || !cursor_sprite)
        return false;
    cursor_sprite->set_frame_size(helmet_cell, helmet_cell);
    cursor_sprite->set_pivot(helmet_cell / 2, helmet_cell / 2);
    ovk::color(1, 1, 1, 1);
    // The logo slides in from 500 pixels left at 500 pixels per second, so it arrives in about one
    // second.
    logo_x = -500;
    selection = 0;
    return true;
}

void screen_menu::update()
{
    if (page == page_title && logo_x < 0)
        logo_x = float(logo_x + context->frame_time * 500);
    draw();
}

std::vector<menu_text> screen_menu::page_texts() const
{
    std::vector<menu_text> texts;
    switch (page)
    {
    case page_tamper:
        texts.push_back({ "You are cheat", 40, 20 });
        texts.push_back({ "You are cheat", 150, 50 });
        texts.push_back({ bad_replay ? "Cheat rek" : "Delete state.dat", 50, 110 });
        texts.push_back({ "You are cheat", 100, 260 });
        break;
    case page_main:
        for (int i = 0; i < 6; ++i)
            texts.push_back({ main_lines[i], line_x, line_y(i) });
        break;
    case page_levels:
    {
        // 64 bits: five times from a file can add up past 32.
        long long total = 0;
        for (int n = 1; n <= builtin_level_count; ++n)
        {
            int32_t b = play->progress.best_times[n - 1];
            if (b == -1)
                texts.push_back({ format("Level %d", n), line_x, line_y(n - 1) });
            else
                texts.push_back({ format("Level %d - %02d:%02d", n, b / 100, b % 100), line_x,
                                  line_y(n - 1) });
            total += b == -1 ? unfinished_level_time : b;
        }
        texts.push_back({ format("TOtal Time %02lld:%02lld:%02lld", total / 6000,
                                 total / 100 - 60 * (total / 6000), total % 100),
                          line_x, 230 });
        break;
    }
    case page_settings:
        for (int i = 0; i < 6; ++i)
            texts.push_back({ settings_lines[i], line_x, line_y(i) });
        if (waiting_for_key)
            texts.push_back({ "set he now", 190, line_y(selection) });
        break;
    case page_after_run:
        for (int i = 0; i < 3; ++i)
            texts.push_back({ after_run_lines[i], line_x, line_y(i) });
        if (play->last_result != result_none)
        {
            int32_t r = play->last_result;
            if (r == result_failed)
                texts.push_back({ "You are die", 40, 200 });
            else
                texts.push_back({ format("You are time is %02d:%02d", r / 100, r % 100), 40, 200 });
            if (r > 0 && play->new_best)
                texts.push_back({ "best time", 160, 150 });
        }
        break;
    case page_replays:
    {
        // The page is as wide as half the window in these units; lines keep the left margin on
        // the right too.
        const int32_t max_width = int32_t(context->width / 2 - 2 * line_x);
        const int32_t top = first_listed_replay();
        const int32_t end = std::min(int32_t(replay_files.size()), top + visible_replay_lines());
        for (int32_t i = top; i < end; ++i)
            texts.push_back({ replay_list_label(*font, replay_files[size_t(i)], max_width), line_x,
                              line_y(i - top) });
        break;
    }
    case page_replay_name:
        // The trailing underscore acts as the typing cursor.
        texts.push_back({ format("Recplay name: %s_", replay_name), 100, 100 });
        break;
    default:
        break;
    }
    // A notice appears only on the page it was posted for.
    if (!notice.empty() && notice_page == page)
        texts.push_back({ notice, line_x, notice_y });
    return texts;
}

void screen_menu::draw()
{
    ovk::clear();
    menu_clock = float(menu_clock + context->frame_time * 100);
    // Snapshots the keys held on the first frame after enter. on_key ignores their repeats until
    // each is released.
    if (!drawn_since_enter)
    {
        drawn_since_enter = true;
        for (int k = 0; k < ovk::key_count; ++k)
            held_from_run[k] = input->keys[k];
    }
    // Recomputed every frame, so a resized window keeps the selection visible.
    if (page == page_replays)
        replay_list_top = first_listed_replay();

    if (page == page_title)
    {
        ovk::push_translate(logo_x, 0);
        ovk::scale(1.6f, 1.5f);
        ovk::draw_texture(*logo);
        ovk::swap_buffers();
        return;
    }

    // Drawn with the current colour: pages 0 and 7 leave it yellow, so from their second frame on
    // their background is tinted.
    ovk::draw_tiled_rect(*background, { 0, 0 }, { float(context->width), float(context->height) },
                         { 0, 0 }, { 1, 1 });
    ovk::color(1, 1, 0, 1);
    ovk::push_matrix();
    ovk::scale(2, 2);
    for (const menu_text& t : page_texts())
        ovk::draw_glyph_run(*font, t.text.c_str(), t.x, t.y);
    ovk::pop_matrix();

    if (page >= page_main && page <= page_replays)
    {
        // On the replay list, the helmet's row is counted from the first visible file.
        const int32_t line = selection - (page == page_replays ? replay_list_top : 0);
        ovk::push_translate(30, float(line_pixels * line + 30));
        ovk::rotate(menu_clock * (page == page_replays ? 2 : 3));
        // A sheet narrower than one cell shows its first cell rather than dividing by zero.
        long long cells = cursor_sprite->width / helmet_cell;
        // Steps one cell per hundredth of menu_clock, wrapping over the cells of the sheet's
        // width.
        long long cell = cells > 0 ? (long long)menu_clock % cells : 0;
        ovk::draw_frame(*cursor_sprite, unsigned(cell), 0);
        // Restores white, so the next frame's background on these pages is untinted.
        ovk::color(1, 1, 1, 1);
    }
    ovk::swap_buffers();
}

int32_t screen_menu::line_count() const
{
    switch (page)
    {
    case page_main: return 6;
    case page_levels: return builtin_level_count;
    case page_settings: return 6;
    case page_after_run: return 3;
    case page_replays: return int32_t(replay_files.size());
    default: return 0;
    }
}

int32_t screen_menu::visible_replay_lines() const
{
    // Height 600 gives (600 − 50) / 60 + 1 = 10 lines, and never fewer than 1.
    return std::max(1, (context->height - helmet_reach) / line_pixels + 1);
}

// Scrolls by the smallest amount that shows the selection. With 10 visible lines, top 0 and
// selection 12, top becomes 3; with 25 files, min(3, 15) keeps 3.
int32_t screen_menu::first_listed_replay() const
{
    const int32_t visible = visible_replay_lines();
    int32_t top = replay_list_top;
    if (selection < top)
        top = selection;
    if (selection >= top + visible)
        top = selection - visible + 1;
    // A window grown taller shows more of the list instead of empty room under its end.
    top = std::min(top, std::max(0, int32_t(replay_files.size()) - visible));
    return std::max(0, top);
}

void screen_menu::navigate(int key)
{
    // Selection stays within 0 to line_count() − 1. Keys other than up and down leave it as is.
    if (key == key_up && selection > 0)
        --selection;
    else if (key == key_down && selection < line_count() - 1)
        ++selection;
    if (page == page_replays)
        replay_list_top = first_listed_replay();
}

void screen_menu::show_notice(const char* text, int32_t on_page)
{
    notice = text;
    notice_page = on_page;
}

void screen_menu::enter()
{
    // Until the next draw, on_key drops every press.
    drawn_since_enter = false;
    notice.clear();
    if (play && play->best_time_unsaved)
    {
        play->best_time_unsaved = false;
        // Posted for whichever page is current, so it shows on the page the menu returns to.
        show_notice("Best time not saved", page);
    }
}

void screen_menu::on_key(int key, bool pressed)
{
    // Guards the held_from_run index.
    const bool stored = key >= 0 && key < ovk::key_count;
    if (!pressed)
    {
        // Releasing a key ends its hold, so its next press counts.
        if (stored)
            held_from_run[key] = 0;
        return;
    }
    // Events polled after the run ended and before this page showed, and the auto-repeat of a key
    // still held from the run, were meant for the run.
    if (!drawn_since_enter || (stored && held_from_run[key]))
        return;
    const int32_t page_before = page;
    handle_key(key);
    // Leaving a page drops its notice, unless the handler posted one for the new page.
    if (page != page_before && notice_page != page)
        notice.clear();
}

void screen_menu::handle_key(int key)
{
    const bool escape = key == key_escape;
    const bool enter = key == ovk::key_enter;
    switch (page)
    {
    case page_tamper:
        // On the tamper page, any key quits.
        context->quit();
        break;
    case page_title:
        if (escape)
            context->quit();
        else if (enter)
        {
            page = page_main;
            selection = 0;
        }
        break;
    case page_main:
        if (escape)
            context->quit();
        else if (enter)
            choose_main_item();
        else
            navigate(key);
        break;
    case page_levels:
        if (escape)
        {
            page = page_main;
            selection = 0;
        }
        else if (enter)
        {
            play->level_index = selection;
            builtin_level_file(play->level_file, selection);
            saved_level = selection;
            // Set before play_again, so the menu returns from the run to this page.
            page = page_after_run;
            selection = 0;
            play_again();
        }
        else
            navigate(key);
        break;
    case page_settings:
        if (waiting_for_key)
        {
            if (escape)
                waiting_for_key = false;
            else if (can_bind_to_control(key))
            {
                waiting_for_key = false;
                assign_key(key);
                // The new key still moves the selection.
                navigate(key);
            }
        }
        else if (escape)
        {
            page = page_main;
            selection = item_settings;
        }
        else if (enter)
            waiting_for_key = true;
        else
            navigate(key);
        break;
    case page_after_run:
        if (escape)
        {
            // Returns to the level list with the last started level selected.
            selection = saved_level;
            page = page_levels;
        }
        else if (enter)
            choose_after_run_item();
        else
            navigate(key);
        break;
    case page_replays:
        if (escape)
        {
            selection = item_replays;
            page = page_main;
        }
        else if (enter)
            watch_listed_replay();
        else
            navigate(key);
        break;
    case page_replay_name:
        if (escape)
        {
            selection = item_save_replay;
            page = page_after_run;
        }
        else if (enter)
            save_replay();
        else if (key == key_backspace)
        {
            size_t n = std::strlen(replay_name);
            if (n > 0)
                replay_name[n - 1] = 0;
        }
        break;
    default:
        break;
    }
}

void screen_menu::assign_key(int key)
{
    if (selection < 0 || selection >= binding_count)
        return;
    // Changes the in-memory binding first. A failed save keeps it for the running session.
    play->progress.key_bindings[selection] = key;
    if (play->save_progress())
        notice.clear();
    else
        show_notice("Key set for this session only", page_settings);
}

void screen_menu::choose_main_item()
{
    switch (selection)
    {
    case item_start_play:
        play->demo = false;
        play->replay_mode = false;
        page = page_levels;
        break;
    case item_demo:
        play->demo = true;
        // Picks the demo level uniformly from the table's indices by std::rand.
        play->level_index = std::rand() % builtin_level_count;
        builtin_level_file(play->level_file, play->level_index);
        play->new_best = false;
        play->replay_mode = false;
        context->switch_screen("zirn");
        break;
    case item_editor:
        // When no editor starts, standard output says so; the menu carries on.
        (void)start_text_editor();
        break;
    case item_settings:
        waiting_for_key = false;
        selection = 0;
        page = page_settings;
        break;
    case item_quit:
        context->quit();
        break;
    case item_replays:
        // Reread on every visit. An empty listing leaves the menu on the main page without a
        // notice.
        replay_files = list_replay_files(replay_directory);
        if (!replay_files.empty())
        {
            selection = 0;
            replay_list_top = 0;
            page = page_replays;
        }
        break;
    default:
        break;
    }
}

void screen_menu::choose_after_run_item()
{
    switch (selection)
    {
    case item_play_again:
        play_again();
        break;
    case item_play_replay:
        play->replay_mode = true;
        // Playback restarts from step 0 and the first frame of the replay already in play->replay.
        play->step_counter = 0;
        play->playback_index = 0;
        context->switch_screen("zirn");
        break;
    case item_save_replay:
        // Each visit starts with an empty name.
        replay_name[0] = 0;
        page = page_replay_name;
        break;
    default:
        break;
    }
}

void screen_menu::play_again()
{
    play->replay_mode = false;
    play->new_best = false;
    play->step_counter = 0;
    // clear_replay keeps last_step; the run presumably sets it anew.
    clear_replay(play->replay);
    context->switch_screen("zirn");
}

void screen_menu::watch_listed_replay()
{
    if (selection < 0 || size_t(selection) >= replay_files.size())
        return;
    play->demo = false;
    std::string path = std::string(replay_directory) + "/" + replay_files[size_t(selection)];
    // Every refusal, checksum mismatch included, leads to the tamper page, where any key quits.
    // After a mismatch, play->replay already holds the file's contents.
    if (!read_replay(play->replay, path.c_str()))
    {
        page = page_tamper;
        bad_replay = true;
        return;
    }
    play->replay_mode = true;
    play->step_counter = 0;
    play->playback_index = 0;
    // Copies with truncation to the destination size and always writes a terminator.
    std::snprintf(play->level_file, sizeof play->level_file, "%s", play->replay.level_file);
    // A name outside the table gives -1, which the game screen refuses.
    play->level_index = builtin_level_index(play->replay.level_file);
    context->switch_screen("zirn");
}

void screen_menu::save_replay()
{
    // Without a name the file would be the hidden "rek/.rek", overwritten by the next such save.
    if (replay_name[0] == 0)
        return;
    // Stamps the last run's result and its table level name into the record before writing, so
    // they always match the run just played.
    play->replay.result = play->last_result;
    builtin_level_file(play->replay.level_file, play->level_index);
    char path[64];
    // snprintf truncates a path longer than 63 characters.
    std::snprintf(path, sizeof path, "%s/%s.rek", replay_directory, replay_name);
    // A fresh game directory has no rek/ yet.
    if (ensure_directory(replay_directory) && write_replay(play->replay, path))
        notice.clear();
    else
    {
        // errno comes from whichever of ensure_directory or write_replay failed first, since the
        // && skips the write after a directory failure.
        report_save_failure(path, errno);
        show_notice("Replay not saved", page_after_run);
    }
    selection = 0;
    // Returns to the after-run page with the first item selected, whether or not the save
    // succeeded.
    page = page_after_run;
}

void screen_menu::on_char(unsigned code_point, int)
{
    if (page != page_replay_name)
        return;
    size_t n = std::strlen(replay_name);
    // The terminator is written one past the new character. Anything that is not an ASCII letter
    // or digit is dropped silently.
    if (n < size_t(max_replay_name) && is_ascii_letter_or_digit(code_point))
    {
        replay_name[n] = char(code_point);
        replay_name[n + 1] = 0;
    }
}
