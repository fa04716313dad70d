// game/best_run.h — the fastest finished run of each built-in level, kept as an ordinary replay
// file under rek/best/ (a folder the menu's replay list does not show), and the ghost: that run
// played again beside the player's, step for step, in a simulation of its own.
// Paths are relative to the working directory (the save root).
#pragma once

#include "game/replay.h"
#include "level/level.h"
#include "physics/physics_world.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const char* const best_run_directory = "rek/best";     // created private to the user (0700)

// "rek/best/<level name>.rek" for built-in level `level_index` ("rek/best/int01.rek" for 0); ""
// outside the built-in table.
std::string best_run_path(int32_t level_index);

enum class best_run_save
{
    written,
    kept_faster,    // the file on record holds a faster finish of this level; it stays
    failed,         // the file could not be written (errno says why); the previous one stays
};

// Keeps `run`, the recording of a run of built-in level `level_index` that finished in
// `finish_time` hundredths, as that level's best run: its level file and result are filled in,
// rek/ and rek/best/ are made when missing, and the file is replaced atomically. Prints nothing.
// An index outside the built-in table fails with EINVAL.
[[nodiscard]] best_run_save save_best_run(const replay& run, int32_t level_index, int32_t finish_time);

// Reads level `level_index`'s best run into `run`. False, leaving `run` unusable, when there is
// none or it cannot be trusted: unreadable, a checksum that fails, another level's file name, or a
// result that is not a finish.
[[nodiscard]] bool read_best_run(replay& run, int32_t level_index);

// A best run re-simulated beside the player's. Its level is a copy of the player's, so the food it
// takes stays on the player's level; its world has no sound listener and an outcome callback that
// does nothing, so it never reaches the player's run, sound or result.
struct ghost
{
    ::level lev;
    physics_world world;            // refers to `lev`: a ghost is never copied or moved
    bike_state* bike = nullptr;     // null: no ghost
    std::vector<control_frame> frames;
    size_t next_frame = 0;
    int32_t steps = 0;              // steps run since the start of its run
    int32_t step_limit = 0;         // steps the recording sampled; none run after them
    int32_t best_time = 0;          // the recording's result, hundredths

    ghost() = default;
    ghost(const ghost&) = delete;
    ghost& operator=(const ghost&) = delete;
};

// Makes `g` follow `run` on a copy of `lev` (the level the player rides, as read), from the start.
void start_ghost(ghost& g, const level& lev, const replay& run);
// No ghost: stepping does nothing and there is nothing to draw.
void clear_ghost(ghost& g);
// Back to the start of its run, as the player's restarts.
void restart_ghost(ghost& g);

// Its run is over: finished, dead, or every recorded step run. The bike stays where it ended.
bool ghost_ended(const ghost& g);

// One step, to be called once before each step of the player's run so that both stand at the same
// simulation time: the frame recorded for this step is applied (one frame per step, as playback
// applies them), then the bike steps. Does nothing without a ghost or after its run ended.
void step_ghost(ghost& g);
