// game/best_run.cpp — the best-run files and the ghost's lockstep re-simulation.
#include "game/best_run.h"

#include "game/save_file.h"
#include "level/builtin_level_table.h"
#include "physics/headless_run.h"

#include <cerrno>

std::string best_run_path(int32_t level_index)
{
    if (level_index < 0 || level_index >= builtin_level_count)
        return "";
    return std::string(best_run_directory) + "/" + builtin_level_names[level_index] + ".rek";
}

best_run_save save_best_run(const replay& run, int32_t level_index, int32_t finish_time)
{
    replay on_file;
    if (read_best_run(on_file, level_index) && on_file.result < finish_time)
        return best_run_save::kept_faster;
    if (level_index < 0 || level_index >= builtin_level_count)
    {
        errno = EINVAL;
        return best_run_save::failed;
    }
    replay best = run;
    builtin_level_file(best.level_file, level_index);
    best.result = finish_time;
    // rek/ as the menu makes it; the folder of best runs private, like the save root itself.
    if (!ensure_directory("rek") || !ensure_directory(best_run_directory, 0700))
        return best_run_save::failed;
    return write_replay(best, best_run_path(level_index).c_str()) ? best_run_save::written
                                                                  : best_run_save::failed;
}

bool read_best_run(replay& run, int32_t level_index)
{
    if (level_index < 0 || level_index >= builtin_level_count)
        return false;
    if (!read_replay(run, best_run_path(level_index).c_str()))
        return false;
    return builtin_level_index(run.level_file) == level_index && run.result > 0;
}

void start_ghost(ghost& g, const level& lev, const replay& run)
{
    clear_ghost(g);
    g.lev = lev;
    prepare_headless(g.world, g.lev);
    g.world.on_outcome = [](int32_t, int32_t) {};
    g.bike = g.world.bikes[0].get();
    // Every recorded frame, the last step's included: the ghost runs the recorded run itself, whose
    // finishing step used the controls recorded for it.
    g.frames = run.frames;
    g.step_limit = recorded_steps(run);
    g.best_time = run.result;
    restart_ghost(g);
}

void clear_ghost(ghost& g)
{
    g.bike = nullptr;
    g.frames.clear();
    g.next_frame = 0;
    g.steps = 0;
    g.step_limit = 0;
    g.best_time = 0;
}

void restart_ghost(ghost& g)
{
    if (!g.bike)
        return;
    reset(g.world);
    g.next_frame = 0;
    g.steps = 0;
}

bool ghost_ended(const ghost& g)
{
    return !g.bike || g.bike->dead || g.bike->finish_time != 0 || g.steps >= g.step_limit;
}

// The only state a step keeps outside its world and bike is two thread-local memos of pure
// functions (the frame's axis, the engine pitch's decay), keyed by their exact argument bits:
// stepping the ghost between the player's steps changes how often they hit, never a value.
void step_ghost(ghost& g)
{
    if (ghost_ended(g))
        return;
    play_step(g.world, *g.bike, g.frames.data(), g.frames.size(), g.next_frame, g.steps);
    ++g.steps;
}
