// game/context_zirn.h — the game's application context: it creates the game screen ("zirn") and
// the menu ("menu") and carries the play state the two share: which level is played, how (played,
// demo, replay), the last result, the best times and key bindings, and the replay record. It also
// owns the game's sound and the settings file, and M mutes and unmutes on every screen.
#pragma once

#include "framework/context.h"
#include "game/game_keys.h"
#include "game/game_sound.h"
#include "game/progress.h"
#include "game/replay.h"
#include "game/settings.h"

#include <cstdint>

// last_result values besides a finishing time.
const int32_t result_none = -2;         // no run since the program started
const int32_t result_failed = -1;       // the rider died, or the player left the run

class context_zirn : public ovk::context
{
public:
    // Creates and initialises the game screen, then the menu (a failed init prints
    // "failed to initialize screen: '%s'\n" and stops the program before its first frame), and
    // makes the menu current.
    // Reads the settings file and opens the sound first (a missing sound device only makes the
    // game silent).
    bool on_open() override;
    void on_close() override;
    // The sound follows the game screen: its bike is heard while it is current.
    void on_frame() override;
    // M (not repeated) toggles the mute, except where a name is being typed; G (not repeated)
    // shows or hides the ghost while a run is played (not in demo mode or a replay).
    bool on_key_first(int key, bool pressed, bool repeat) override;
    // Mutes or unmutes and keeps the choice in the settings file (a failed save is not reported:
    // the choice still holds for this session).
    void toggle_mute();
    // Shows or hides the ghost, kept in the settings file as the mute is.
    void toggle_ghost();
    // Writes `progress` to state.dat. False, with nothing written, when state.dat could not be read
    // at start (it is never saved over) or when the save fails (one line on standard output names
    // the file and the error); the values still hold for this session.
    bool save_progress();

    bool demo = false;                  // the run is driven by random controls
    int32_t level_index = 0;            // 0..4 for the built-in levels; anything else is refused
    int32_t last_result = result_none;  // hundredths of a second, or result_none / result_failed
    ::progress progress = default_progress();   // best_times[5] then key_bindings[6], as in state.dat
    bool keep_progress_file = false;    // state.dat exists but could not be read: never saved over
    bool replay_mode = false;           // the game screen plays `replay` back
    int32_t step_counter = 0;           // simulation steps sampled in the current run
    int32_t playback_index = 0;         // next replay frame to apply
    bool new_best = false;              // the last finished run set a new best time
    bool best_time_unsaved = false;     // that best time could not be written; the menu tells
    ::replay replay;                    // the run being recorded, or the one being played back
    char level_file[64] = {};           // under lev/
    ::settings settings;                // as read from the settings file beside state.dat
    game_sound sound;
};
