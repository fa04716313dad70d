// game/platform.h — the two services the menu needs from the operating system: listing the saved
// replays, and starting the desktop's text editor without waiting for it. Linux (POSIX) versions.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Names (without the directory) of the regular files in `directory` whose names end exactly in
// ".rek", sorted byte-wise so the list is the same every time. Empty when the directory is missing
// or unreadable.
std::vector<std::string> list_replay_files(const char* directory);

// What the editor choice looks at, so that the choice can be made without touching the real
// environment. `visual` and `editor` are the values of $VISUAL and $EDITOR (null when unset);
// `can_run` says whether a program name (a bare name searched on PATH, or a path) can be executed.
struct editor_environment
{
    const char* visual = nullptr;
    const char* editor = nullptr;
    std::function<bool(const std::string& program)> can_run;
};

// The command lines that may start an editor with no file, first choice first:
//   1. $VISUAL, 2. $EDITOR, each split into words on blanks: a graphical editor (one of those
//      below, or gvim, code, codium, subl, geany, kwrite) runs as it stands; any other program is
//      taken for a terminal editor and runs inside the first terminal emulator found
//      (x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, mate-terminal, alacritty,
//      kitty, xterm, urxvt), and is passed over when there is none;
//   3. each graphical editor found: gnome-text-editor, gedit, kate, mousepad, xed, pluma, leafpad.
// A variable that is unset, blank, or whose program cannot be run is passed over. Empty when
// nothing fits.
std::vector<std::vector<std::string>> editor_commands(const editor_environment& env);

// The first of editor_commands, or empty.
std::vector<std::string> choose_editor_command(const editor_environment& env);

// True when `program` can be executed: a name with a slash is checked as a path, a bare name is
// looked for in the directories of $PATH.
bool program_on_path(const std::string& program);

// Starts `argv` (argv[0] searched on PATH) fully detached: the program gets its own session and
// /dev/null as input, and an intermediate child that exits at once hands it to init, so it never
// blocks the caller and never becomes a zombie of this process. Returns false when no process could
// be created or the program could not be executed (not found, not executable); what the program
// does once running is not reported.
bool start_detached(const std::vector<std::string>& argv);

// Tries editor_commands on the real environment in order until one starts. When none does, prints
// one line on standard output saying so and returns false.
bool start_text_editor();
