// tools/make_levels.cpp — writes the five built-in levels, "int01.lev" to "int05.lev" (version 14),
// into a directory (default data/lev). The same bytes on every run.
#include "tools/levels/builtin_levels.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : "data/lev";
    for (int i = 0; i < builtin_level_count; ++i)
    {
        level lev = make_builtin_level(i);
        char name[16];
        builtin_level_file(name, i);
        std::string path = dir + "/" + name;
        if (!write_level(lev, path.c_str()))
        {
            std::fprintf(stderr, "make_levels: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
