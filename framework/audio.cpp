// framework/audio.cpp — the OpenAL device, its sources and buffers.
#include "framework/audio.h"

#include "framework/wave_file.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <vector>

namespace ovk {

namespace {

ALCdevice* as_device(void* d) { return static_cast<ALCdevice*>(d); }

float clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

// Sound files are a few hundred kilobytes; anything much larger is not one of ours.
const long max_sound_file_bytes = 16L << 20;

// Appends to bytes in 64 KiB chunks. It fails once the total would pass 16 MiB: the 257th full
// chunk of a larger file stops the read.
bool read_whole_file(const char* path, std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    unsigned char chunk[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    {
        if (bytes.size() + n > size_t(max_sound_file_bytes))
        {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

}

audio::~audio()
{
    close();
}

bool audio::open()
{
    close();
    // nullptr asks for the default device. A context that cannot be created or made current is
    // destroyed before the device is closed.
    ALCdevice* d = alcOpenDevice(nullptr);
    ALCcontext* c = d ? alcCreateContext(d, nullptr) : nullptr;
    if (!c || !alcMakeContextCurrent(c))
    {
        if (c)
            alcDestroyContext(c);
        if (d)
            alcCloseDevice(d);
        std::printf("[OVK] no sound device, playing silently\n");
        return false;
    }
    device = d;
    context = c;

    // Loop voices are set to repeat and stay silent until set_loop raises their gain.
    alGenSources(loop_voice_count, loop_sources);
    alGenSources(shot_voice_count, shot_sources);
    for (unsigned s : loop_sources)
    {
        alSourcei(s, AL_LOOPING, AL_TRUE);
        alSourcef(s, AL_GAIN, 0);
    }
    // Every voice sounds from the listener's own place: no panning, no distance fall-off.
    for (int i = 0; i < loop_voice_count + shot_voice_count; ++i)
    {
        unsigned s = i < loop_voice_count ? loop_sources[i] : shot_sources[i - loop_voice_count];
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    }
    // close does not reset is_muted, so a mute set earlier holds on the next open.
    alListenerf(AL_GAIN, is_muted ? 0.0f : 1.0f);
    // One error check after all the setup. close releases whatever was created, which is why
    // device and context are stored first.
    if (alGetError() != AL_NO_ERROR)
    {
        close();
        std::printf("[OVK] no sound device, playing silently\n");
        return false;
    }
    return true;
}

void audio::close()
{
    if (!device)
        return;
    // Sources are stopped and deleted before the buffers they may hold. The context is released
    // from current before being destroyed, and the device goes last. The counters reset so a later
    // open starts with no sounds.
    alSourceStopv(loop_voice_count, loop_sources);
    alSourceStopv(shot_voice_count, shot_sources);
    alDeleteSources(loop_voice_count, loop_sources);
    alDeleteSources(shot_voice_count, shot_sources);
    alDeleteBuffers(sound_count, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(as_device(device));
    device = nullptr;
    context = nullptr;
    sound_count = 0;
    next_shot = 0;
    for (unsigned& s : loop_sources)
        s = 0;
    for (unsigned& s : shot_sources)
        s = 0;
}

int audio::load_sound(const char* path)
{
    if (!device || sound_count >= max_sounds)
        return -1;
    std::vector<unsigned char> bytes;
    wave w;
    if (!path || !read_whole_file(path, bytes) || !decode_wave(bytes.data(), bytes.size(), w)
        || w.samples.empty())
    {
        std::printf("[OVK] couldnt load sound %s\n", path ? path : "(null)");
        return -1;
    }
    unsigned b = 0;
    // Clears any earlier error, so the check below sees only these two calls.
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, w.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, w.samples.data(),
                 ALsizei(w.samples.size() * 2), w.rate);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &b);
        std::printf("[OVK] couldnt load sound %s\n", path);
        return -1;
    }
    // The slot is taken only after success, so failures do not use up the 32 slots. Indices run 0,
    // 1, 2 in load order.
    buffers[sound_count] = b;
    return sound_count++;
}

void audio::start_loops(const int sounds[loop_voice_count])
{
    if (!device)
        return;
    // Stopping all loops and then starting them with one call rewinds every loop to its start
    // together. An out-of-range sound leaves that voice with buffer 0, no sound.
    alSourceStopv(loop_voice_count, loop_sources);
    for (int i = 0; i < loop_voice_count; ++i)
    {
        int sound = sounds[i];
        alSourcei(loop_sources[i], AL_BUFFER, sound >= 0 && sound < sound_count ? ALint(buffers[sound]) : 0);
        alSourcef(loop_sources[i], AL_GAIN, 0);
    }
    // One call starts them in the same mixing update, so their waves stay aligned.
    alSourcePlayv(loop_voice_count, loop_sources);
}

void audio::set_loop(int voice, float rate, float gain)
{
    if (!device || voice < 0 || voice >= loop_voice_count)
        return;
    alSourcef(loop_sources[voice], AL_PITCH, clamp(rate, 0.25f, 4.0f));
    alSourcef(loop_sources[voice], AL_GAIN, clamp(gain, 0.0f, 1.0f));
}

void audio::play(int sound, float gain, float rate)
{
    if (!device || sound < 0 || sound >= sound_count || gain <= 0)
        return;
    // A free voice if there is one, else the one started longest ago.
    int voice = next_shot;
    // Searches round-robin from next_shot. If all 8 voices are playing and next_shot is 3, voice 3
    // is cut off and next_shot becomes 4.
    for (int i = 0; i < shot_voice_count; ++i)
    {
        int v = (next_shot + i) % shot_voice_count;
        ALint state = 0;
        alGetSourcei(shot_sources[v], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
        {
            voice = v;
            break;
        }
    }
    next_shot = (voice + 1) % shot_voice_count;
    unsigned s = shot_sources[voice];
    // OpenAL accepts a new buffer only on a stopped or initial source, so the voice is stopped
    // first.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, ALint(buffers[sound]));
    alSourcef(s, AL_PITCH, clamp(rate, 0.25f, 4.0f));
    alSourcef(s, AL_GAIN, clamp(gain, 0.0f, 1.0f));
    alSourcePlay(s);
}

void audio::set_muted(bool muted)
{
    is_muted = muted;
    if (device)
        alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void audio::update()
{
    if (!device)
        return;
    // Starts at 1, so a device that does not answer ALC_CONNECTED counts as still connected.
    ALCint connected = 1;
    alcGetIntegerv(as_device(device), ALC_CONNECTED, 1, &connected);
    if (!connected)
    {
        close();
        std::printf("[OVK] sound device lost, playing silently\n");
    }
}

double audio::mixed_seconds() const
{
    // Needs the ALC_SOFT_device_clock extension. Its function is looked up on every call, and the
    // device's nanosecond clock is turned into seconds.
    if (!device || !alcIsExtensionPresent(as_device(device), "ALC_SOFT_device_clock"))
        return -1;
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
        alcGetProcAddress(as_device(device), "alcGetInteger64vSOFT"));
    if (!get)
        return -1;
    ALCint64SOFT nanoseconds = 0;
    get(as_device(device), ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return double(nanoseconds) * 1e-9;
}

}
