// game/screen_zirn.cpp — level start, the per-frame catch-up, the step handler's three modes, and
// the end of a run.
#include "game/screen_zirn.h"

#include "framework/data_paths.h"
#include "framework/draw.h"
#include "framework/font.h"
#include "framework/gl.h"
#include "framework/input_state.h"
#include "framework/resource_registry.h"
#include "game/context_zirn.h"
#include "game/game_keys.h"
#include "game/save_file.h"
#include "game/scene.h"
#include "game/terminal_text.h"
#include "level/asset_set.h"
#include "level/level.h"
#include "level/level_limits.h"
#include "level/level_mesh.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void draw_demo_controls(bike_state& bike)
{
    // Separate statements: the order of the draws is part of what a seed reproduces.
    bike.throttle = std::rand() % 3 == 0;
    bike.brake = std::rand() % 40 == 0;
    bike.kick_ccw = std::rand() % 1500 == 0;
    bike.kick_cw = std::rand() % 1500 == 0;
    bike.turn = std::rand() % 800 == 0;
}

void read_key_controls(bike_state& bike, const unsigned char* keys, const int32_t bindings[6],
                       const bool* pad_held)
{
    auto held = [&](int binding) {
        int32_t key = bindings[binding];
        return (key >= 0 && key < ovk::key_count && keys[key] != 0) || (pad_held && pad_held[binding]);
    };
    bike.throttle = held(binding_throttle);
    bike.brake = held(binding_brake);
    bike.kick_ccw = held(binding_rotate_left);
    bike.kick_cw = held(binding_rotate_right);
    bike.turn = held(binding_flip);
    if (held(binding_alovolt))
    {
        bike.kick_ccw = 1;
        bike.kick_cw = 1;
    }
}

screen_zirn::screen_zirn() = default;
screen_zirn::~screen_zirn() = default;

bool screen_zirn::init()
{
    scene = std::make_unique<::scene>();
    load_level_assets(*scene, *context, world);
    context->show_cursor(false);
    play = static_cast<context_zirn*>(context);
    level = std::make_unique<::level>();
    font = resources->load_font("res/small.abc");
    if (resources->error_count() != 0)
    {
        std::printf("resource loading errors occured\n");
        return false;
    }
    bike = &add_bike(world);
    set_rate(world, 1000);
    world.on_outcome = [this](int32_t event, int32_t value) { on_simulation_event(event, value); };
    play->sound.follow(*bike, *level);
    font->spacing = 1;
    font->line_height = 12;
    scene->best_times = play->progress.best_times;
    scene->level_index = &play->level_index;
    on_resize(context->width, context->height);
    return true;
}

void screen_zirn::enter()
{
    // Stepping the world while it is rebuilt and its clock moved would run the new level's first
    // steps against the old clock: start once the frame's steps are done.
    if (stepping)
    {
        end_run();
        start_pending = true;
        return;
    }
    start_level();
}

void screen_zirn::start_level()
{
    run_active = false;
    run_ready = false;
    paused = false;
    hold_back_held(play->pad);
    clear_ghost(ghost);
    char path[96];
    std::snprintf(path, sizeof path, "lev/%s", play->level_file);
    clear_level(*level);
    // A replay can name any level file. Neither an unreadable level nor one that is not the
    // built-in level for level_index may be played: its index would reach past the best times.
    // Nor one beyond the limits: its meshes would take minutes, or nothing would collide.
    level_error error = level_error::none;
    const char* why = nullptr;
    level_limit limit = level_limit::none;
    if (!read_level(*level, ovk::data_path(path).c_str(), &error))
        why = level_error_text(error);
    else if (!is_builtin_level(play->level_index, level->level_id))
        why = "not the built-in level";
    else if ((limit = check_level_limits(*level)) != level_limit::none)
        why = level_limit_text(limit);
    if (why)
    {
        std::printf("couldnt start level %s: %s\n", printable_text(path).c_str(), why);
        context->fail();
        return;
    }
    build_level_meshes(*scene, *level);
    if (!build(world, *level))
    {
        context->fail();
        return;
    }
    reset(world);
    set_start_clock(world, context->now());
    if (!play->replay_mode)
        clear_replay(play->replay);
    // Only a played run has a ghost: demo mode and replays show none.
    replay best;
    if (!play->demo && !play->replay_mode && read_best_run(best, play->level_index))
        start_ghost(ghost, *level, best);
    run_ready = true;
    run_active = true;
}

void screen_zirn::update()
{
    if (!run_ready)
        return;
    float& zoom = scene->zoom;
    if (input->keys[key_zoom_in])
        zoom = float(zoom * (1 + context->frame_time));
    if (input->keys[key_zoom_out])
        zoom = float(zoom / (1 + context->frame_time));

    if (!paused)
    {
        stepping = true;
        advance(world, context->now());
        stepping = false;
    }

    if (start_pending)
    {
        start_pending = false;
        restart_pending = false;
        start_level();
    }
    else if (restart_pending)
    {
        restart_pending = false;
        restart_now();
    }
    if (run_ready)
        draw();
}

void screen_zirn::draw()
{
    scene->paused = paused;
    scene->ghost = ghost.bike && play->settings.ghost ? ghost.bike : nullptr;
    render_frame(*scene, *bike);
    ovk::color(1, 1, 1, 1);
    ovk::swap_buffers();
}

void screen_zirn::on_resize(int, int height)
{
    scene->hud = compute_hud_layout(height);
}

void screen_zirn::on_key(int key, bool pressed)
{
    if (!pressed)
        return;
    if (key == key_escape)
    {
        if (!play->replay_mode)
            play->last_result = result_failed;
        end_run();
        start_pending = false;
        restart_pending = false;
        context->switch_screen("menu");
    }
    else if (key == key_f1)
        context->toggle_borderless();
    else if (key == ovk::key_enter)
    {
        if (!play->replay_mode)
            restart();
    }
    else if (key == key_pause && !drives_a_control(play->progress.key_bindings, key))
        toggle_pause();
}

void screen_zirn::on_focus(bool focused)
{
    if (!focused)
        pause();
}

void screen_zirn::toggle_pause()
{
    if (paused)
        resume();
    else
        pause();
}

void screen_zirn::pause()
{
    if (!run_ready || !run_active || paused)
        return;
    paused = true;
    pause_started = context->now();
    // Seen by the poll inside a step: the rest of the frame's steps would run into the pause.
    if (stepping)
        world.stop_advance = true;
}

void screen_zirn::resume()
{
    if (!paused)
        return;
    paused = false;
    set_start_clock(world, world.start_clock + (context->now() - pause_started));
}

void screen_zirn::end_run()
{
    run_active = false;
    world.stop_advance = true;
}

void screen_zirn::restart()
{
    if (!run_ready)
        return;
    // Enter is usually seen by the poll inside a step: the advance in progress computed its target
    // from the old start clock, and the new run must not be stepped against it.
    if (stepping)
    {
        end_run();
        restart_pending = true;
        return;
    }
    restart_now();
}

void screen_zirn::restart_now()
{
    paused = false;
    reset(world);
    set_start_clock(world, context->now());
    clear_replay(play->replay);
    play->step_counter = 0;
    restart_ghost(ghost);
    run_active = true;
}

void screen_zirn::on_simulation_event(int32_t event, int32_t)
{
    if (!run_active)
        return;

    if (event == outcome_before_step)
    {
        if (play->demo)
            draw_demo_controls(*bike);
        else if (play->replay_mode)
        {
            ::replay& r = play->replay;
            if (play->playback_index >= 0 && size_t(play->playback_index) < r.frames.size()
                && r.frames[size_t(play->playback_index)].step == play->step_counter)
            {
                apply_controls(*bike, r.frames[size_t(play->playback_index)].controls);
                ++play->playback_index;
            }
            // In 64 bits: a replay file may hold any last_step, the lowest included.
            if (int64_t(play->step_counter) < int64_t(r.last_step) - 1)
                ++play->step_counter;
            else
            {
                run_active = false;
                context->switch_screen("menu");
            }
        }
        else
        {
            // A long catch-up would otherwise hold the keys as they were when the frame began.
            glfwPollEvents();
            context->poll_gamepads();
            if (!run_active)
                return;
            read_key_controls(*bike, input->keys, play->progress.key_bindings, play->pad.held);
            const bike_controls c = controls_of(*bike);
            if (is_empty(play->replay) || !(last_controls(play->replay) == c))
                append_frame(play->replay, play->step_counter, c);
            play->replay.last_step = play->step_counter;
            ++play->step_counter;
            // In lockstep: whatever stops the player's steps stops the ghost's.
            step_ghost(ghost);
        }
    }

    if (play->replay_mode)
    {
        // The played-back run ended before its recorded end (the level changed since it was
        // recorded, say): the world asks for no more controls, so playback would never end.
        if (event == outcome_finished || event == outcome_died)
        {
            end_run();
            context->switch_screen("menu");
        }
        return;
    }

    if (event == outcome_died)
    {
        end_run();
        context->switch_screen("menu");
        play->last_result = result_failed;
    }
    else if (event == outcome_finished)
    {
        // A death reported in the same step comes after this and finds the run over: the finish
        // stands.
        end_run();
        int32_t t = bike->finish_time;
        int32_t index = play->level_index;
        if (index >= 0 && index < builtin_level_count)
        {
            int32_t& best = play->progress.best_times[index];
            if (t < best || best == -1)
            {
                best = t;
                // A failed save keeps the old file; the time is still the best of this session,
                // and the menu says it was not saved.
                if (!play->save_progress())
                    play->best_time_unsaved = true;
                play->new_best = true;
                // The run itself, for the ghost, even when state.dat could not be saved: the file
                // keeps a faster run it already holds. Demo runs record no controls.
                if (!play->demo && save_best_run(play->replay, index, t) == best_run_save::failed)
                    report_save_failure(best_run_path(index).c_str(), errno);
            }
        }
        play->last_result = t;
        context->switch_screen("menu");
    }
}
