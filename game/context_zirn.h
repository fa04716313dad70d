// game/context_zirn.h — the game's application context: it creates the game screen ("zirn") and
// the menu ("menu") and carries the play state the two share: which level is played, how (played,
// demo, replay), the last result, the best times and key bindings, and the replay record.
#pragma once

#include "framework/context.h"
#include "game/progress.h"
#include "game/replay.h"

#include <cstdint>

// last_result values besides a finishing time.
const int32_t result_none = -2;         // no run since the program started
const int32_t result_failed = -1;       // the rider died, or the player left the run

// The level file name of built-in level `index` (0..4): "int01.lev" .. "int05.lev".
void builtin_level_file(char (&file)[64], int32_t index);

class context_zirn : public ovk::context
{
public:
    // Creates and initialises the game screen, then the menu (a failed init prints
    // "failed to initialize screen: '%s'\n" and stops the program before its first frame), and
    // makes the menu current.
    bool on_open() override;
    void on_close() override {}

    bool demo = false;                  // the run is driven by random controls
    int32_t level_index = 0;            // 0..4 for the built-in levels; anything else is refused
    int32_t last_result = result_none;  // hundredths of a second, or result_none / result_failed
    ::progress progress = default_progress();   // best_times[5] then key_bindings[6], as in state.dat
    bool keep_progress_file = false;    // state.dat exists but could not be read: never saved over
    bool replay_mode = false;           // the game screen plays `replay` back
    int32_t step_counter = 0;           // simulation steps sampled in the current run
    int32_t playback_index = 0;         // next replay frame to apply
    bool new_best = false;              // the last finished run set a new best time
    ::replay replay;                    // the run being recorded, or the one being played back
    char level_file[64] = {};           // under lev/
};
