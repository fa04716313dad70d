// tools/radirav-tool/playback.cpp — replay and level loading for headless runs, --max-steps and
// the progress line.
#include "tools/radirav-tool/playback.h"

#include "level/level_limits.h"

#include <cstdint>
#include <cstdio>

#include <unistd.h>

// Returns true with valid false on a checksum mismatch, so each caller decides whether to show or
// refuse the replay; every other read error is printed here and gives false.
bool load_replay(const std::string& path, replay& r, bool& valid)
{
    replay_error why = replay_error::none;
    valid = read_replay(r, path.c_str(), &why);
    if (!valid && why != replay_error::checksum)
    {
        std::fprintf(stderr, "radirav-tool: %s: %s\n", printable_text(path).c_str(), replay_error_text(why));
        return false;
    }
    return true;
}

level_load load_level(const std::string& path, level& lev)
{
    level_error why = level_error::none;
    const char* reason = nullptr;
    level_limit limit = level_limit::none;
    // Limits are checked only on a level that read without error, so why stays none when a limit
    // refuses it.
    if (!read_level(lev, path.c_str(), &why))
        reason = level_error_text(why);
    else if ((limit = check_level_limits(lev)) != level_limit::none)
        reason = level_limit_text(limit);
    if (!reason)
        return level_load::ok;
    std::fprintf(stderr, "radirav-tool: level %s: %s\n", printable_text(path).c_str(), reason);
    // Only a failure to open, a file that is not regular and an oversized file count as
    // unreadable, which callers turn into exit 2; every other read error and every limit refusal
    // counts as refused.
    const bool unreadable = why == level_error::cannot_open || why == level_error::not_regular ||
                            why == level_error::too_large;
    return unreadable ? level_load::unreadable : level_load::refused;
}

bool parse_max_steps(const command_line& line, int32_t& steps, std::string& problem)
{
    steps = max_run_steps;
    const std::string* text = line.option("--max-steps");
    if (!text)
        return true;
    long long n = 0;
    // The upper bound here is INT64_MAX, so a large whole number gets past parsing and reaches the
    // check below, which gives the message naming the limit instead of the generic one.
    if (!parse_integer(*text, 1, INT64_MAX, n))
    {
        problem = "--max-steps takes a whole number of steps from 1 to " + std::to_string(max_run_steps);
        return false;
    }
    if (n > max_run_steps)
    {
        problem = "--max-steps " + *text + " is more than " + std::to_string(max_run_steps) +
                  " steps (about an hour of game time), the most a run may take";
        return false;
    }
    steps = int32_t(n);
    return true;
}

progress_line::progress_line(int32_t total)
    : total(total), terminal(isatty(STDERR_FILENO) == 1), started(std::chrono::steady_clock::now()),
      last_shown(started)
{
}

void progress_line::step(int32_t done)
{
    // The clock is read every few thousand steps only: a step takes well under a microsecond.
    if (!terminal || done % 4096 != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The line first appears after one second of running, and after that it is redrawn at most
    // every 200 ms.
    if (now - started < std::chrono::seconds(1) || (shown && now - last_shown < std::chrono::milliseconds(200)))
        return;
    // The product is taken in 64 bits, and a total of 0 is divided as 1.
    std::fprintf(stderr, "\rstep %d of %d (%d%%)", done, total, int(int64_t(done) * 100 / (total > 0 ? total : 1)));
    std::fflush(stderr);
    shown = true;
    last_shown = now;
}

void progress_line::finish()
{
    if (shown)
        std::fputs("\r\033[K", stderr);
    shown = false;
}
