// framework/audio.h — sound output through OpenAL Soft: one device, sounds loaded from WAVE files,
// a few looping voices whose rate and gain the game sets once a frame, and one-shot sounds on a
// small pool of voices. OpenAL mixes on its own thread; these calls only hand it parameters and
// start voices, and allocate nothing after the sounds are loaded.
//
// Without a device (none opened, none there, or lost while running) every call is safe and does
// nothing: the program simply runs silent.
#pragma once

namespace ovk {

const int max_sounds = 32;
const int loop_voice_count = 2;
const int shot_voice_count = 8;     // a ninth sound at once takes over the voice started first

class audio
{
public:
    audio() = default;
    audio(const audio&) = delete;
    audio& operator=(const audio&) = delete;
    ~audio();

    // Opens the default output device. False, after printing
    // "[OVK] no sound device, playing silently\n", when OpenAL finds none; nothing waits.
    [[nodiscard]] bool open();
    // Stops every voice and releases the sounds and the device. Safe when not open.
    void close();
    bool is_open() const { return device != nullptr; }

    // Loads a 16-bit PCM WAVE file (mono or stereo). Its index, or -1 when there is no device or
    // the file cannot be read ("[OVK] couldnt load sound %s\n"); playing -1 does nothing.
    int load_sound(const char* path);

    // Looping voice `voice` (0 .. loop_voice_count − 1) plays `sound` over and over from its start,
    // silent until set_loop gives it a gain. Voices started together stay in step.
    void start_loops(const int sounds[loop_voice_count]);
    // Playback rate (1: as recorded, clamped to 0.25 .. 4) and gain (0 .. 1) of a looping voice.
    void set_loop(int voice, float rate, float gain);
    // Plays `sound` once with `gain` (0 .. 1) and `rate`.
    void play(int sound, float gain, float rate = 1);

    // A muted device keeps mixing, at zero gain.
    void set_muted(bool muted);
    bool muted() const { return is_muted; }

    // Once a frame: notices a device that has gone away (unplugged, its server stopped), closes it
    // and prints "[OVK] sound device lost, playing silently\n".
    void update();

    // Seconds of sound the device has mixed since it opened (its own clock), or -1 when unknown.
    // What a sound started now is heard after: its position in the output.
    double mixed_seconds() const;

private:
    void* device = nullptr;             // ALCdevice
    void* context = nullptr;            // ALCcontext
    unsigned buffers[max_sounds] = {};
    int sound_count = 0;
    unsigned loop_sources[loop_voice_count] = {};
    unsigned shot_sources[shot_voice_count] = {};
    int next_shot = 0;
    bool is_muted = false;
};

}
