// tools/solve_level.cpp — finds a finishing ride through each built-in level with the real
// simulation and writes it as a replay, the proof that the level can be finished.
//
// A beam search over short control segments: every kept ride is continued with each of a handful
// of control combinations for one segment, the children that died or skipped food are dropped, and
// the best are kept by their progress along the level's route (tools/levels/routes.h) plus the
// food taken, with near-identical rides merged so the beam stays varied. The first segment in which
// a ride touches the exit with all food taken ends the search; the earliest finish of that segment
// wins. Everything is deterministic: the same level gives the same replay.
//
// Usage: solve_level [--levels DIR] [--out DIR] [--width N] [LEVEL...]   (LEVEL: 1..5; default all)
#include "game/replay.h"
#include "level/builtin_level_table.h"
#include "physics/headless_run.h"
#include "tools/levels/routes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int segment_steps = 485;          // 0.08 time units of 0.000165
const int max_segments = 500;           // 40 time units, about 92 seconds of play
const double food_bonus = 4;            // route units a food is worth beyond the progress it gives
const double food_reach = 0.5;          // route units past a waiting food that still count
const double max_route_distance = 7;    // a ride farther than this from its route point is lost
const double progress_back = 4;         // how far the route position may move per segment
const double progress_ahead = 8;
const double upside_down_cost = 2;      // route units, for a bike fully upside down
const int speed_bands = 8;
const double speed_band_width = 4;      // units per time unit
const int band_share = 4;               // a band's first share: a quarter of the beam
bool verbose = false;                   // a line per segment instead of per ten

const bike_controls actions[] = {
    { 1, 0, 0, 0, 0 },
    { 1, 0, 1, 0, 0 },
    { 1, 0, 0, 1, 0 },
    { 0, 0, 0, 0, 0 },
    { 0, 1, 0, 0, 0 },
    { 0, 0, 1, 0, 0 },
    { 0, 0, 0, 1, 0 },
    { 1, 0, 0, 0, 1 },
};
const int action_count = int(sizeof actions / sizeof actions[0]);

// The route as a polyline with the distance along it at every waypoint.
struct route_line
{
    std::vector<vec2> points;
    std::vector<double> at;

    explicit route_line(const std::vector<vec2>& waypoints) : points(waypoints)
    {
        double d = 0;
        at.push_back(0);
        for (size_t i = 1; i < points.size(); ++i)
        {
            d += length({ points[i].x - points[i - 1].x, points[i].y - points[i - 1].y });
            at.push_back(d);
        }
    }

    double total() const { return at.back(); }

    // Distance along the route of the point nearest to p, looking only at the part between
    // `from` and `to` (so a route that doubles back is followed in order; where both legs are
    // equally near, the later wins). `off` receives the distance from p to that point.
    double project(vec2 p, double from, double to, double* off = nullptr) const
    {
        double best_d2 = 1e300, best_at = from < 0 ? 0 : from;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            if (at[i + 1] < from || at[i] > to)
                continue;
            vec2 a = points[i], d = { points[i + 1].x - a.x, points[i + 1].y - a.y };
            double len2 = d.x * d.x + d.y * d.y;
            double t = len2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2 : 0;
            double s = at[i] + std::clamp(t, 0.0, 1.0) * (at[i + 1] - at[i]);
            s = std::clamp(s, std::max(from, at[i]), std::min(to, at[i + 1]));
            double u = (s - at[i]) / std::max(at[i + 1] - at[i], 1e-12);
            vec2 q = { a.x + u * d.x, a.y + u * d.y };
            double d2 = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
            if (d2 < best_d2 + 1e-9)
            {
                best_d2 = d2;
                best_at = s;
            }
        }
        if (off)
            *off = std::sqrt(best_d2);
        return best_at;
    }
};

// One ride of the beam: the whole simulated state and where it stands on the route.
struct ride
{
    bike_state bike;
    double time;
    int32_t food_eaten;
    std::vector<uint8_t> active;    // objects' active flags, in the world's sorted order
    int leg;                        // the route leg it follows
    double at;                      // distance along that leg
    double progress;                // along the whole route
    double score;
    int32_t history;                // the last entry of its control history
};

struct history_entry
{
    int32_t parent;                 // -1 for the first segment
    uint8_t action;
};

struct finisher
{
    int32_t finish_time;
    int32_t steps;                  // steps run, the finishing one included
    int32_t history;
};

void restore(physics_world& world, level& lev, const ride& r)
{
    *world.bikes[0] = r.bike;
    world.time = r.time;
    world.food_eaten = r.food_eaten;
    world.event_count = 0;
    for (size_t i = 0; i < lev.objects.size(); ++i)
        lev.objects[i].active = r.active[i];
}

void capture(const physics_world& world, const level& lev, ride& r)
{
    r.bike = *world.bikes[0];
    r.time = world.time;
    r.food_eaten = world.food_eaten;
    r.active.resize(lev.objects.size());
    for (size_t i = 0; i < lev.objects.size(); ++i)
        r.active[i] = uint8_t(lev.objects[i].active);
}

bool near_same(const ride& a, const ride& b)
{
    const bike_state& p = a.bike;
    const bike_state& q = b.bike;
    return p.facing == q.facing && std::fabs(p.frame.pos.x - q.frame.pos.x) < 0.06
           && std::fabs(p.frame.pos.y - q.frame.pos.y) < 0.06
           && std::fabs(p.frame.angle - q.frame.angle) < 0.06
           && std::fabs(p.frame.velocity.x - q.frame.velocity.x) < 0.3
           && std::fabs(p.frame.velocity.y - q.frame.velocity.y) < 0.3 && a.food_eaten == b.food_eaten;
}

// The replay's frames: one at step 0 and one wherever the controls change.
replay build_replay(const std::vector<history_entry>& history, const finisher& f, const char* level_file)
{
    std::vector<uint8_t> chosen;
    for (int32_t h = f.history; h >= 0; h = history[size_t(h)].parent)
        chosen.push_back(history[size_t(h)].action);
    std::reverse(chosen.begin(), chosen.end());

    replay r;
    for (size_t s = 0; s < chosen.size(); ++s)
    {
        const bike_controls& c = actions[chosen[s]];
        if (is_empty(r) || !(last_controls(r) == c))
            append_frame(r, int32_t(s) * segment_steps, c);
    }
    std::strncpy(r.level_file, level_file, sizeof r.level_file - 1);
    r.result = f.finish_time;
    r.last_step = f.steps - 1;
    return r;
}

// Plays `r` as the game's playback does. The finish time, or 0 when the run does not finish
// within a generous bound.
int32_t play_back(physics_world& world, const replay& r)
{
    const std::vector<control_frame> frames = playback_frames(r);
    headless_result run = run_headless(world, frames.data(), frames.size(), recorded_steps(r) + 10);
    return run.outcome == run_outcome::finished ? run.finish_time : 0;
}

bool solve(int number, const std::string& levels_dir, const std::string& out_dir, int width)
{
    char file[16];
    builtin_level_file(file, number - 1);
    std::string path = levels_dir + "/" + file;
    level lev;
    level_error why = level_error::none;
    if (!read_level(lev, path.c_str(), &why))
    {
        std::fprintf(stderr, "solve_level: %s: %s\n", path.c_str(), level_error_text(why));
        return false;
    }
    const route_legs route = builtin_route(number - 1, lev);
    std::vector<route_line> legs;
    std::vector<double> leg_start;          // route distance at which each leg begins
    double route_total = 0;
    for (const std::vector<vec2>& waypoints : route)
    {
        legs.emplace_back(waypoints);
        leg_start.push_back(route_total);
        route_total += legs.back().total();
    }

    physics_world world;
    prepare_headless(world, lev);
    world.on_outcome = [](int32_t, int32_t) {};
    reset(world);

    // Which leg each food belongs to (the nearest; the first on a tie) and where along it lies,
    // in the world's sorted object order.
    std::vector<int> food_leg(lev.objects.size(), -1);
    std::vector<double> food_at(lev.objects.size(), -1);
    for (size_t i = 0; i < lev.objects.size(); ++i)
    {
        if (lev.objects[i].kind != object_food)
            continue;
        double nearest = 1e300;
        for (size_t l = 0; l < legs.size(); ++l)
        {
            double off = 0;
            double at = legs[l].project({ lev.objects[i].x, lev.objects[i].y }, 0, legs[l].total(), &off);
            if (off < nearest - 1e-9)
            {
                nearest = off;
                food_leg[i] = int(l);
                food_at[i] = at;
            }
        }
    }
    // Whether every food of legs up to `leg` is taken.
    auto legs_done = [&](const ride& r, int leg) {
        for (size_t i = 0; i < food_leg.size(); ++i)
            if (food_leg[i] >= 0 && food_leg[i] <= leg && r.active[i])
                return false;
        return true;
    };

    auto started = std::chrono::steady_clock::now();
    std::vector<history_entry> history;
    std::vector<ride> beam(1);
    capture(world, lev, beam[0]);
    beam[0].leg = 0;
    beam[0].at = 0;
    beam[0].progress = 0;
    beam[0].score = 0;
    beam[0].history = -1;

    std::vector<ride> children;
    std::vector<finisher> finished;
    for (int segment = 0; segment < max_segments && finished.empty(); ++segment)
    {
        children.clear();
        for (size_t b = 0; b < beam.size(); ++b)
        {
            for (int a = 0; a < action_count; ++a)
            {
                // Turning round is tried only where the route itself turns back; elsewhere it
                // buys nothing a human would do.
                if (actions[a].turn && legs.size() < 2)
                    continue;
                restore(world, lev, beam[b]);
                bike_state& bike = *world.bikes[0];
                apply_controls(bike, actions[a]);
                int k = 0;
                for (; k < segment_steps && !bike.dead && bike.finish_time == 0; ++k)
                {
                    step_bike(world, bike);
                    world.time = world.time + world.step;
                }
                if (bike.dead)
                    continue;
                history.push_back({ beam[b].history, uint8_t(a) });
                int32_t h = int32_t(history.size()) - 1;
                if (bike.finish_time > 0)
                {
                    finished.push_back({ bike.finish_time, segment * segment_steps + k, h });
                    continue;
                }
                ride child;
                capture(world, lev, child);
                child.history = h;
                child.leg = beam[b].leg;
                double from = beam[b].at;
                while (child.leg + 1 < int(legs.size()) && legs_done(child, child.leg))
                {
                    ++child.leg;
                    from = legs[size_t(child.leg)].project(bike.frame.pos, 0, legs[size_t(child.leg)].total());
                }
                // A leg is open only up to the first food still waiting on it: a ride cannot count
                // progress past food it left behind.
                double limit = from + progress_ahead;
                for (size_t i = 0; i < food_at.size(); ++i)
                    if (food_leg[i] == child.leg && child.active[i])
                        limit = std::min(limit, food_at[i] + food_reach);
                double off = 0;
                child.at = legs[size_t(child.leg)].project(bike.frame.pos, from - progress_back,
                                                           std::max(limit, from), &off);
                if (off > max_route_distance)
                    continue;
                child.progress = leg_start[size_t(child.leg)] + child.at;
                // Riding upside down (against the gravity of the moment) is allowed but not sought.
                vec2 g = gravity_directions[bike.gravity];
                vec2 up = { -std::sin(bike.frame.angle), std::cos(bike.frame.angle) };
                double upright = -(up.x * g.x + up.y * g.y);
                child.score = child.progress + food_bonus * child.food_eaten
                              - (upright < 0 ? upside_down_cost * -upright : 0);
                children.push_back(std::move(child));
            }
        }
        if (!finished.empty())
            break;
        if (children.empty())
        {
            std::fprintf(stderr, "solve_level: %s: every ride died in segment %d\n", file, segment);
            return false;
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const ride& x, const ride& y) { return x.score > y.score; });
        // Progress alone would fill the beam with the fastest rides, which all meet the same jump
        // too fast; each speed band gets at most a share of the beam first, the rest by score.
        beam.clear();
        std::vector<int> per_band(speed_bands, 0);
        std::vector<uint8_t> taken(children.size(), 0);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < children.size() && int(beam.size()) < width; ++i)
            {
                if (taken[i])
                    continue;
                const ride& c = children[i];
                int band = std::min(int(length(c.bike.frame.velocity) / speed_band_width), speed_bands - 1);
                if (pass == 0 && per_band[size_t(band)] >= width / band_share)
                    continue;
                bool same = false;
                for (const ride& kept : beam)
                    if (near_same(kept, c))
                    {
                        same = true;
                        break;
                    }
                taken[i] = 1;
                if (same)
                    continue;
                ++per_band[size_t(band)];
                beam.push_back(c);
            }
        if (segment % 10 == 0 || verbose)
            std::printf("%s: segment %3d  progress %6.1f of %.1f  food %d  beam %zu  at (%.1f, %.1f) "
                        "speed (%.1f, %.1f)\n",
                        file, segment, beam[0].progress, route_total, beam[0].food_eaten, beam.size(),
                        beam[0].bike.frame.pos.x, beam[0].bike.frame.pos.y,
                        beam[0].bike.frame.velocity.x, beam[0].bike.frame.velocity.y);
    }
    if (finished.empty())
    {
        std::fprintf(stderr, "solve_level: %s: no finish within %d segments\n", file, max_segments);
        return false;
    }
    std::stable_sort(finished.begin(), finished.end(), [](const finisher& x, const finisher& y) {
        return x.finish_time != y.finish_time ? x.finish_time < y.finish_time : x.steps < y.steps;
    });

    replay r = build_replay(history, finished[0], file);
    // Playback never applies a frame at the last step itself: keep the controls of the step before.
    if (!r.frames.empty() && r.frames.back().step >= r.last_step && r.frames.size() > 1)
        r.frames.pop_back();
    int32_t played = play_back(world, r);
    if (played != r.result)
    {
        std::fprintf(stderr, "solve_level: %s: playback gives %d, search found %d\n", file, played,
                     r.result);
        return false;
    }
    std::string out = out_dir + "/" + builtin_level_names[number - 1] + ".rek";
    if (!write_replay(r, out.c_str()))
    {
        std::fprintf(stderr, "solve_level: cannot write %s\n", out.c_str());
        return false;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: finished in %d hundredths (%02d:%02d:%02d), %zu frames, searched in %.1f s -> %s\n",
                file, r.result, r.result / 6000, r.result / 100 % 60, r.result % 100, r.frames.size(),
                seconds, out.c_str());
    return true;
}

}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string levels_dir = "data/lev", out_dir = "data/solutions";
    int width = 300;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc)
            levels_dir = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out_dir = argv[++i];
        else if (a == "--width" && i + 1 < argc)
            width = std::max(1, std::atoi(argv[++i]));
        else if (a == "--verbose")
            verbose = true;
        else if (a.size() == 1 && a[0] >= '1' && a[0] < '1' + builtin_level_count)
            numbers.push_back(a[0] - '0');
        else
        {
            std::fprintf(stderr, "usage: solve_level [--levels DIR] [--out DIR] [--width N] [1-5 ...]\n");
            return 2;
        }
    }
    if (numbers.empty())
        for (int n = 1; n <= builtin_level_count; ++n)
            numbers.push_back(n);
    bool ok = true;
    for (int n : numbers)
        ok = solve(n, levels_dir, out_dir, width) && ok;
    return ok ? 0 : 1;
}
