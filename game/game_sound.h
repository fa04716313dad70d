// game/game_sound.h — what the player hears: the engine of the bike being drawn (the player's run,
// a replay being watched, the demo) and a sound for each thing that happens in its run, played
// through the framework's audio device. The simulation calls this as the bike's sound listener
// from inside its step; the listener only notes the engine and starts event sounds, and the
// engine's rate and gain are handed to the device once a frame.
#pragma once

#include "framework/audio.h"
#include "physics/physics_world.h"

#include <cstdint>

struct level;

// The event sounds, each a file under res/.
enum sound_id : int
{
    sound_none = -1,
    sound_food,         // food taken
    sound_gravity,      // food taken that turns gravity
    sound_finish,       // the exit reached with all food taken
    sound_killer,       // died on a killer
    sound_head,         // died with the head on the ground
    sound_landing,      // a wheel hit the ground hard
    sound_turn,         // the bike turned around
    sound_count,
};
extern const char* const sound_files[sound_count];
extern const char* const engine_files[ovk::loop_voice_count];  // idle, then under load

// --- From the simulation's values to sound -------------------------------------------------------

// Playback rate of the engine loops for engine_pitch 1..2 (driven wheel still .. spinning fast):
// 1 at idle rising linearly to 2.5, so the loops' 56 Hz fundamental runs from 56 to 140 Hz.
// Values outside 1..2 are clamped.
float engine_rate(double engine_pitch);

struct engine_mix
{
    float idle_gain;    // the soft idle loop
    float load_gain;    // the loop with more harmonics and rasp, under throttle
};
// With the throttle the loaded loop takes over and is louder; revs add a little to either. A dead
// rider's pitch (below 1, the simulation's −1) gives silence.
engine_mix engine_gains(double engine_pitch, bool engine_on);

// Gain of a landing whose impact event has value v = min(0.125 · normal speed, 0.99): silent up
// to 0.3 (a touch, not a landing), then rising from 0.25 to 1 at 0.99.
float landing_gain(float value);

struct event_sound
{
    sound_id id;
    float gain;
};
// The sound of one listener event. For a touch (kind 0), the touched object's kind and effect
// (object_kind −1 when the index names no object) and whether the bike has finished with it: a
// killer, food (gravity food when its effect is 1..4) and a finishing exit sound; an exit touched
// before all food is taken is silent. Impacts sound by landing_gain, the turn-around by its own
// sound; food counted (kind 4) and the rotation kicks are silent (the touch already sounded).
event_sound sound_for_event(int kind, float value, int object_kind, int object_effect, bool finished);

// --- The game's sound ----------------------------------------------------------------------------

class game_sound final : public sound_listener
{
public:
    // Opens the default device and loads the sounds from res/. Without a device (the device prints
    // its one line) the game runs silent; a missing sound file plays as silence.
    void open();
    void close();

    // The bike whose sound is heard from now on, and the level its touches' object indices refer
    // to; installs this as the bike's listener. Both must outlive this object's use of them.
    void follow(bike_state& bike, const level& lev);

    // Once a frame, `seconds` after the last. The engine's rate and gain move towards what the
    // steps reported, smoothly (no steps in rate or gain, so no clicks); it falls silent when the
    // bike is not `shown` (another screen is current), has finished or died. Also notices a lost
    // device.
    void frame(double seconds, bool shown);

    void set_muted(bool muted) { device.set_muted(muted); }
    bool muted() const { return device.muted(); }

    void engine(const bike_state& bike, double time) override;
    void event(double time, int8_t kind, float value, int16_t object) override;

    ovk::audio device;

private:
    bike_state* bike = nullptr;
    const level* lev = nullptr;
    int sounds[sound_count] = {};
    double pitch = 1;               // the last engine_pitch the steps reported
    bool throttle = false;
    // What the device was last given, moved a little towards the targets every frame.
    float rate = 1, idle_gain = 0, load_gain = 0;
    double last_landing_time = -1;  // simulation time of the last landing sound
    float last_landing_gain = 0;
};
