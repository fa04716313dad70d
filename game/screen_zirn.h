// game/screen_zirn.h — the game screen: plays one level. It loads the level the menu chose, builds
// the meshes and the simulation, lets the simulation catch up with the wall clock every frame and
// draws the scene. Before every simulation step it sets the bike's controls from the keys (and
// records them), from the replay being played back, or from rand() in demo mode; a finish or a death
// ends the run and returns to the menu.
#pragma once

#include "framework/screen.h"
#include "game/best_run.h"
#include "level/builtin_level_table.h"
#include "physics/physics_world.h"

#include <cstdint>
#include <memory>

class context_zirn;
struct scene;
struct level;
namespace ovk {
class font;
}

// Demo controls for one step: five rand() draws, in this order, throttle (1 in 3), brake (1 in
// 40), kick_ccw (1 in 1500), kick_cw (1 in 1500), turn (1 in 800).
void draw_demo_controls(bike_state& bike);

// Play controls from the keys: bindings 0..5 drive throttle, brake, kick_ccw, kick_cw, both kicks
// (alovolt, which never clears a kick) and turn. A binding outside 0..372 reads as not held.
// `pad_held`, when given, holds the same six controls from the gamepads (binding order): a
// control is held when its key or its pad input is.
void read_key_controls(bike_state& bike, const unsigned char* keys, const int32_t bindings[6],
                       const bool* pad_held = nullptr);

class screen_zirn : public ovk::screen
{
public:
    screen_zirn();
    ~screen_zirn() override;

    // Loads the asset set and the font (false, after "resource loading errors occured\n", when the
    // registry has counted a failed load), creates the bike, rate 1000, binds the step handler.
    bool init() override;
    // Draws one frame after letting the simulation catch up with now(); the zoom keys "=" and "-".
    void update() override;
    void draw() override;
    // Reads "lev/<level_file>" and starts a run on it. A level that cannot be read, or whose
    // identifier is not the built-in one for level_index, ends the program (quit) and starts
    // nothing. Called while the simulation is stepping (a key handled in the middle of a frame),
    // the start waits until that frame's steps are done.
    void enter() override;
    void leave() override {}
    void on_resize(int width, int height) override;
    // Escape leaves (a played run counts as failed), F1 toggles the borderless window, Enter
    // restarts a played run, P pauses and resumes (unless P drives a control: a state.dat may
    // bind it).
    void on_key(int key, bool pressed) override;
    void on_char(unsigned, int) override {}
    // Losing the focus pauses the run; getting it back does not resume it.
    void on_focus(bool focused) override;

    // Pause: nothing is stepped and the clock stands still. Resuming moves the simulation's start
    // clock on by the paused interval, so the run goes on as if the pause had not happened and
    // the catch-up never makes the paused time up. Any run can pause: played, demo or playback.
    // A pause asked for while stepping ends the frame's steps after the current one. A new start
    // or a restart begins unpaused.
    void toggle_pause();
    void pause();
    void resume();

    // The simulation's callback: kind 3 before each step of the live bike, 1 the rider died, 0 the
    // bike finished (the time is read from the bike).
    void on_simulation_event(int32_t event, int32_t value);

    // Starts the current level afresh without reloading it: world reset, clock, replay buffer and
    // step counter. Deferred to the end of the frame's steps when called while stepping.
    void restart();

    context_zirn* play = nullptr;
    ovk::font* font = nullptr;
    std::unique_ptr<::scene> scene;
    physics_world world;
    bike_state* bike = nullptr;
    std::unique_ptr<::level> level;
    // The level's best run, when a played run starts on a level that has one on file: stepped
    // once before each step of the player's run, drawn while the settings show it.
    ::ghost ghost;

    // The run the handler is serving. False before the first start, after a refused level, and
    // from the moment a run ends (finish, death, Escape, end of playback, a restart asked for) to
    // the start of the next: the steps an advance still runs then belong to no run, so the handler
    // leaves controls, counters, the replay and the result alone.
    bool run_active = false;
    // A level has been built and a run started on it: there is something to step and draw.
    bool run_ready = false;
    bool paused = false;
    double pause_started = 0;           // now() when the pause began, seconds

private:
    // The run is over: the handler serves it no more, and the advance in progress stops after the
    // step it is in.
    void end_run();
    void start_level();
    void restart_now();

    bool stepping = false;              // inside world.advance
    bool start_pending = false;         // enter() came while stepping
    bool restart_pending = false;       // restart() came while stepping
};
