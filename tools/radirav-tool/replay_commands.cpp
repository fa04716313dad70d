// tools/radirav-tool/replay_commands.cpp — `replay info` and `replay verify`.
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"
#include "tools/radirav-tool/playback.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const info_usage =
    "usage: radirav-tool replay info FILE [--frames] [--json]\n"
    "  A replay's level file, result, last step, checksum verdict and frame count; with --frames\n"
    "  every frame (step and controls). Exit 0 valid, 1 checksum mismatch, 2 not a usable replay.\n";

const char* const verify_usage =
    "usage: radirav-tool replay verify FILE [--levels DIR] [--max-steps N] [--json]\n"
    "  Refuses a replay whose checksum fails; otherwise plays it back headless on\n"
    "  DIR/<level file> (default DIR: lev), its frames applied before each step as the game's\n"
    "  playback applies them, over every step the recording sampled or until the run ends, and\n"
    "  compares the outcome with the stored result. A replay that asks for more than N steps\n"
    "  (default and most 9500000, about an hour of game time) is not played. Exit 0 valid and\n"
    "  matching, 1 otherwise (also for a level the game refuses, or too many steps), 2 when the\n"
    "  replay or the level cannot be read.\n";

// Maps none, and any value the switch does not name, to "none".
const char* outcome_name(run_outcome o)
{
    switch (o)
    {
    case run_outcome::finished: return "finished";
    case run_outcome::died: return "died";
    case run_outcome::none: break;
    }
    return "none";
}

// Lists the names of the controls set in a frame, in the order below and separated by single
// spaces, for example "throttle turn"; a frame with no control set gives "-".
std::string controls_text(const bike_controls& b)
{
    std::string s;
    const struct { uint8_t on; const char* name; } controls[] = {
        { b.throttle, "throttle" }, { b.brake, "brake" }, { b.kick_ccw, "kick_ccw" },
        { b.kick_cw, "kick_cw" }, { b.turn, "turn" },
    };
    for (const auto& c : controls)
        if (c.on)
            s += s.empty() ? c.name : std::string(" ") + c.name;
    return s.empty() ? "-" : s;
}

} // namespace

int replay_info(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, {}, { "--frames" });
    if (std::optional<int> done = help_or_error(line, info_usage))
        return *done;
    if (line.positional.size() != 1)
        return usage_error(info_usage, "expected one replay file");

    replay r;
    bool valid = false;
    // Only an unusable replay stops here, with exit 2; after a checksum mismatch the command
    // carries on, so the header and frames can still be inspected, and it ends with exit 1.
    if (!load_replay(line.positional[0], r, valid))
        return exit_usage;
    const bool with_frames = line.has("--frames");
    if (line.json)
    {
        json_writer j;
        j.begin_object();
        j.key("valid").boolean(valid);
        j.key("level_file").string(r.level_file);
        j.key("result").integer(r.result);
        j.key("last_step").integer(r.last_step);
        // "frames" holds the full frame list with --frames and only the frame count without it, so
        // a JSON reader must accept both shapes.
        j.key("frames");
        if (with_frames)
        {
            j.begin_array();
            for (const control_frame& f : r.frames)
            {
                j.begin_object();
                j.key("step").integer(f.step);
                j.key("throttle").integer(f.controls.throttle);
                j.key("brake").integer(f.controls.brake);
                j.key("kick_ccw").integer(f.controls.kick_ccw);
                j.key("kick_cw").integer(f.controls.kick_cw);
                j.key("turn").integer(f.controls.turn);
                j.end_object();
            }
            j.end_array();
        }
        else
            j.integer(static_cast<int64_t>(r.frames.size()));
        j.end_object();
        print_output(j.text());
    }
    else
    {
        std::printf("checksum: %s\n", valid ? "valid" : "MISMATCH (tampered)");
        std::printf("level_file: %s\n", printable_text(r.level_file).c_str());
        std::printf("result: %d%s\n", r.result, r.result == -1 ? " (no finish)" : "");
        std::printf("last_step: %d\n", r.last_step);
        std::printf("frames: %zu\n", r.frames.size());
        if (with_frames)
            for (const control_frame& f : r.frames)
                std::printf("  %d: %s\n", f.step, controls_text(f.controls).c_str());
    }
    return valid ? exit_ok : exit_negative;
}

int replay_verify(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, { "--levels", "--max-steps" }, {});
    if (std::optional<int> done = help_or_error(line, verify_usage))
        return *done;
    if (line.positional.size() != 1)
        return usage_error(verify_usage, "expected one replay file");
    const std::string* levels = line.option("--levels");
    int32_t max_steps = 0;
    std::string problem;
    // --max-steps is checked before the replay is read, so a bad value is a usage error even when
    // the file cannot be read.
    if (!parse_max_steps(line, max_steps, problem))
        return usage_error(verify_usage, problem);

    replay r;
    bool valid = false;
    if (!load_replay(line.positional[0], r, valid))
        return exit_usage;

    headless_result run;
    // Only a replay whose checksum holds is played; for a tampered one, run stays
    // default-constructed and match below is false.
    if (valid)
    {
        const int32_t steps = recorded_steps(r);
        // The step count is checked before the level is loaded, so an oversized replay is refused
        // with exit 1 without opening any level.
        if (steps > max_steps)
        {
            std::fprintf(stderr, "radirav-tool: %s asks for %d steps, more than --max-steps %d\n",
                         printable_text(line.positional[0]).c_str(), steps, max_steps);
            return exit_negative;
        }
        level lev;
        // The level is looked up by the file name stored in the replay, inside --levels or else
        // lev.
        const std::string level_path = (levels ? *levels : std::string("lev")) + "/" + r.level_file;
        if (level_load loaded = load_level(level_path, lev); loaded != level_load::ok)
            return loaded == level_load::unreadable ? exit_usage : exit_negative;
        physics_world world;
        prepare_headless(world, lev);
        const std::vector<control_frame> frames = playback_frames(r);
        progress_line progress(steps);
        // The frames from playback_frames are applied for at most steps steps; the callback passes
        // each step number to the progress line, which shows only when stderr is a terminal.
        run = run_headless(world, frames.data(), frames.size(), steps,
                           [&](int32_t step, const bike_state&) { progress.step(step); });
        progress.finish();
    }
    const bool finished = run.outcome == run_outcome::finished;
    // A finished run matches when its time equals the stored result, and any other outcome matches
    // only a stored -1: a finish in 4512 against a stored 4512 matches, and a death against a
    // stored 4512 does not.
    const bool match = valid && (finished ? run.finish_time == r.result : r.result == -1);

    if (line.json)
    {
        json_writer j;
        j.begin_object();
        j.key("valid").boolean(valid);
        j.key("outcome").string(outcome_name(run.outcome));
        // The JSON prints the run's fields even for a refused replay, where no run took place.
        j.key("finish_time").integer(run.finish_time);
        j.key("steps").integer(run.steps);
        j.key("stored_result").integer(r.result);
        j.key("match").boolean(match);
        j.end_object();
        print_output(j.text());
    }
    else if (!valid)
        std::printf("refused: checksum mismatch (tampered)\n");
    else
    {
        std::printf("outcome: %s", outcome_name(run.outcome));
        if (finished)
            std::printf(" in %d hundredths", run.finish_time);
        std::printf(" after %d steps\n", run.steps);
        std::printf("stored result: %d\n", r.result);
        std::printf("match: %s\n", match ? "yes" : "no");
    }
    // Exit 1 covers both a tampered replay and a result that does not match.
    return match ? exit_ok : exit_negative;
}
