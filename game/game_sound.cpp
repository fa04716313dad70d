// game/game_sound.cpp — the mapping from engine values and events to sounds, the listener, and
// the engine's smoothing.
#include "game/game_sound.h"

#include "level/level.h"

#include <cmath>

const char* const sound_files[sound_count] = {
    "res/food.wav", "res/gravity.wav", "res/finish.wav", "res/killer.wav",
    "res/head.wav", "res/landing.wav", "res/turn.wav",
};
const char* const engine_files[ovk::loop_voice_count] = { "res/engine_idle.wav", "res/engine_load.wav" };

namespace {

// Landings closer together than this (simulation time units, 40 ms) are one landing: both wheels
// and the steps after the first contact report the same bump.
const double landing_merge_time = 0.04 / seconds_per_time_unit;

// Time constants of the engine's smoothing, in seconds: short enough to follow a blip of the
// throttle, long enough that a frame's change is a small step the mixer ramps over.
const double rate_smoothing = 0.06;
const double gain_smoothing = 0.05;
const double longest_frame = 0.25;      // a longer frame (a stall) counts as this long

float approach(float current, float target, double seconds, double time_constant)
{
    double k = 1 - std::exp(-seconds / time_constant);
    return float(current + (target - current) * k);
}

}

float engine_rate(double engine_pitch)
{
    double p = engine_pitch < 1 ? 1 : engine_pitch > 2 ? 2 : engine_pitch;
    return float(1 + 1.5 * (p - 1));
}

engine_mix engine_gains(double engine_pitch, bool engine_on)
{
    if (engine_pitch < 1)
        return { 0, 0 };
    double revs = engine_pitch > 2 ? 1 : engine_pitch - 1;
    if (engine_on)
        return { float(0.08), float(0.34 + 0.12 * revs) };
    return { float(0.30 + 0.10 * revs), float(0.04 * revs) };
}

float landing_gain(float value)
{
    if (!(value > 0.3f))
        return 0;
    float v = value > 0.99f ? 0.99f : value;
    return 0.25f + 0.75f * (v - 0.3f) / (0.99f - 0.3f);
}

event_sound sound_for_event(int kind, float value, int object_kind, int object_effect, bool finished)
{
    switch (kind)
    {
    case event_touch:
        if (object_kind == object_killer)
            return { sound_killer, 1 };
        if (object_kind == object_food)
            return { object_effect >= 1 && object_effect <= 4 ? sound_gravity : sound_food, 1 };
        if (object_kind == object_exit && finished)
            return { sound_finish, 1 };
        return { sound_none, 0 };
    case event_impact:
    {
        float gain = landing_gain(value);
        return { gain > 0 ? sound_landing : sound_none, gain };
    }
    case event_turn:
        return { sound_turn, 0.8f };
    default:
        return { sound_none, 0 };
    }
}

void game_sound::open()
{
    close();
    if (!device.open())
        return;
    for (int i = 0; i < sound_count; ++i)
        sounds[i] = device.load_sound(sound_files[i]);
    int loops[ovk::loop_voice_count];
    for (int i = 0; i < ovk::loop_voice_count; ++i)
        loops[i] = device.load_sound(engine_files[i]);
    device.start_loops(loops);
    rate = 1;
    idle_gain = load_gain = 0;
}

void game_sound::close()
{
    device.close();
    for (int& s : sounds)
        s = -1;
}

void game_sound::follow(bike_state& b, const level& l)
{
    if (bike && bike != &b && bike->sound.listener == this)
        bike->sound.listener = nullptr;
    bike = &b;
    lev = &l;
    bike->sound.listener = this;
}

void game_sound::engine(const bike_state& b, double)
{
    // The head touched the ground: the step reports it through the engine, as pitch −1.
    if (b.engine_pitch < 0 && pitch >= 0)
        device.play(sounds[sound_head], 1);
    pitch = b.engine_pitch;
    throttle = b.engine_on != 0;
}

void game_sound::event(double time, int8_t kind, float value, int16_t object)
{
    int object_kind = -1, object_effect = 0;
    if (kind == event_touch && lev && object >= 0 && size_t(object) < lev->objects.size())
    {
        object_kind = lev->objects[size_t(object)].kind;
        object_effect = lev->objects[size_t(object)].effect;
    }
    event_sound s = sound_for_event(kind, value, object_kind, object_effect,
                                    bike && bike->finish_time > 0);
    if (s.id == sound_none)
        return;
    if (s.id == sound_landing)
    {
        bool recent = last_landing_time >= 0 && time >= last_landing_time
                      && time - last_landing_time < landing_merge_time;
        if (recent && s.gain <= last_landing_gain)
            return;
        last_landing_time = time;
        last_landing_gain = s.gain;
    }
    device.play(sounds[s.id], s.gain);
}

void game_sound::frame(double seconds, bool shown)
{
    device.update();
    if (seconds < 0)
        seconds = 0;
    if (seconds > longest_frame)
        seconds = longest_frame;
    bool running = shown && bike && !bike->dead && bike->finish_time == 0;
    engine_mix target = running ? engine_gains(pitch, throttle) : engine_mix{ 0, 0 };
    if (running)
        rate = approach(rate, engine_rate(pitch), seconds, rate_smoothing);
    idle_gain = approach(idle_gain, target.idle_gain, seconds, gain_smoothing);
    load_gain = approach(load_gain, target.load_gain, seconds, gain_smoothing);
    // Far below hearing: let it be exactly silent.
    if (idle_gain < 1e-4f)
        idle_gain = 0;
    if (load_gain < 1e-4f)
        load_gain = 0;
    device.set_loop(0, rate, idle_gain);
    device.set_loop(1, rate, load_gain);
}
