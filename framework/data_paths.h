// framework/data_paths.h — where the program's files live, found once at start. Two roots: the
// read-only data root holds the shipped "lev/" and "res/" trees; the save root holds everything the
// player makes (progress, replays, settings) and becomes the working directory. The program's own
// relative names keep their meaning inside those roots: the save-side names are opened as they
// are, and data_path maps the data-side names.
#pragma once

#include <string>

namespace ovk {

// What the search looks at, gathered apart from the search itself so that a test can give any
// environment. Empty strings stand for unset values.
struct root_search
{
    std::string app;               // the folder name under share/ and under the XDG data home
    std::string executable;        // this program's own path, symbolic links resolved
    std::string data_override;     // a data root the user names ($RADIRAV_DATA_DIR)
    std::string build_dir;         // the build tree of a development build ("" for none)
    std::string source_data;       // that build's source data/, used only from build_dir
    std::string xdg_data_home;     // $XDG_DATA_HOME
    std::string home;              // $HOME, else the user's home from the password database
};

// The search over the real process: /proc/self/exe, $RADIRAV_DATA_DIR, $XDG_DATA_HOME, $HOME.
root_search process_root_search(const std::string& app, const std::string& build_dir,
                                const std::string& source_data);

struct file_roots
{
    std::string data;   // absolute, holds lev/ and res/
    std::string save;   // absolute; may not exist yet
};

// The data root is the first directory holding both lev/ and res/ among: data_override (when
// set, the only place looked at), <executable's directory>/../share/<app>, and source_data when
// the executable lies directly in build_dir. The save root is <xdg_data_home>/<app> when
// xdg_data_home is an absolute path, else <home>/.local/share/<app>. False when either cannot be
// found; `error` then says so in a sentence naming every place looked at.
[[nodiscard]] bool find_file_roots(const root_search& search, file_roots& roots, std::string& error);

// Creates the save root (with its missing parents, private to the user) and makes it the working
// directory, then routes data_path to the data root. False with `error` when the save root cannot
// be made or entered; nothing is changed then.
[[nodiscard]] bool use_file_roots(const file_roots& roots, std::string& error);

// `name` under the data root when it starts with "lev/" or "res/" and use_file_roots has
// succeeded; otherwise `name` as given, relative to the working directory.
std::string data_path(const std::string& name);

}
