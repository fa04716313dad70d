// tools/radirav-tool/playback.cpp — replay and level loading for headless runs.
#include "tools/radirav-tool/playback.h"

#include <cstdint>
#include <cstdio>

bool load_replay(const std::string& path, replay& r, bool& valid)
{
    replay_error why = replay_error::none;
    valid = read_replay(r, path.c_str(), &why);
    if (!valid && why != replay_error::checksum)
    {
        std::fprintf(stderr, "radirav-tool: %s: %s\n", path.c_str(), replay_error_text(why));
        return false;
    }
    return true;
}

bool load_level(const std::string& path, level& lev)
{
    level_error why = level_error::none;
    if (!read_level(lev, path.c_str(), &why))
    {
        std::fprintf(stderr, "radirav-tool: level %s: %s\n", path.c_str(), level_error_text(why));
        return false;
    }
    return true;
}
