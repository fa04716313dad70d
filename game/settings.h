// game/settings.h — the player's preferences that are not part of the progress file: a small text
// file of their own beside state.dat, one "name value" per line, e.g.
//
//     mute 1
//     ghost 0
//
// Lines this version does not know (a setting from a newer game, a comment) are kept and written
// back unchanged; a damaged file gives the defaults.
#pragma once

#include <string>
#include <vector>

const char* const default_settings_path = "settings.txt";
const int max_settings_lines = 64;          // further lines are dropped
const int max_settings_line_length = 200;   // longer lines are dropped

struct settings
{
    bool mute = false;
    bool ghost = true;                      // the best run's ghost rides beside the player
    std::vector<std::string> other_lines;   // unknown lines, in file order, written back as read
};

// The settings a text holds. Known names with a value this version cannot read keep their
// default; blank lines and lines with a NUL or other control character are dropped. A text that
// is not a settings file at all (binary data) gives the defaults and keeps nothing.
settings decode_settings(const std::string& text);
std::string encode_settings(const settings& s);

// Reads `path` (at most 64 KiB); a missing or unreadable file gives the defaults. Prints nothing.
settings read_settings(const char* path = default_settings_path);
// Writes atomically: a failed save keeps the previous file. False when the save failed.
[[nodiscard]] bool write_settings(const settings& s, const char* path = default_settings_path);
