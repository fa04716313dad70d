// tools/radirav-tool/main.cpp — the command-line companion: looks into the game's levels,
// replays, archives and progress file, and plays replays back headless.
#include "tools/radirav-tool/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const overview =
    "usage: radirav-tool COMMAND [ARGS] [--json] [--help]\n"
    "\n"
    "  level info FILE                      what a level file holds, or why it is refused\n"
    "  level check FILE...                  ok or the reason, one line per file\n"
    "  replay info FILE [--frames]          a replay's header, checksum verdict and frames\n"
    "  replay verify FILE [--levels DIR]    plays a replay back and compares its result\n"
    "  trace LEVEL REPLAY --at N[,N...]     the bike's state after N steps of a replay\n"
    "  archive pack OUT FILE... [--skip N] [--scramble]\n"
    "  archive list FILE\n"
    "  archive extract FILE NAME [-o OUT]\n"
    "  progress show [FILE]                 best times and key bindings (default state.dat)\n"
    "\n"
    "Plain text by default; --json prints one JSON document. Exit status: 0 success, 1 a negative\n"
    "answer (refused, tampered, mismatch), 2 bad usage or a file that cannot be read.\n";

struct subcommand
{
    const char* group;
    const char* name;       // null: the group is the command
    int (*run)(int argc, char** argv);
};

const subcommand subcommands[] = {
    { "level", "info", level_info },
    { "level", "check", level_check },
    { "replay", "info", replay_info },
    { "replay", "verify", replay_verify },
    { "trace", nullptr, trace },
    { "archive", "pack", archive_pack },
    { "archive", "list", archive_list },
    { "archive", "extract", archive_extract },
    { "progress", "show", progress_show },
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fputs(overview, stderr);
        return exit_usage;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help"))
    {
        std::fputs(overview, stdout);
        return exit_ok;
    }
    bool known_group = false;
    for (const subcommand& c : subcommands)
    {
        if (std::strcmp(argv[1], c.group) != 0)
            continue;
        known_group = true;
        if (!c.name)
            return c.run(argc - 2, argv + 2);
        if (argc >= 3 && !std::strcmp(argv[2], c.name))
            return c.run(argc - 3, argv + 3);
    }
    if (known_group)
        std::fprintf(stderr, "radirav-tool: unknown %s command%s%s\n\n", argv[1], argc >= 3 ? " " : "",
                     argc >= 3 ? argv[2] : "");
    else
        std::fprintf(stderr, "radirav-tool: unknown command %s\n\n", argv[1]);
    std::fputs(overview, stderr);
    return exit_usage;
}
