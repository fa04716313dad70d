// game/context_zirn.cpp — creating the game's two screens.
#include "game/context_zirn.h"

#include "game/screen_menu.h"
#include "game/screen_zirn.h"

#include <cstdio>

void builtin_level_file(char (&file)[64], int32_t index)
{
    std::snprintf(file, sizeof file, "int%02lld.lev", (long long)index + 1);
}

bool context_zirn::on_open()
{
    // add_screen prints the failure and stops the program before its first frame.
    add_screen(std::make_unique<screen_zirn>(), "zirn");
    add_screen(std::make_unique<screen_menu>(), "menu");
    switch_screen("menu");
    return true;
}
