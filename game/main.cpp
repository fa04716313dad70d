// game/main.cpp — the program's entry: finds the game's data and the player's save folder, then
// one game context, an 800 by 600 window.
#include "framework/data_paths.h"
#include "game/context_zirn.h"

#include <cstdio>
#include <string>

// A development build also finds the data in its source tree; CMake names both trees.
#ifndef RADIRAV_BUILD_DIR
#define RADIRAV_BUILD_DIR ""
#endif
#ifndef RADIRAV_SOURCE_DATA_DIR
#define RADIRAV_SOURCE_DATA_DIR ""
#endif

int main()
{
    ovk::file_roots roots;
    std::string error;
    if (!ovk::find_file_roots(ovk::process_root_search("radirav", RADIRAV_BUILD_DIR,
                                                       RADIRAV_SOURCE_DATA_DIR),
                              roots, error) ||
        !ovk::use_file_roots(roots, error))
    {
        std::fprintf(stderr, "radirav: %s\n", error.c_str());
        return 1;
    }

    context_zirn game;
    if (!game.open("RAD Irav", 800, 600, 640, 480, false))
    {
        std::printf("context::open() failed\n");
        return 1;
    }
    return game.exit_status;
}
