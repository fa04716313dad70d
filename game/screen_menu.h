// game/screen_menu.h — the menu: a keyboard-driven state machine of eight pages (tamper, title,
// main menu, level list, key settings, after a run, replay list, replay-name entry) drawn in yellow
// over a tiled background, with a rotating helmet marking the selected line. It writes the shared
// play state and switches to the game screen to start a run; its enter does nothing, so it shows
// again on the page it was left on.
#pragma once

#include "framework/input_state.h"
#include "framework/screen.h"

#include <cstdint>
#include <string>
#include <vector>

class context_zirn;
namespace ovk {
class font;
class texture;
}

enum menu_page : int32_t
{
    page_tamper = 0,        // a progress file or replay failed its checksum: any key quits
    page_title = 1,
    page_main = 2,          // "Start Play", "Demo", "Editor", "Seting", "Quit Game", "Rec Play"
    page_levels = 3,        // the five built-in levels with their best times
    page_settings = 4,      // the six key bindings
    page_after_run = 5,     // "Play Again", "Play Re", "Save Play" and the result
    page_replays = 6,       // the files of rek/
    page_replay_name = 7,   // typing the name to save the replay under
};

// Lines of the main menu, by selection.
enum main_item : int32_t
{
    item_start_play, item_demo, item_editor, item_settings, item_quit, item_replays,
};

// Lines of the after-run page, by selection.
enum after_run_item : int32_t
{
    item_play_again, item_play_replay, item_save_replay,
};

const int max_replay_name = 16;         // letters and digits

// Grows by frame_time · 100 at every menu draw; turns and animates the helmet. Process-wide.
extern float menu_clock;

// One text of a page, at its position in the page's doubled units (window pixels / 2).
struct menu_text
{
    std::string text;
    float x, y;
};

// The line the replay list shows for a file name, at most `max_width` pixels of `f` wide: a control
// byte becomes "^" and its letter ("^J" for a newline, "^?" for 127), a byte the font has no glyph
// for becomes "?", and a line too wide is cut and ends in "...".
std::string replay_list_label(const ovk::font& f, const std::string& name, int32_t max_width);

class screen_menu : public ovk::screen
{
public:
    // Reads the progress file (a failed checksum opens the tamper page, else the title), loads the
    // font and the three pictures; false when any of them cannot be loaded.
    bool init() override;
    // Slides the title logo in at 500 pixels per second, then draws.
    void update() override;
    void draw() override;
    // Back from a run: key presses wait for the page's first frame, and a key held from the run
    // (the one the rider crashed with, say) acts only once released and pressed again.
    void enter() override;
    // The page state machine; releases are ignored. While waiting for a key on the settings page,
    // a key with a fixed job is refused (the prompt stays) and Escape cancels. Enter on the name
    // page saves only a named replay. A save that fails is told on the page it concerns and in one
    // line on standard output.
    void on_key(int key, bool pressed) override;
    // On the name page: appends an ASCII letter or digit while the name is shorter than 16.
    void on_char(unsigned code_point, int flag) override;

    // The texts the current page draws, in drawing order, with their exact strings and positions.
    std::vector<menu_text> page_texts() const;
    // Lines the selection moves over on the current page (0 where it does not move).
    int32_t line_count() const;
    // Replay-list lines that fit the window's height with the helmet beside them (10 at 600
    // pixels); at least 1.
    int32_t visible_replay_lines() const;
    // The first replay shown: the list scrolls by whole lines just as far as keeps the selected
    // line in view, and no further than its end allows.
    int32_t first_listed_replay() const;

    context_zirn* play = nullptr;
    ovk::font* font = nullptr;
    ovk::texture* background = nullptr;
    ovk::texture* logo = nullptr;
    ovk::texture* cursor_sprite = nullptr;
    int32_t page = page_title;
    float logo_x = -500;
    int32_t selection = 0;
    bool waiting_for_key = false;
    int32_t saved_level = 0;                // level-list line the last run was started from
    char replay_name[32] = {};
    bool bad_replay = false;                // the tamper page came from a replay
    std::vector<std::string> replay_files;  // names in rek/, from the last listing
    int32_t replay_list_top = 0;            // first replay shown when the list was last drawn
    // A save that failed, told on the page it concerns until that page is left.
    std::string notice;
    int32_t notice_page = page_title;

private:
    void show_notice(const char* text, int32_t on_page);
    void handle_key(int key);
    void navigate(int key);
    void assign_key(int key);
    void choose_main_item();
    void choose_after_run_item();
    void play_again();
    void watch_listed_replay();
    void save_replay();

    bool drawn_since_enter = true;
    unsigned char held_from_run[ovk::key_count] = {};   // 1: held since before the first frame
};
