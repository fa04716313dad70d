// tools/radirav-tool/playback.h — loading a replay and its level for a headless run, shared by
// `replay verify` and `trace`.
#pragma once

#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"

#include <string>
#include <vector>

// Reads a replay file. False when it cannot be used at all (unreadable, not a replay, a bad
// frame count), after printing why to stderr; a checksum mismatch is reported through `valid`.
bool load_replay(const std::string& path, replay& r, bool& valid);

// Reads a level file for a run. False, after printing why to stderr, when it is refused.
bool load_level(const std::string& path, level& lev);
