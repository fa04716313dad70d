// game/main.cpp — the program's entry: one game context, an 800 by 600 window.
#include "game/context_zirn.h"

#include <cstdio>

int main()
{
    context_zirn game;
    if (!game.open("RAD Irav", 800, 600, 640, 480, false))
    {
        std::printf("context::open() failed\n");
        return 1;
    }
    return game.exit_status;
}
