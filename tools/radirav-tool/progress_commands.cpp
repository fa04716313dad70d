// tools/radirav-tool/progress_commands.cpp — `progress show`.
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"

#include "game/progress.h"
#include "game/save_file.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {

const char* const usage =
    "usage: radirav-tool progress show [FILE] [--json]\n"
    "  The progress file's format, checksum verdict, best times (mm:ss:hh) and key bindings.\n"
    "  FILE defaults to state.dat. Nothing is written, not even for the oldest format, which the\n"
    "  game upgrades when it reads it. Exit 0 valid, 1 checksum mismatch, 2 unreadable.\n";

// Label i names p.key_bindings[i], so this order decides which action each stored binding is shown
// as.
const char* const binding_labels[binding_count] = { "throttle", "brake", "rotate left", "rotate right",
                                                    "alovolt", "flip" };

// Window-system key names for the codes that are not printable characters.
struct key_name { int32_t code; const char* name; };
// key_text searches this table one entry at a time, and only after its digit, letter, function-key
// and keypad ranges have not matched, so codes in those ranges need no entry here.
const key_name named_keys[] = {
    { 32, "Space" }, { 39, "Apostrophe" }, { 44, "Comma" }, { 45, "Minus" }, { 46, "Period" },
    { 47, "Slash" }, { 59, "Semicolon" }, { 61, "Equal" }, { 91, "Left Bracket" }, { 92, "Backslash" },
    { 93, "Right Bracket" }, { 96, "Grave Accent" }, { 161, "World 1" }, { 162, "World 2" },
    { 256, "Escape" }, { 257, "Enter" }, { 258, "Tab" }, { 259, "Backspace" }, { 260, "Insert" },
    { 261, "Delete" }, { 262, "Right" }, { 263, "Left" }, { 264, "Down" }, { 265, "Up" },
    { 266, "Page Up" }, { 267, "Page Down" }, { 268, "Home" }, { 269, "End" }, { 280, "Caps Lock" },
    { 281, "Scroll Lock" }, { 282, "Num Lock" }, { 283, "Print Screen" }, { 284, "Pause" },
    { 330, "KP Decimal" }, { 331, "KP Divide" }, { 332, "KP Multiply" }, { 333, "KP Subtract" },
    { 334, "KP Add" }, { 335, "KP Enter" }, { 336, "KP Equal" }, { 340, "Left Shift" },
    { 341, "Left Control" }, { 342, "Left Alt" }, { 343, "Left Super" }, { 344, "Right Shift" },
    { 345, "Right Control" }, { 346, "Right Alt" }, { 347, "Right Super" }, { 348, "Menu" },
};

// Digits and capital letters print as themselves, 290 to 314 as F1 to F25 (300 gives F11) and 320
// to 329 as KP 0 to KP 9; other codes are looked up in the table, and any code still unmatched,
// including lowercase letter codes, prints as "key N".
std::string key_text(int32_t code)
{
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    char buffer[24];
    if (code >= 290 && code <= 314)
        std::snprintf(buffer, sizeof buffer, "F%d", code - 289);
    else if (code >= 320 && code <= 329)
        std::snprintf(buffer, sizeof buffer, "KP %d", code - 320);
    else
    {
        for (const key_name& k : named_keys)
            if (k.code == code)
                return k.name;
        std::snprintf(buffer, sizeof buffer, "key %d", code);
    }
    return buffer;
}

// -1 means no time and prints "none", and any other negative value prints as the raw number;
// otherwise 6512 gives 6512 / 6000 = 1, 65 % 60 = 5 and 12, so "01:05:12".
std::string time_text(int32_t hundredths)
{
    if (hundredths == -1)
        return "none";
    if (hundredths < 0)
        return std::to_string(hundredths);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return buffer;
}

const char* format_text(progress_format f)
{
    switch (f)
    {
    case progress_format::current: return "current";
    case progress_format::keyed: return "keyed";
    case progress_format::oldest: return "oldest";
    case progress_format::unrecognised: return "unrecognised";
    // A missing file and an unreadable one are both shown as "missing".
    case progress_format::missing:
    case progress_format::unreadable: break;
    }
    return "missing";
}

} // namespace

int progress_show(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, {}, {});
    if (std::optional<int> done = help_or_error(line, usage))
        return *done;
    if (line.positional.size() > 1)
        return usage_error(usage, "expected at most one progress file");
    const std::string path = line.positional.empty() ? default_progress_path : line.positional[0];

    std::vector<unsigned char> bytes;
    file_outcome outcome;
    // The first MiB, as the game reads it: past it only the bindings of an absurd count could lie.
    if (!read_file_bytes(path.c_str(), bytes, size_t(1) << 20, &outcome))
    {
        // Only a file that cannot be read ends here, with exit 2; a file whose contents do not
        // parse still goes to parse_progress and gets a format verdict.
        std::fprintf(stderr, "radirav-tool: cannot open %s: %s\n", printable_text(path).c_str(),
                     file_outcome_text(outcome).c_str());
        return exit_usage;
    }
    progress p;
    progress_format format = progress_format::missing;
    // format starts as missing and is set by parse_progress; p is printed whether or not the
    // checksum holds, so a tampered file still shows what it claims.
    const bool valid = parse_progress(p, bytes.data(), bytes.size(), &format);

    if (line.json)
    {
        json_writer j;
        j.begin_object();
        j.key("format").string(format_text(format));
        j.key("valid").boolean(valid);
        j.key("best_times").begin_array();
        // The JSON lists every entry of best_times, while the text form prints only the first
        // builtin_level_count of them.
        for (int32_t t : p.best_times)
            j.integer(t);
        j.end_array();
        j.key("key_bindings").begin_array();
        for (int i = 0; i < binding_count; i++)
        {
            j.begin_object().key("action").string(binding_labels[i]).key("code").integer(p.key_bindings[i]);
            j.key("name").string(key_text(p.key_bindings[i])).end_object();
        }
        j.end_array();
        j.end_object();
        print_output(j.text());
    }
    else
    {
        std::printf("format: %s\n", format_text(format));
        std::printf("checksum: %s\n", valid ? "valid" : "MISMATCH (tampered)");
        for (int i = 0; i < builtin_level_count; i++)
            std::printf("level %d: %s\n", i + 1, time_text(p.best_times[i]).c_str());
        for (int i = 0; i < binding_count; i++)
            std::printf("%s: %s\n", binding_labels[i], key_text(p.key_bindings[i]).c_str());
    }
    // A mismatch still prints everything above; it only changes the exit status to 1.
    return valid ? exit_ok : exit_negative;
}
