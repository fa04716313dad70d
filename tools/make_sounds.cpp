// tools/make_sounds.cpp — synthesises every sound the game plays into WAVE files (default
// data/res): the two engine loops and the event sounds. Deterministic: the same program writes the
// same bytes. Prints each sound's length, peak and RMS level.
// Usage: make_sounds [directory]
#include "framework/wave_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int rate = 44100;
const double pi = 3.14159265358979323846;

using signal = std::vector<double>;

signal silence(double seconds)
{
    return signal(size_t(std::lround(seconds * rate)), 0.0);
}

// A fixed-seed generator, so the noise is the same on every run.
struct noise_source
{
    uint64_t state;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return double(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// Two-pole resonant band-pass (constant peak gain), Q about centre / width.
struct band_pass
{
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    band_pass(double centre, double q)
    {
        double w = 2 * pi * centre / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x)
    {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct low_pass
{
    double k, y = 0;
    explicit low_pass(double cutoff) : k(1 - std::exp(-2 * pi * cutoff / rate)) {}
    double run(double x) { return y += k * (x - y); }
};

// Rises over `attack` seconds, then falls exponentially with time constant `decay`.
double envelope(double t, double attack, double decay)
{
    if (t < attack)
        return 0.5 - 0.5 * std::cos(pi * t / attack);
    return std::exp(-(t - attack) / decay);
}

// A struck bell-like tone: the fundamental and two soft inharmonic partials.
void add_chime(signal& s, double start, double frequency, double gain, double decay)
{
    const double partials[3][2] = { { 1.0, 1.0 }, { 2.76, 0.18 }, { 5.40, 0.05 } };
    size_t from = size_t(start * rate);
    for (size_t i = from; i < s.size(); ++i)
    {
        double t = double(i - from) / rate;
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::exp(-t * p[0] / decay * 0.8) * std::sin(2 * pi * frequency * p[0] * t);
        s[i] += gain * envelope(t, 0.004, decay) * v;
    }
}

// A fall in pitch from f0 to f1 (exponential glide) with the given envelope.
void add_glide(signal& s, double f0, double f1, double gain, double attack, double decay, double harmonics)
{
    double phase = 0;
    double length = double(s.size()) / rate;
    for (size_t i = 0; i < s.size(); ++i)
    {
        double t = double(i) / rate;
        double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2 * pi * f / rate;
        double v = std::sin(phase) + harmonics * std::sin(2 * phase) / 2 + harmonics * std::sin(3 * phase) / 3;
        s[i] += gain * envelope(t, attack, decay) * v;
    }
}

void add_noise_burst(signal& s, uint64_t seed, double centre, double q, double gain, double attack, double decay)
{
    noise_source n{ seed };
    band_pass f(centre, q);
    for (size_t i = 0; i < s.size(); ++i)
    {
        double t = double(i) / rate;
        s[i] += gain * envelope(t, attack, decay) * f.run(n.next());
    }
}

// A short fade at the very end so that no sound stops on a non-zero sample.
void fade_tail(signal& s, double seconds)
{
    size_t n = size_t(seconds * rate);
    for (size_t i = 0; i < n && i < s.size(); ++i)
        s[s.size() - 1 - i] *= double(i) / double(n);
}

void scale_to_peak(signal& s, double peak)
{
    double m = 0;
    for (double v : s)
        m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : s)
            v *= peak / m;
}

// --- The engine ----------------------------------------------------------------------------------
//
// Both loops last 0.5 s and are built only from components that repeat within it: harmonics of
// 56 Hz (28 periods) and noise filtered round the loop, so the end joins the start without a seam.
// The idle loop is soft and round; the loop under load has more and stronger harmonics and a
// rasp of noise on every firing. Played together at the same rate they stay in step, and the game
// fades from one to the other with the throttle.
const double engine_f0 = 56;
const double engine_loop_seconds = 0.5;

signal engine_loop(bool loaded)
{
    const size_t n = size_t(engine_loop_seconds * rate);
    signal s(n, 0.0);
    const int harmonics = loaded ? 28 : 10;
    const double tilt = loaded ? 0.95 : 1.6;
    for (int k = 1; k <= harmonics; ++k)
    {
        double a = 1 / std::pow(k, tilt);
        double phase = 0.7 * k * k;         // fixed, spread phases keep the peaks down
        for (size_t i = 0; i < n; ++i)
            s[i] += a * std::sin(2 * pi * engine_f0 * k * double(i) / rate + phase);
    }
    if (loaded)
    {
        // Noise on each firing, band-passed around 1.4 kHz; filtered twice round the loop so the
        // filter's state where the loop ends is its state where it begins.
        noise_source ns{ 0x5eed0001 };
        signal raw(n);
        for (double& v : raw)
            v = ns.next();
        band_pass f(1400, 1.2);
        signal rasp(n);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i)
                rasp[i] = f.run(raw[i]);
        for (size_t i = 0; i < n; ++i)
        {
            double cycle = std::fmod(engine_f0 * double(i) / rate, 1.0);
            double pulse = std::exp(-cycle * 9);
            s[i] += 0.9 * pulse * rasp[i];
        }
        // Gentle saturation: the loaded engine sounds pushed, not distorted.
        double m = 0;
        for (double v : s)
            m = std::max(m, std::fabs(v));
        for (double& v : s)
            v = std::tanh(1.6 * v / m);
    }
    scale_to_peak(s, loaded ? 0.55 : 0.45);
    return s;
}

// --- Events --------------------------------------------------------------------------------------

signal food_sound()
{
    signal s = silence(0.45);
    add_chime(s, 0.0, 1318.5, 0.6, 0.16);       // E6
    add_chime(s, 0.06, 1975.5, 0.5, 0.18);      // B6
    fade_tail(s, 0.02);
    scale_to_peak(s, 0.45);
    return s;
}

signal gravity_sound()
{
    signal s = silence(0.6);
    add_glide(s, 330, 990, 0.35, 0.05, 0.22, 0.3);
    add_chime(s, 0.0, 987.8, 0.5, 0.2);         // B5
    add_chime(s, 0.08, 1480.0, 0.4, 0.22);      // F#6
    fade_tail(s, 0.03);
    scale_to_peak(s, 0.45);
    return s;
}

signal finish_sound()
{
    signal s = silence(1.2);
    const double notes[4] = { 1046.5, 1318.5, 1568.0, 2093.0 };    // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        add_chime(s, 0.09 * i, notes[i], i == 3 ? 0.6 : 0.45, i == 3 ? 0.35 : 0.2);
    fade_tail(s, 0.05);
    scale_to_peak(s, 0.5);
    return s;
}

signal killer_sound()
{
    signal s = silence(0.7);
    add_glide(s, 420, 70, 0.5, 0.003, 0.18, 0.6);
    add_noise_burst(s, 0x5eed0002, 900, 0.7, 0.5, 0.002, 0.08);
    fade_tail(s, 0.05);
    scale_to_peak(s, 0.5);
    return s;
}

signal head_sound()
{
    signal s = silence(0.5);
    add_glide(s, 110, 45, 0.8, 0.002, 0.12, 0.2);
    add_noise_burst(s, 0x5eed0003, 500, 0.8, 0.45, 0.001, 0.04);
    add_noise_burst(s, 0x5eed0004, 2200, 1.5, 0.12, 0.001, 0.02);
    fade_tail(s, 0.05);
    scale_to_peak(s, 0.55);
    return s;
}

signal landing_sound()
{
    signal s = silence(0.22);
    add_glide(s, 85, 55, 0.9, 0.002, 0.05, 0.15);
    add_noise_burst(s, 0x5eed0005, 300, 0.9, 0.35, 0.001, 0.015);
    fade_tail(s, 0.03);
    scale_to_peak(s, 0.5);
    return s;
}

signal turn_sound()
{
    signal s = silence(0.3);
    noise_source ns{ 0x5eed0006 };
    // Air swept past as the bike swings round: noise faded from a low band to a high one and
    // back under a rounded swell (two fixed filters, so no filter is retuned mid-sound).
    band_pass lo(900, 1.5), hi(1800, 1.5);
    for (size_t i = 0; i < s.size(); ++i)
    {
        double t = double(i) / rate;
        double x = ns.next();
        double mix = 0.5 - 0.5 * std::cos(2 * pi * t / 0.3);
        double env = std::sin(pi * t / 0.3);
        s[i] = env * env * ((1 - mix) * lo.run(x) + mix * hi.run(x));
    }
    fade_tail(s, 0.01);
    scale_to_peak(s, 0.3);
    return s;
}

std::string dir;
bool ok = true;

void save(const char* name, const signal& s)
{
    ovk::wave w;
    w.rate = rate;
    w.channels = 1;
    w.samples.reserve(s.size());
    double peak = 0, energy = 0;
    for (double v : s)
    {
        long q = std::lround(v * 32767);
        q = q > 32767 ? 32767 : q < -32768 ? -32768 : q;
        w.samples.push_back(int16_t(q));
        peak = std::max(peak, std::fabs(double(q)) / 32768);
        energy += (double(q) / 32768) * (double(q) / 32768);
    }
    double rms = std::sqrt(energy / double(s.size()));
    std::vector<unsigned char> bytes = ovk::encode_wave(w);
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        written = false;
    if (!written)
    {
        std::printf("make_sounds: cannot write %s\n", path.c_str());
        ok = false;
        return;
    }
    std::printf("%-14s %5.0f ms  peak %6.1f dBFS  RMS %6.1f dBFS\n", name, 1000.0 * double(s.size()) / rate,
                20 * std::log10(peak), 20 * std::log10(rms));
}

}

int main(int argc, char** argv)
{
    dir = argc > 1 ? argv[1] : "data/res";
    save("engine_idle.wav", engine_loop(false));
    save("engine_load.wav", engine_loop(true));
    save("food.wav", food_sound());
    save("gravity.wav", gravity_sound());
    save("finish.wav", finish_sound());
    save("killer.wav", killer_sound());
    save("head.wav", head_sound());
    save("landing.wav", landing_sound());
    save("turn.wav", turn_sound());
    return ok ? 0 : 1;
}
