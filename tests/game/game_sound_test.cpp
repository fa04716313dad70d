// Game sound: the mapping from engine values and events to sounds, and the game heard for real —
// OpenAL Soft's file writer records what a device would play while a scripted ride runs on the
// game screen: the engine rises with the throttle, the food is heard within the latency budget,
// M silences it, and a device that fails or vanishes leaves the game running silently.
#include "game/game_sound.h"

#include "framework/wave_file.h"
#include "game/screen_zirn.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// --- The recording device --------------------------------------------------------------------------
//
// OpenAL reads its configuration once, at its first call: every test of this program records
// through the file writer into recording_dir()/recording.wav, as 16-bit mono at 44.1 kHz, in
// updates of 512 frames (the game's period), undithered so that silence is exactly zero.
const int recording_rate = 44100;

const std::string& sound_test_dir()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/radirav-sound-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}
std::string recording_dir() { return sound_test_dir() + "/rec"; }
std::string recording_path() { return recording_dir() + "/recording.wav"; }

const bool recording_configured = [] {
    const std::string conf = sound_test_dir() + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                           "frequency = 44100\nperiod_size = 512\nperiods = 2\ndither = false\n"
                           "[wave]\nfile = " << recording_path() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}();

struct recording_cleanup
{
    ~recording_cleanup() { std::filesystem::remove_all(sound_test_dir()); }
} cleanup_at_exit;

std::vector<int16_t> read_recording()
{
    std::vector<unsigned char> bytes = file_bytes(recording_path());
    ovk::wave w;
    EXPECT_TRUE(ovk::decode_wave(bytes.data(), bytes.size(), w)) << "the recording is a WAVE file";
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, recording_rate);
    return w.samples;
}

using clock_type = std::chrono::steady_clock;

// Frames as the main loop runs them, in real time (the recording runs on the wall clock), about
// 100 a second, for `seconds`; `each` runs before every frame.
void run_frames(test_game& g, double seconds, const std::function<void()>& each = {})
{
    auto start = clock_type::now(), previous = start;
    while (std::chrono::duration<double>(clock_type::now() - start).count() < seconds)
    {
        if (each)
            each();
        auto now = clock_type::now();
        g.ctx->frame_time = std::chrono::duration<double>(now - previous).count();
        previous = now;
        g.current()->update();
        g.ctx->on_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The strongest period between 35 and 300 Hz by normalised autocorrelation over the `length`
// samples ending at `end`, as a frequency (0 when nothing there is periodic). The first lag within 5% of the best is taken, so that
// twice the period never wins over the period itself.
double fundamental(const std::vector<int16_t>& recording, size_t end, size_t length)
{
    const size_t begin = end - length;
    // Two one-pole low-passes at 300 Hz first: the engine's lowest harmonics stay, the chimes
    // (1 kHz and up) that may ring at the same time fade.
    std::vector<double> s(recording.begin(), recording.end());
    const double k = 1 - std::exp(-2 * 3.14159265358979 * 300 / recording_rate);
    for (int pass = 0; pass < 2; ++pass)
    {
        double y = 0;
        for (size_t i = begin - 2048; i < end; ++i)
            s[i] = y += k * (s[i] - y);
    }
    const int min_lag = recording_rate / 300, max_lag = recording_rate / 35;
    std::vector<double> r(size_t(max_lag) + 1, 0.0);
    double best = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = begin + size_t(lag); i < end; ++i)
        {
            double x = s[i], y = s[i - size_t(lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        r[size_t(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        best = std::max(best, r[size_t(lag)]);
    }
    if (best < 0.5)
        return 0;
    for (int lag = min_lag + 1; lag < max_lag; ++lag)
        if (r[size_t(lag)] >= 0.95 * best && r[size_t(lag)] >= r[size_t(lag) - 1]
            && r[size_t(lag)] >= r[size_t(lag) + 1])
            return double(recording_rate) / lag;
    return 0;
}

double rms(const std::vector<int16_t>& s, size_t begin, size_t end)
{
    double e = 0;
    for (size_t i = begin; i < end; ++i)
        e += double(s[i]) * s[i];
    return end > begin ? std::sqrt(e / double(end - begin)) : 0;
}

// Where `pattern` best matches the recording, by normalised cross-correlation, among the
// offsets from `from` to `to`.
size_t best_match(const std::vector<int16_t>& s, const std::vector<int16_t>& pattern, size_t from, size_t to)
{
    size_t best_at = from;
    double best = -2;
    double pp = 0;
    for (int16_t p : pattern)
        pp += double(p) * p;
    for (size_t at = from; at < to && at + pattern.size() <= s.size(); ++at)
    {
        double sp = 0, ss = 0;
        for (size_t i = 0; i < pattern.size(); ++i)
        {
            sp += double(s[at + i]) * pattern[i];
            ss += double(s[at + i]) * s[at + i];
        }
        double c = ss > 0 ? sp / std::sqrt(ss * pp) : 0;
        if (c > best)
        {
            best = c;
            best_at = at;
        }
    }
    return best_at;
}

// Passes everything on to the game's sound and notes where the device's mix stood when food was
// taken: a sound started then can be heard from that point of the output on.
struct listening_spy final : sound_listener
{
    sound_listener* inner = nullptr;
    ovk::audio* device = nullptr;
    double food_mixed_at = -1;          // device clock, seconds
    double food_lag = -1;               // seconds from the step's own time to when it ran
    const physics_world* world = nullptr;
    const ovk::context* context = nullptr;
    void engine(const bike_state& b, double t) override { inner->engine(b, t); }
    void event(double t, int8_t kind, float value, int16_t object) override
    {
        inner->event(t, kind, value, object);
        if (kind == event_food && food_mixed_at < 0)
        {
            food_mixed_at = device->mixed_seconds();
            food_lag = context->now() - (world->start_clock + t * seconds_per_time_unit);
        }
    }
};

}

// --- The mapping -----------------------------------------------------------------------------------

TEST(GameSound, EngineRateAndGainsFollowPitchAndThrottle)
{
    struct engine_case
    {
        double pitch;
        bool on;
        float rate, idle, load;
        const char* what;
    };
    const engine_case cases[] = {
        { 1.0, false, 1.0f, 0.30f, 0.0f, "standing still, idling" },
        { 1.0, true, 1.0f, 0.08f, 0.34f, "throttle: the loaded loop takes over, louder" },
        { 1.5, true, 1.75f, 0.08f, 0.40f, "revs raise the rate and a little gain" },
        { 2.0, false, 2.5f, 0.40f, 0.04f, "full revs rolling off the throttle" },
        { 2.0, true, 2.5f, 0.08f, 0.46f, "full revs on the throttle" },
        { -1.0, true, 1.0f, 0.0f, 0.0f, "dead rider: silence (rate clamped)" },
        { 7.0, false, 2.5f, 0.40f, 0.04f, "out of range: clamped" },
    };
    for (const engine_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(engine_rate(c.pitch), c.rate);
        engine_mix m = engine_gains(c.pitch, c.on);
        EXPECT_NEAR(m.idle_gain, c.idle, 1e-6);
        EXPECT_NEAR(m.load_gain, c.load, 1e-6);
    }
    // Under throttle the engine is louder than idling at every pitch.
    for (double p = 1; p <= 2; p += 0.125)
    {
        engine_mix idle = engine_gains(p, false), load = engine_gains(p, true);
        EXPECT_GT(idle.idle_gain + idle.load_gain, 0) << p;
        EXPECT_GT(load.idle_gain + load.load_gain, idle.idle_gain + idle.load_gain) << p;
    }
}

TEST(GameSound, EventsSoundAsTheirKinds)
{
    struct event_case
    {
        int kind;
        float value;
        int object_kind, effect;
        bool finished;
        sound_id id;
        float gain;
        const char* what;
    };
    const event_case cases[] = {
        { event_touch, 0, object_food, 0, false, sound_food, 1, "plain food" },
        { event_touch, 0, object_food, 1, false, sound_gravity, 1, "food turning gravity up" },
        { event_touch, 0, object_food, 4, false, sound_gravity, 1, "food turning gravity right" },
        { event_touch, 0, object_food, 5, false, sound_food, 1, "effect 5 turns nothing" },
        { event_touch, 0, object_killer, 0, false, sound_killer, 1, "killer" },
        { event_touch, 0, object_exit, 0, true, sound_finish, 1, "exit with all food" },
        { event_touch, 0, object_exit, 0, false, sound_none, 0, "exit before all food" },
        { event_touch, 0, object_start, 0, false, sound_none, 0, "start object" },
        { event_touch, 0, -1, 0, false, sound_none, 0, "index outside the objects" },
        { event_impact, 0.2f, -1, 0, false, sound_none, 0, "light touch of the ground" },
        { event_impact, 0.3f, -1, 0, false, sound_none, 0, "threshold itself is silent" },
        { event_impact, 0.99f, -1, 0, false, sound_landing, 1, "hardest landing" },
        { event_food, 0.99f, -1, 0, false, sound_none, 0, "food counted: the touch sounded" },
        { event_turn, 0.99f, -1, 0, false, sound_turn, 0.8f, "turn-around" },
        { event_kick_cw, 0.99f, -1, 0, false, sound_none, 0, "rotation kick" },
        { event_kick_ccw, 0.99f, -1, 0, false, sound_none, 0, "rotation kick" },
        { 42, 0.5f, -1, 0, false, sound_none, 0, "unknown kind" },
    };
    for (const event_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        event_sound s = sound_for_event(c.kind, c.value, c.object_kind, c.effect, c.finished);
        EXPECT_EQ(s.id, c.id);
        EXPECT_FLOAT_EQ(s.gain, c.gain);
    }
    // A harder landing is louder.
    float previous = 0;
    for (float v = 0.35f; v <= 0.99f; v += 0.08f)
    {
        EXPECT_GT(landing_gain(v), previous) << v;
        previous = landing_gain(v);
    }
}

// --- Heard through the file writer -------------------------------------------------------------------

TEST(GameSound, ARideIsHeard)
{
    ASSERT_TRUE(recording_configured);
    std::filesystem::create_directories(recording_dir());
    test_game g(false);
    // Food a little way ahead on the flat floor; the bike drives towards −x.
    write_fixture_level(g.dir.path, 0, fixture_level(0, { make_object(object_food, { -1.6, 0.8 }) }));
    g.start();
    ASSERT_TRUE(g.ctx->sound.device.is_open()) << "the file writer opens as a device";
    ASSERT_FALSE(g.ctx->sound.muted());

    start_played_run(g, 0);
    listening_spy spy;
    spy.inner = &g.ctx->sound;
    spy.device = &g.ctx->sound.device;
    spy.world = &g.zirn().world;
    spy.context = g.ctx.get();
    g.zirn().bike->sound.listener = &spy;

    run_frames(g, 0.8);
    const double throttle_at = g.ctx->sound.device.mixed_seconds();
    g.ctx->input->keys[key_up] = 1;
    // Until the wheel has spun up, short of the wheelie turning into a backflip.
    for (int i = 0; i < 30 && g.zirn().bike->engine_pitch < 1.7; ++i)
        run_frames(g, 0.05);
    const double release_at = g.ctx->sound.device.mixed_seconds();
    g.ctx->input->keys[key_up] = 0;
    EXPECT_EQ(g.zirn().bike->food_eaten, 1) << "the ride reaches the food";
    EXPECT_GE(g.zirn().bike->engine_pitch, 1.7) << "the driven wheel spun up";

    ASSERT_TRUE(g.ctx->on_key_first(key_mute, true, false));
    g.ctx->on_key_first(key_mute, false, false);
    const double muted_at = g.ctx->sound.device.mixed_seconds();
    run_frames(g, 0.5);
    const double end_at = g.ctx->sound.device.mixed_seconds();
    g.ctx->sound.close();

    std::vector<int16_t> s = read_recording();
    ASSERT_GE(double(s.size()), end_at * recording_rate - 2048);
    auto at = [&](double seconds) { return size_t(seconds * recording_rate); };

    // The engine's fundamental: idling at the loops' own 56 Hz, far higher after the throttle.
    const size_t window = 2048;
    double idle_f = fundamental(s, at(throttle_at) - 512, window);
    double revved_f = fundamental(s, at(release_at), window);
    EXPECT_NEAR(idle_f, 56, 4) << "idle";
    EXPECT_GT(revved_f, idle_f * 1.5) << "idle " << idle_f << " Hz, revved " << revved_f << " Hz";
    EXPECT_GT(rms(s, at(release_at) - window, at(release_at)), rms(s, at(throttle_at) - window, at(throttle_at)))
        << "louder under throttle";

    // The food chime starts within 50 ms of the step that took the food.
    ASSERT_GE(spy.food_mixed_at, 0);
    std::vector<unsigned char> food_bytes = file_bytes(std::string(source_dir()) + "/data/res/food.wav");
    ovk::wave food;
    ASSERT_TRUE(ovk::decode_wave(food_bytes.data(), food_bytes.size(), food));
    std::vector<int16_t> head(food.samples.begin(), food.samples.begin() + 2048);
    size_t onset = best_match(s, head, at(spy.food_mixed_at) - at(0.1), at(spy.food_mixed_at) + at(0.2));
    double latency = double(onset) / recording_rate - spy.food_mixed_at;
    std::printf("engine %.1f Hz idle, %.1f Hz revved; food step ran %.1f ms after its time, at "
                "%.3f s of output; chime from %.3f s: %.1f ms later\n", idle_f, revved_f,
                spy.food_lag * 1000, spy.food_mixed_at, double(onset) / recording_rate, latency * 1000);
    EXPECT_GE(latency, -0.002);
    EXPECT_LT(latency, 0.050);

    // Heard before the mute, silent from the next mixing update after it.
    EXPECT_GT(rms(s, at(muted_at) - window, at(muted_at)), 300);
    int loudest = 0;
    for (size_t i = at(muted_at + 0.03); i < s.size(); ++i)
        loudest = std::max(loudest, std::abs(int(s[i])));
    EXPECT_EQ(loudest, 0);

    // The mute is kept beside state.dat, and a new start of the game begins muted.
    EXPECT_TRUE(read_settings().mute);
    g.ctx.reset();
    g.start();
    EXPECT_TRUE(g.ctx->sound.muted());
}

TEST(GameSound, MTypesOnTheNameEntryAndMutesEverywhereElse)
{
    std::filesystem::create_directories(recording_dir());
    test_game g;
    screen_menu& m = g.menu();
    EXPECT_TRUE(g.ctx->on_key_first(key_mute, true, false)) << "title page";
    EXPECT_TRUE(g.ctx->sound.muted());
    EXPECT_TRUE(g.ctx->on_key_first(key_mute, true, true)) << "an auto-repeat is taken, not toggled";
    EXPECT_TRUE(g.ctx->sound.muted());
    EXPECT_TRUE(g.ctx->on_key_first(key_mute, false, false));
    EXPECT_TRUE(read_settings().mute);

    m.page = page_settings;
    m.waiting_for_key = true;
    EXPECT_TRUE(g.ctx->on_key_first(key_mute, true, false)) << "never bound to a control";
    EXPECT_FALSE(g.ctx->sound.muted());
    EXPECT_FALSE(read_settings().mute);

    m.page = page_replay_name;
    EXPECT_FALSE(g.ctx->on_key_first(key_mute, true, false)) << "the menu gets it";
    g.type("mm");
    EXPECT_STREQ(m.replay_name, "mm");
    EXPECT_FALSE(g.ctx->sound.muted());
    EXPECT_FALSE(g.ctx->on_key_first(65, true, false)) << "other keys pass";
}

TEST(GameSound, NoDeviceMeansSilence)
{
    // The file writer cannot create its file: OpenAL finds no device.
    std::filesystem::remove_all(recording_dir());
    test_game g;
    EXPECT_FALSE(g.ctx->sound.device.is_open());
    EXPECT_EQ(g.ctx->sound.device.mixed_seconds(), -1);
    start_played_run(g, 0);
    g.ctx->input->keys[key_up] = 1;
    run_frames(g, 0.2);
    g.ctx->toggle_mute();
    EXPECT_TRUE(g.ctx->sound.muted()) << "the mute is a setting even without a device";
    EXPECT_EQ(g.current(), &g.zirn());
}

TEST(GameSound, ADeviceLostWhilePlayingLeavesTheGameSilent)
{
    // The file writer's output is a full disk: its first write fails and the device disconnects.
    std::filesystem::create_directories(recording_dir());
    std::filesystem::remove(recording_path());
    std::filesystem::create_symlink("/dev/full", recording_path());
    test_game g;
    ASSERT_TRUE(g.ctx->sound.device.is_open());
    start_played_run(g, 0);
    g.ctx->input->keys[key_up] = 1;
    auto give_up = clock_type::now() + std::chrono::seconds(10);
    while (g.ctx->sound.device.is_open() && clock_type::now() < give_up)
        run_frames(g, 0.05);
    EXPECT_FALSE(g.ctx->sound.device.is_open()) << "the lost device is closed";
    run_frames(g, 0.1);
    EXPECT_EQ(g.current(), &g.zirn()) << "the run goes on";
    std::filesystem::remove(recording_path());
}
