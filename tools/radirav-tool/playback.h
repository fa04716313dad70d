// tools/radirav-tool/playback.h — loading a replay and its level for a headless run, the bound on
// a run's length and the progress line, shared by `replay verify` and `trace`.
#pragma once

#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"
#include "tools/radirav-tool/command_line.h"

#include <chrono>
#include <string>
#include <vector>

// The most steps a run may take, and the default of --max-steps: about one hour of game time
// (2647 steps a wall-clock second). A 55-byte replay can ask for two billion.
const int32_t max_run_steps = 9'500'000;

// Reads a replay file. False when it cannot be used at all (unreadable, not a replay, a bad
// frame count), after printing why to stderr; a checksum mismatch is reported through `valid`.
bool load_replay(const std::string& path, replay& r, bool& valid);

enum class level_load
{
    ok,
    unreadable,     // the file cannot be opened
    refused,        // by the reader's checks or the game's limits
};
// Reads a level file for a run and checks it as the game does; prints why to stderr otherwise.
level_load load_level(const std::string& path, level& lev);

// The value of --max-steps: max_run_steps when absent. False, with `problem` set, for a value
// that is not a whole number from 1 to max_run_steps.
bool parse_max_steps(const command_line& line, int32_t& steps, std::string& problem);

// "step N of M" on stderr, rewritten in place, once a run has taken more than a second and only
// when stderr is a terminal; cleared by finish().
class progress_line
{
public:
    explicit progress_line(int32_t total);
    void step(int32_t done);
    void finish();

private:
    int32_t total;
    bool terminal;
    bool shown = false;
    std::chrono::steady_clock::time_point started, last_shown;
};
