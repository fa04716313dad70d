// framework/data_paths.cpp — the two file roots: found from the executable's place and the XDG
// variables, made and entered once at start.
#include "framework/data_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovk {

namespace {

namespace fs = std::filesystem;

// Set last in use_file_roots, after the save root has been made and entered, so data_path never
// points into a data root whose save side failed.
std::string data_root;   // "" until use_file_roots succeeds: names stay as given

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to the empty string both read as "", so every caller tests
    // empty() and treats the two alike.
    return value ? value : "";
}

bool directory_exists(const fs::path& p)
{
    std::error_code ec;
    // The error_code overload turns a missing path or a denied lookup into false instead of an
    // exception.
    return fs::is_directory(p, ec);
}

bool holds_game_data(const fs::path& root)
{
    // Both trees must be present; a directory holding only lev/ is passed over, and the search
    // moves on.
    return directory_exists(root / "lev") && directory_exists(root / "res");
}

// Tidy for messages and for the root kept: "/usr/bin/../share/x" reads as "/usr/share/x".
std::string tidy(const fs::path& p)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    // When the absolute form cannot be built, the path is normalized as given. No symbolic link is
    // resolved; the clean-up is purely textual.
    if (ec)
        absolute = p;
    return absolute.lexically_normal().string();
}

bool same_directory(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // Any error, such as either path not existing, counts as different, so the source_data
    // fallback is then not tried.
    return fs::equivalent(a, b, ec);
}

// mkdir -p, each new level 0700 as the XDG base directory rules ask for.
bool make_directories(const fs::path& dir, std::string& error)
{
    fs::path built;
    // Walks the components cumulatively: "/a/b" tries "/", then "/a", then "/a/b". Levels that
    // already exist give EEXIST and keep their own mode.
    for (const fs::path& part : dir)
    {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
        {
            error = "cannot create " + built.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST is also returned for a plain file of that name, so the final level is checked to
    // really be a directory.
    if (!directory_exists(dir))
    {
        error = dir.string() + " is not a directory";
        return false;
    }
    return true;
}

}

root_search process_root_search(const std::string& app, const std::string& build_dir,
                                const std::string& source_data)
{
    root_search s;
    s.app = app;
    std::error_code ec;
    // On failure read_symlink yields an empty path. With no override either, find_file_roots looks
    // nowhere.
    s.executable = fs::read_symlink("/proc/self/exe", ec).string();
    s.data_override = environment("RADIRAV_DATA_DIR");
    s.build_dir = build_dir;
    s.source_data = source_data;
    s.xdg_data_home = environment("XDG_DATA_HOME");
    s.home = environment("HOME");
    // The password database is consulted only when HOME is unset or empty.
    if (s.home.empty())
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            s.home = user->pw_dir;
    return s;
}

bool find_file_roots(const root_search& search, file_roots& roots, std::string& error)
{
    std::vector<std::string> looked;
    std::string data;
    // Every candidate is recorded, tidied, for the error message. The first one holding data wins,
    // and it is kept in that tidied, absolute form.
    auto consider = [&](const fs::path& candidate) {
        looked.push_back(tidy(candidate));
        if (data.empty() && holds_game_data(candidate))
            data = looked.back();
    };
    // A named override is the only place looked at, even when it lacks lev/ or res/.
    if (!search.data_override.empty())
        consider(search.data_override);
    else if (!search.executable.empty())
    {
        fs::path bin = fs::path(search.executable).parent_path();
        consider(bin / ".." / "share" / search.app);
        // The fallback applies only to an executable sitting directly in the build directory, for
        // example build_dir "/p/build" with executable "/p/build/game".
        if (data.empty() && !search.build_dir.empty() && !search.source_data.empty() &&
            same_directory(bin, search.build_dir))
            consider(search.source_data);
    }
    if (data.empty())
    {
        error = "the game's data (lev/ and res/) was not found; looked in:";
        for (const std::string& place : looked)
            error += "\n  " + place;
        if (looked.empty())
            error += "\n  nowhere: the program's own location is unknown";
        return false;
    }

    fs::path save;
    // A relative XDG_DATA_HOME is ignored, and the home fallback is used instead.
    if (!search.xdg_data_home.empty() && fs::path(search.xdg_data_home).is_absolute())
        save = fs::path(search.xdg_data_home) / search.app;
    else if (!search.home.empty())
        save = fs::path(search.home) / ".local" / "share" / search.app;
    else
    {
        error = "no place for saved games: neither XDG_DATA_HOME nor a home directory is set";
        return false;
    }
    // `roots` is written only on success; on either failure it is left as it was.
    roots.data = data;
    roots.save = tidy(save);
    return true;
}

bool use_file_roots(const file_roots& roots, std::string& error)
{
    if (!make_directories(roots.save, error))
        return false;
    // The data root is absolute, from tidy, so changing the working directory does not move it.
    if (::chdir(roots.save.c_str()) != 0)
    {
        error = "cannot enter " + roots.save + ": " + std::strerror(errno);
        return false;
    }
    data_root = roots.data;
    return true;
}

std::string data_path(const std::string& name)
{
    // With data_root "/usr/share/x", "res/a.png" becomes "/usr/share/x/res/a.png", while
    // "./res/a.png" or "lev" alone pass through unchanged.
    if (data_root.empty() || !(name.starts_with("lev/") || name.starts_with("res/")))
        return name;
    return data_root + "/" + name;
}

}
