// tools/make_long_runs.cpp — the long runs of the determinism check (scripts/determinism): a drum
// level with gravity food and replays of a million steps and more that stay alive to the end.
//
// A replay is only a list of controls; what keeps the bike alive for 165 time units is a closed
// loop here. Every segment of 160 steps a script (drawn from the run's seed) proposes controls: ride
// to a target point on the drum's wall, turn round when facing away from it, brake near it, and
// now and then a rotation kick or an alovolt. The proposal is simulated ahead; when it would bring
// the bike near a fall (tilted off the wall, too high up the wall for the gravity of the moment,
// too fast, or dead), every control combination is simulated ahead and the safest one is taken.
// When none is safe, the run goes back a few seconds and leaves the script alone for a while.
// Everything is integer-seeded and deterministic on a given build; the replay is then played back
// headless and must give exactly the state the loop reached, alive.
//
// The drum: a circle of radius 10 around the origin, the bike inside on its wall. Four foods turn
// gravity right and back down on one side, left and back down on the other, so the bike rides the
// wall under sideways gravity too. The exit lies outside, out of reach.
//
// Usage: make_long_runs OUT_DIR [STEPS]   (STEPS: default 1000000)
// Writes OUT_DIR/drum.lev and OUT_DIR/long1.rek, long2.rek, long3.rek.
#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"
#include "physics/step.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const double drum_radius = 10;
const int drum_points = 160;
const int segment_steps = 160;          // 0.0264 time units
const int lookahead_steps = 480;
const int sample_every = 40;
const double pi = 3.141592653589793;

const bike_controls candidates[] = {
    { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0 }, { 1, 0, 1, 0, 0 }, { 1, 0, 0, 1, 0 },
    { 0, 0, 1, 0, 0 }, { 0, 0, 0, 1, 0 }, { 0, 1, 1, 0, 0 }, { 0, 1, 0, 1, 0 },
};

level make_drum()
{
    level lev;
    lev.level_id = 1000001;
    std::strncpy(lev.level_name, "Long run drum", sizeof lev.level_name - 1);
    std::strncpy(lev.set_name, "default", sizeof lev.set_name - 1);
    std::memcpy(lev.ground_name, "ground", 6);
    std::memcpy(lev.sky_name, "sky", 3);
    polygon drum;
    for (int i = 0; i < drum_points; ++i)
    {
        double a = 2 * pi * i / drum_points;
        drum.vertices.push_back({ drum_radius * std::cos(a), -(drum_radius * std::sin(a)) });
    }
    drum.vertex_count = uint32_t(drum.vertices.size());
    // A frame around the drum, so that the drum's inside is air in the game's even-odd fill.
    polygon frame;
    frame.vertices = { { -14, -14 }, { 14, -14 }, { 14, 14 }, { -14, 14 } };
    frame.vertex_count = 4;
    lev.polygons = { frame, drum };
    auto object = [&](object_kind kind, double degrees, double from_wall, int32_t effect) {
        level_object o;
        double a = degrees * (pi / 180);
        o.x = (drum_radius - from_wall) * std::cos(a);
        o.y = (drum_radius - from_wall) * std::sin(a);
        o.kind = kind;
        o.effect = effect;
        lev.objects.push_back(o);
    };
    // Food floats 0.85 off the wall, within reach of a wheel rolling by. Effects: 2 down, 3 left,
    // 4 right.
    object(object_food, -60, 0.85, 4);
    object(object_food, -30, 0.85, 2);
    object(object_food, -120, 0.85, 3);
    object(object_food, -150, 0.85, 2);
    level_object start;
    start.kind = object_start;
    start.x = -0.85;
    start.y = -drum_radius + 0.45;
    lev.objects.push_back(start);
    level_object exit;
    exit.kind = object_exit;
    exit.x = 12;
    exit.y = 12;
    lev.objects.push_back(exit);
    return lev;
}

// Where the bike stands: the angle of its frame's position around the drum's centre.
double position_angle(const bike_state& b) { return std::atan2(b.frame.pos.y, b.frame.pos.x); }

// The angle around the drum at which the gravity of the moment pulls.
double bottom_angle(int32_t gravity)
{
    const double bottoms[4] = { pi / 2, -pi / 2, pi, 0 };
    return bottoms[gravity];
}

double wrap(double a)
{
    while (a > pi)
        a -= 2 * pi;
    while (a <= -pi)
        a += 2 * pi;
    return a;
}

// How far the bike is from trouble; negative is too near.
double margin(const bike_state& b)
{
    if (b.dead)
        return -10;
    double r = length(b.frame.pos);
    vec2 inward = { -b.frame.pos.x / r, -b.frame.pos.y / r };
    vec2 up = { -std::sin(b.frame.angle), std::cos(b.frame.angle) };
    double upright = dot(up, inward) - 0.5;                                     // within 60°
    double low = std::cos(wrap(position_angle(b) - bottom_angle(b.gravity))) - 0.25; // within 75°
    double fast = length(b.frame.velocity) - 12;
    double m = std::min(upright, low);
    if (fast > 0)
        m -= 0.05 * fast;
    return m;
}

struct snapshot
{
    bike_state bike;
    double time;
    int32_t food_eaten;
    std::vector<int32_t> active;
};

struct simulator
{
    physics_world world;
    level lev;

    snapshot save() const
    {
        snapshot s{ *world.bikes[0], world.time, world.food_eaten, {} };
        for (const level_object& o : lev.objects)
            s.active.push_back(o.active);
        return s;
    }

    void load(const snapshot& s)
    {
        *world.bikes[0] = s.bike;
        world.time = s.time;
        world.food_eaten = s.food_eaten;
        world.event_count = 0;
        for (size_t i = 0; i < lev.objects.size(); ++i)
            lev.objects[i].active = s.active[i];
    }

    // Runs `steps` steps with the controls held; the smallest margin seen every few steps.
    double ride(const bike_controls& c, int steps)
    {
        bike_state& bike = *world.bikes[0];
        apply_controls(bike, c);
        double worst = 10;
        for (int k = 0; k < steps && !bike.dead; ++k)
        {
            step_bike(world, bike);
            world.time = world.time + world.step;
            if ((k + 1) % sample_every == 0 || bike.dead)
                worst = std::min(worst, margin(bike));
        }
        return worst;
    }

    // The controls for one segment, then the better of coasting and braking for the lookahead.
    double judge(const snapshot& from, const bike_controls& c)
    {
        double best = -100;
        for (uint8_t brake = 0; brake < 2; ++brake)
        {
            load(from);
            double m = ride(c, segment_steps);
            bike_controls after = { 0, brake, 0, 0, 0 };
            m = std::min(m, ride(after, lookahead_steps));
            best = std::max(best, m);
        }
        return best;
    }
};

// A small deterministic generator (64-bit LCG), so that a seed gives the same script everywhere.
struct script_random
{
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    double unit() { return next() / 2147483648.0; }     // [0, 1)
    int below(int n) { return int(next() % uint32_t(n)); }
};

struct run_counts
{
    int turns = 0, alovolts = 0, kicks = 0, overrides = 0, retreats = 0;
};

// What the script wants now: towards the target around the drum, in the direction the bike faces.
bike_controls proposal(const bike_state& b, double target, bool& turn_pending)
{
    bike_controls c = { 0, 0, 0, 0, 0 };
    double need = wrap(target - position_angle(b));
    uint8_t wanted_facing = need > 0 ? 1 : 0;          // facing 1 rides counter-clockwise
    double along = dot(b.frame.velocity, { -std::sin(position_angle(b)), std::cos(position_angle(b)) });
    double towards = need > 0 ? along : -along;
    if (std::fabs(need) * drum_radius < 0.6)
        c.brake = 1;
    else if (b.facing != wanted_facing)
    {
        if (std::fabs(along) < 2 && !turn_pending)
        {
            c.turn = 1;
            turn_pending = true;
        }
        else
            c.brake = 1;
    }
    else if (towards < 5)
        c.throttle = 1;
    return c;
}

bool make_run(const level& drum, uint64_t seed, int32_t steps, replay& out, run_counts& counts)
{
    simulator sim;
    sim.lev = drum;
    prepare_headless(sim.world, sim.lev);
    sim.world.on_outcome = [](int32_t, int32_t) {};
    reset(sim.world);

    script_random rnd{ seed };
    const int segments = (steps + segment_steps - 1) / segment_steps;
    std::vector<snapshot> states;               // states[s]: before segment s
    std::vector<bike_controls> chosen;
    states.push_back(sim.save());
    double target = bottom_angle(1);
    int move_left = 0, free_until = -1;
    int alovolt_at = -1, kick_at = -1;
    int failures_here = 0, last_failure = -1;
    bool turn_pending = false;

    for (int s = 0; s < segments;)
    {
        const snapshot now = states[size_t(s)];
        sim.load(now);
        const bike_state& b = *sim.world.bikes[0];
        if (move_left <= 0)
        {
            // The first moves head for the gravity food on either side; later ones anywhere low.
            double spread = 55 * pi / 180;
            target = wrap(bottom_angle(b.gravity) + (2 * rnd.unit() - 1) * spread);
            if (s < 400 && rnd.below(2) == 0)
                target = (rnd.below(2) ? -62 : -118) * pi / 180;
            move_left = 40 + rnd.below(80);
            alovolt_at = rnd.below(3) == 0 ? s + rnd.below(move_left) : -1;
            kick_at = rnd.below(3) == 0 ? s + rnd.below(move_left) : -1;
        }
        --move_left;
        bike_controls want = proposal(b, target, turn_pending);
        if (!want.turn && !b.turn)
            turn_pending = false;
        if (s == alovolt_at)
            want.kick_ccw = want.kick_cw = 1;
        else if (s == kick_at)
            (rnd.below(2) ? want.kick_ccw : want.kick_cw) = 1;

        bike_controls take = want;
        double m = s < free_until ? -1 : sim.judge(now, want);
        if (m < 0.05)
        {
            double best = -100;
            for (const bike_controls& c : candidates)
            {
                double mc = sim.judge(now, c);
                if (mc > best + 1e-9)
                {
                    best = mc;
                    take = c;
                }
            }
            if (best < -5)
            {
                // Every choice dies: go back a little, further on repeated trouble, and let the
                // safest choices ride for a while.
                failures_here = last_failure >= 0 && s <= last_failure + 40 ? failures_here + 1 : 0;
                last_failure = s;
                int back = std::min(s, 20 * (1 + failures_here));
                if (failures_here > 6 || s == 0)
                    return false;
                s -= back;
                states.resize(size_t(s) + 1);
                chosen.resize(size_t(s));
                free_until = s + 3 * back;
                ++counts.retreats;
                continue;
            }
            ++counts.overrides;
        }
        sim.load(now);
        sim.ride(take, segment_steps);
        chosen.push_back(take);
        states.push_back(sim.save());
        ++s;
    }

    // The replay: one frame at the first segment and wherever the controls change.
    out = replay{};
    for (size_t s = 0; s < chosen.size(); ++s)
    {
        const bike_controls& c = chosen[s];
        if (is_empty(out) || !(last_controls(out) == c))
        {
            append_frame(out, int32_t(s) * segment_steps, c);
            counts.turns += c.turn;
            counts.kicks += c.kick_ccw != c.kick_cw;
            counts.alovolts += c.kick_ccw && c.kick_cw;
        }
    }
    std::strncpy(out.level_file, "drum.lev", sizeof out.level_file - 1);
    out.result = -1;
    out.last_step = int32_t(chosen.size()) * segment_steps;

    // Played back as the tools play it, the run must be exactly the one made here, alive.
    physics_world check;
    level lev = drum;
    prepare_headless(check, lev);
    const std::vector<control_frame> frames = playback_frames(out);
    headless_result run = run_headless(check, frames.data(), frames.size(), out.last_step);
    const bike_state& made = states.back().bike;
    const bike_state& played = *check.bikes[0];
    if (run.outcome != run_outcome::none || run.steps != out.last_step
        || std::memcmp(&made.frame, &played.frame, sizeof made.frame) != 0)
    {
        std::fprintf(stderr, "make_long_runs: seed %llu: playback differs from the run made\n",
                     (unsigned long long)seed);
        return false;
    }
    std::printf("seed %llu: %d steps alive, %zu frames, food %d, %d turns, %d alovolts, %d kicks, "
                "%d overrides, %d retreats\n",
                (unsigned long long)seed, out.last_step, out.frames.size(), played.food_eaten,
                counts.turns, counts.alovolts, counts.kicks, counts.overrides, counts.retreats);
    return true;
}

}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: make_long_runs OUT_DIR [STEPS]\n");
        return 2;
    }
    std::string out_dir = argv[1];
    int32_t steps = argc == 3 ? int32_t(std::atol(argv[2])) : 1000000;
    if (steps < segment_steps)
    {
        std::fprintf(stderr, "make_long_runs: STEPS must be at least %d\n", segment_steps);
        return 2;
    }
    level drum = make_drum();
    if (!write_level(drum, (out_dir + "/drum.lev").c_str()))
    {
        std::fprintf(stderr, "make_long_runs: cannot write %s/drum.lev\n", out_dir.c_str());
        return 1;
    }
    // The level as the tools will read it (object y comes back negated twice, the same doubles).
    level_error why = level_error::none;
    level read;
    if (!read_level(read, (out_dir + "/drum.lev").c_str(), &why))
    {
        std::fprintf(stderr, "make_long_runs: drum.lev: %s\n", level_error_text(why));
        return 1;
    }
    for (int i = 1; i <= 3; ++i)
    {
        replay r;
        run_counts counts;
        if (!make_run(read, uint64_t(i), steps, r, counts))
        {
            std::fprintf(stderr, "make_long_runs: run %d could not be kept alive\n", i);
            return 1;
        }
        std::string path = out_dir + "/long" + std::to_string(i) + ".rek";
        if (!write_replay(r, path.c_str()))
        {
            std::fprintf(stderr, "make_long_runs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
