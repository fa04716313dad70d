// tools/radirav-tool/trace_command.cpp — `trace`: the bike's state after given numbers of steps.
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"
#include "tools/radirav-tool/playback.h"
#include "tools/radirav-tool/state_hash.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

const char* const usage =
    "usage: radirav-tool trace LEVEL REPLAY --at N[,N...] [--max-steps M] [--hash] [--json]\n"
    "  Resets a run on LEVEL and prints the bike's state after exactly N steps, the replay's frames\n"
    "  applied before each step (the frame for step k before the step numbered k, from 0). A run\n"
    "  that ends earlier reports its final state. Doubles are printed with 17 significant digits.\n"
    "  A replay whose checksum fails is traced all the same, with a warning. Steps beyond M\n"
    "  (default and most 9500000, about an hour of game time) are refused. --hash adds a hash of\n"
    "  every field of the bike's state (16 hex digits), the same on every machine for the same state.\n";

// One requested step count with a copy of the bike's state taken when that count was reached.
// `requested` and `steps_run` differ only when the run ended before the request, and the text
// output reports that difference.
struct snapshot
{
    int32_t requested;      // N
    int32_t steps_run;      // N, or fewer when the run ended first
    double time;            // simulation time units
    bike_state bike;
};

// Writes only position, angle, spin and velocity. Radius, mass and inertia are left out of the
// JSON, and the optional state hash covers them instead.
void body_json(json_writer& j, const char* name, const rigid_body& b)
{
    j.key(name).begin_object();
    j.key("x").number(b.pos.x);
    j.key("y").number(b.pos.y);
    j.key("angle").number(b.angle);
    j.key("spin").number(b.spin);
    j.key("vx").number(b.velocity.x);
    j.key("vy").number(b.velocity.y);
    j.end_object();
}

void point_json(json_writer& j, const char* name, vec2 p)
{
    j.key(name).begin_object().key("x").number(p.x).key("y").number(p.y).end_object();
}

void body_text(const char* name, const rigid_body& b)
{
    std::printf("  %s: pos %s %s, angle %s, spin %s, velocity %s %s\n", name, format_double(b.pos.x).c_str(),
                format_double(b.pos.y).c_str(), format_double(b.angle).c_str(), format_double(b.spin).c_str(),
                format_double(b.velocity.x).c_str(), format_double(b.velocity.y).c_str());
}

void point_text(const char* name, vec2 p)
{
    std::printf("  %s: %s %s\n", name, format_double(p.x).c_str(), format_double(p.y).c_str());
}

// Splits the list on commas and checks each item against 0..INT32_MAX. It then sorts and removes
// duplicates, so the step callback in trace can match requests in one forward pass with a single
// index; for example "30,5,30" becomes {5, 30}. An empty list gives no items and fails.
bool parse_steps(const std::string& list, std::vector<int32_t>& steps)
{
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
    {
        long long n = 0;
        if (!parse_integer(item, 0, INT32_MAX, n))
            return false;
        steps.push_back(static_cast<int32_t>(n));
    }
    if (steps.empty())
        return false;
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return true;
}

std::string hex_hash(const bike_state& b)
{
    // Sixteen hex digits plus the terminator. The %016llx format zero-pads, so every hash prints
    // at the same width.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)state_hash(b));
    return text;
}

const char* outcome_name(run_outcome o)
{
    // Any outcome other than finished or died prints as "none".
    return o == run_outcome::finished ? "finished" : o == run_outcome::died ? "died" : "none";
}

} // namespace

int trace(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, { "--at", "--max-steps" }, { "--hash" });
    if (std::optional<int> done = help_or_error(line, usage))
        return *done;
    if (line.positional.size() != 2)
        return usage_error(usage, "expected a level file and a replay file");
    const std::string* at = line.option("--at");
    std::vector<int32_t> wanted;
    if (!at)
        return usage_error(usage, "--at is required");
    const bool with_hash = line.has("--hash");
    if (!parse_steps(*at, wanted))
        return usage_error(usage, "--at takes step counts from 0 to 2147483647, separated by commas");
    int32_t max_steps = 0;
    std::string problem;
    if (!parse_max_steps(line, max_steps, problem))
        return usage_error(usage, problem);
    // `wanted` is sorted, so checking its last, largest entry covers every request.
    if (wanted.back() > max_steps)
        return usage_error(usage, "--at " + std::to_string(wanted.back()) + " is beyond --max-steps " +
                                      std::to_string(max_steps));

    replay r;
    bool valid = false;
    // A replay that cannot be loaded stops the command. One that loads but fails its checksum only
    // earns a warning below.
    if (!load_replay(line.positional[1], r, valid))
        return exit_usage;
    if (!valid)
        std::fprintf(stderr, "radirav-tool: warning: %s fails its checksum\n",
                     printable_text(line.positional[1]).c_str());
    level lev;
    // An unreadable level file is treated as a usage error, and any other load failure gets
    // exit_negative.
    if (level_load loaded = load_level(line.positional[0], lev); loaded != level_load::ok)
        return loaded == level_load::unreadable ? exit_usage : exit_negative;

    physics_world world;
    prepare_headless(world, lev);
    const std::vector<control_frame> frames = playback_frames(r);
    std::vector<snapshot> snapshots;
    size_t next = 0;
    // The state after reset, before any step, is what "after 0 steps" means.
    if (wanted[0] == 0)
    {
        (void)run_headless(world, frames.data(), frames.size(), 0);
        // Copies the bike out of the world, so later steps do not change this snapshot.
        snapshots.push_back({ 0, 0, world.time, *world.bikes[0] });
        next = 1;
    }
    headless_result run;
    if (next < wanted.size())
    {
        // Progress is measured against the largest request, which is also the most steps the run
        // below will take.
        progress_line progress(wanted.back());
        // The callback's `step` counts from 0, so after it returns step + 1 steps are done. With
        // wanted {0, 5, 30}, `next` starts at 1, step 4 records the request for 5, and step 29
        // records the request for 30.
        run = run_headless(world, frames.data(), frames.size(), wanted.back(),
                           [&](int32_t step, const bike_state& bike) {
                               progress.step(step);
                               // Once every request is recorded, the first test stops any further
                               // matching for the rest of the run.
                               if (next < wanted.size() && step + 1 == wanted[next])
                                   snapshots.push_back({ wanted[next++], step + 1, world.time, bike });
                           });
        progress.finish();
        // Requests the run never reached, because the bike finished or died first, all get its
        // final state, with `steps_run` set to the steps actually taken.
        for (; next < wanted.size(); next++)
            snapshots.push_back({ wanted[next], run.steps, world.time, *world.bikes[0] });
    }

    // The JSON carries a subset of the bike's fields. Only `state_hash`, when asked for, reflects
    // every field.
    if (line.json)
    {
        json_writer j;
        j.begin_object().key("snapshots").begin_array();
        for (const snapshot& s : snapshots)
        {
            const bike_state& b = s.bike;
            j.begin_object();
            j.key("step").integer(s.requested);
            j.key("steps_run").integer(s.steps_run);
            j.key("time").number(s.time);
            body_json(j, "frame", b.frame);
            body_json(j, "wheel1", b.wheel1);
            body_json(j, "wheel2", b.wheel2);
            point_json(j, "rider", b.rider);
            point_json(j, "rider_velocity", b.rider_velocity);
            point_json(j, "head", b.head);
            j.key("facing").integer(b.facing);
            j.key("gravity").integer(b.gravity);
            j.key("food_eaten").integer(b.food_eaten);
            j.key("dead").boolean(b.dead != 0);
            j.key("finish_time").integer(b.finish_time);
            j.key("time_cs").integer(b.time_cs);
            if (with_hash)
                j.key("state_hash").string(hex_hash(b));
            j.end_object();
        }
        j.end_array();
        j.key("outcome").string(outcome_name(run.outcome));
        j.end_object();
        print_output(j.text());
        return exit_ok;
    }
    for (const snapshot& s : snapshots)
    {
        const bike_state& b = s.bike;
        std::printf("after %d steps", s.requested);
        // Marks snapshots that fell back to the final state because the run ended early.
        if (s.steps_run != s.requested)
            std::printf(" (the run ended after %d)", s.steps_run);
        std::printf(": time %s\n", format_double(s.time).c_str());
        body_text("frame", b.frame);
        body_text("wheel1", b.wheel1);
        body_text("wheel2", b.wheel2);
        point_text("rider", b.rider);
        point_text("rider_velocity", b.rider_velocity);
        point_text("head", b.head);
        std::printf("  facing %d, gravity %d, food_eaten %d, dead %d, finish_time %d, time_cs %d\n", b.facing,
                    b.gravity, b.food_eaten, b.dead, b.finish_time, b.time_cs);
        if (with_hash)
            std::printf("  state hash %s\n", hex_hash(b).c_str());
    }
    // When only step 0 was requested, `run` is never assigned by a run, so this prints the outcome
    // of the default headless_result.
    std::printf("outcome: %s\n", outcome_name(run.outcome));
    return exit_ok;
}
