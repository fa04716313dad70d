// tools/radirav-tool/main.cpp — the command-line companion: looks into the game's levels,
// replays, archives and progress file, and plays replays back headless.
#include "tools/radirav-tool/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const overview =
    "usage: radirav-tool COMMAND [ARGS] [--json] [--help]\n"
    "\n"
    "  level info FILE                      what a level file holds, or why it is refused\n"
    "  level check FILE...                  ok or the reason, one line per file\n"
    "  replay info FILE [--frames]          a replay's header, checksum verdict and frames\n"
    "  replay verify FILE [--levels DIR] [--max-steps N]\n"
    "                                       plays a replay back and compares its result\n"
    "  trace LEVEL REPLAY --at N[,N...] [--max-steps N]\n"
    "                                       the bike's state after N steps of a replay\n"
    "  archive pack OUT FILE... [--skip N] [--scramble]\n"
    "  archive list FILE\n"
    "  archive extract FILE NAME [-o OUT]\n"
    "  progress show [FILE]                 best times and key bindings (default state.dat)\n"
    "  novice-report [--attempts N] [--seed S] [--levels DIR] [LEVEL...]\n"
    "                                       how often a careful beginner finishes each level\n"
    "\n"
    "Plain text by default; --json prints one JSON document. Exit status: 0 success, 1 a negative\n"
    "answer (refused, tampered, mismatch), 2 bad usage, a file that cannot be read or output that\n"
    "could not be written.\n";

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
    { "novice-report", nullptr, novice_report },
};

// A closed standard stream would be handed to the next file opened: an archive being packed
// would receive the text meant for the terminal. /dev/null holds the place; a closed stdout is
// still reported as lost output.
bool hold_standard_streams()
{
    bool stdout_open = true;
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
        {
            if (fd == 1)
                stdout_open = false;
            int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (held >= 0 && held != fd)
                close(held);
        }
    return stdout_open;
}

int run(int argc, char** argv)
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
                     argc >= 3 ? printable_text(argv[2]).c_str() : "");
    else
        std::fprintf(stderr, "radirav-tool: unknown command %s\n\n", printable_text(argv[1]).c_str());
    std::fputs(overview, stderr);
    return exit_usage;
}

} // namespace

int main(int argc, char** argv)
{
    const bool stdout_open = hold_standard_streams();
    int status = run(argc, argv);
    // Output that did not reach its file (a closed stdout, a full disk, /dev/full) is a failure,
    // not an answer: the flush and the close are where a full disk shows.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int error = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!stdout_open || !written || !closed)
    {
        std::fprintf(stderr, "radirav-tool: cannot write the output: %s\n",
                     !stdout_open ? "standard output is closed" : std::strerror(written ? errno : error));
        status = exit_usage;
    }
    return status;
}
