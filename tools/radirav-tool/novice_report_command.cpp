// tools/radirav-tool/novice_report_command.cpp — `novice-report`: how hard each level is for a
// careful beginner (tools/novice_rider.h), beside the solver's best time.
#include "level/builtin_level_table.h"
#include "tools/novice_rider.h"
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"
#include "tools/radirav-tool/playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The text printed by --help and after a usage error; the defaults it names (50 attempts, seed 1,
// 120 seconds, lev) are the values set below, so a change to one belongs in both.
const char* const usage =
    "usage: radirav-tool novice-report [--attempts N] [--seed S] [--levels DIR] [--solutions DIR]\n"
    "                                  [--replays DIR] [--max-seconds T] [--json] [LEVEL...]\n"
    "  Rides each level N times (default 50) with the novice rider, a careful beginner with human\n"
    "  reaction times, attempt k (from 1) with seed S + k - 1 (default S 1), and prints per level\n"
    "  the share of finished attempts, the median finishing time, the three commonest places of\n"
    "  death (x, to the nearest 5 units) and the solver's time: the result of DIR/<level>.rek\n"
    "  beside the levels (default DIR: ../solutions from the levels' folder). LEVEL files default\n"
    "  to int01.lev .. int05.lev in the levels' folder (default lev). An attempt still riding after\n"
    "  T seconds of game time (default 120) counts as not finished. With --replays every attempt\n"
    "  is written as DIR/<level>-<k>.rek. Exit 0, or 2 for a level that cannot be read.\n";

// Formats hundredths of a second as minutes, seconds and hundredths: 12345 gives 12345 / 6000 = 2,
// 12345 / 100 % 60 = 3 and 12345 % 100 = 45, so "02:03:45".
std::string clock_text(int32_t cs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", cs / 6000, cs / 100 % 60, cs % 100);
    return text;
}

// One level's tallies, filled while its attempts run and printed once every level is done;
// finished, died and riding always add up to attempts, since each attempt lands in exactly one of
// them.
struct level_report
{
    std::string file;
    std::string name;
    int attempts = 0, finished = 0, died = 0, riding = 0;
    int32_t median = 0;                         // 0 without a finish
    std::vector<std::pair<int, int>> deaths;    // (x to the nearest 5, count), commonest first
    int32_t solver = 0;                         // 0: no solution found beside the levels
};

} // namespace

int novice_report(int argc, char** argv)
{
    command_line line = parse_command_line(
        argc, argv, { "--attempts", "--seed", "--levels", "--solutions", "--replays", "--max-seconds" }, {});
    if (std::optional<int> done = help_or_error(line, usage))
        return *done;
    long long attempts = 50, seed = 1, max_seconds = 120;
    if (const std::string* v = line.option("--attempts"); v && !parse_integer(*v, 1, 100000, attempts))
        return usage_error(usage, "--attempts takes a whole number from 1 to 100000");
    if (const std::string* v = line.option("--seed"); v && !parse_integer(*v, 0, 4294967295LL, seed))
        return usage_error(usage, "--seed takes a whole number from 0 to 4294967295");
    if (const std::string* v = line.option("--max-seconds"); v && !parse_integer(*v, 1, 3600, max_seconds))
        return usage_error(usage, "--max-seconds takes a whole number from 1 to 3600");
    const std::string levels_dir = line.option("--levels") ? *line.option("--levels") : "lev";
    std::vector<std::string> files = line.positional;
    if (files.empty())
        for (int i = 0; i < builtin_level_count; ++i)
        {
            char name[16];
            builtin_level_file(name, i);
            files.push_back(levels_dir + "/" + name);
        }
    // Converts the game-time limit in seconds into a step count using the engine's time constants;
    // the int32_t cast drops any fraction.
    const int32_t max_steps = int32_t(double(max_seconds) * (1.0 / (seconds_per_time_unit * (step_base / 1000))));

    std::vector<level_report> reports;
    for (const std::string& path : files)
    {
        level_report rep;
        rep.file = std::filesystem::path(path).filename().string();
        level lev;
        // A level that is unreadable or refused ends the whole command with exit 2, and no report
        // is printed, not even for levels already ridden.
        if (load_level(path, lev) != level_load::ok)
            return exit_usage;
        rep.name = lev.level_name;
        std::vector<int32_t> times;
        std::map<int, int> places;
        for (long long k = 0; k < attempts; ++k)
        {
            // Attempt k (from 0) rides with seed + k, so the same --seed gives the same attempts;
            // any outcome other than finished or died is counted as still riding.
            novice_attempt a = ride_novice(lev, rep.file.c_str(), uint32_t(seed + k), max_steps);
            ++rep.attempts;
            if (a.outcome == run_outcome::finished)
                times.push_back(a.finish_time);
            else if (a.outcome == run_outcome::died)
            {
                ++rep.died;
                // Each death goes into a bucket for x rounded to the nearest multiple of 5 (lround
                // of x / 5, times 5); the map keeps the buckets ordered by x.
                ++places[int(std::lround(a.end.x / 5)) * 5];
            }
            else
                ++rep.riding;
            // Replays are written as each attempt ends; a single failed write stops the command
            // with exit 2, before any report is printed.
            if (const std::string* dir = line.option("--replays"))
            {
                std::string out = *dir + "/" + std::filesystem::path(path).stem().string() + "-"
                                  + std::to_string(k + 1) + ".rek";
                if (!write_replay(a.record, out.c_str()))
                {
                    std::fprintf(stderr, "radirav-tool: cannot write %s\n", printable_text(out).c_str());
                    return exit_usage;
                }
            }
        }
        rep.finished = int(times.size());
        if (!times.empty())
        {
            std::sort(times.begin(), times.end());
            // Takes the middle of the sorted times, or the upper of the two middle ones for an
            // even count: with times 10, 20, 30, 40 the index is 4 / 2 = 2, which gives 30.
            rep.median = times[times.size() / 2];
        }
        rep.deaths.assign(places.begin(), places.end());
        // Sorts the buckets by count, commonest first; stable_sort keeps equal counts in the map's
        // ascending x order, so on a tie the smaller x comes first; only the first three are kept.
        std::stable_sort(rep.deaths.begin(), rep.deaths.end(),
                         [](const auto& x, const auto& y) { return x.second > y.second; });
        if (rep.deaths.size() > 3)
            rep.deaths.resize(3);

        // Without --solutions, the solver's replay is looked for in ../solutions relative to the
        // level's folder: for lev/int01.lev that is lev/../solutions/int01.rek.
        std::string solutions = line.option("--solutions")
                                    ? *line.option("--solutions")
                                    : (std::filesystem::path(path).parent_path() / ".." / "solutions").string();
        replay best;
        // A solution that is missing or unreadable, or that has a result of 0 or less (such as -1
        // for no finish), leaves solver at 0, and both outputs show that as no value.
        if (read_replay(best, (solutions + "/" + std::filesystem::path(path).stem().string() + ".rek").c_str())
            && best.result > 0)
            rep.solver = best.result;
        reports.push_back(rep);
    }

    if (line.json)
    {
        json_writer j;
        j.begin_array();
        for (const level_report& r : reports)
        {
            j.begin_object();
            j.key("level_file").string(r.file);
            j.key("level_name").string(r.name);
            j.key("attempts").integer(r.attempts);
            j.key("finished").integer(r.finished);
            j.key("died").integer(r.died);
            j.key("still_riding").integer(r.riding);
            j.key("median_finish");
            // A median or solver of 0 means there is no time, so it is written as JSON null rather
            // than as a number.
            r.finished ? j.integer(r.median) : j.null();
            j.key("deaths").begin_array();
            for (const auto& d : r.deaths)
                j.begin_object().key("x").integer(d.first).key("count").integer(d.second).end_object();
            j.end_array();
            j.key("solver");
            r.solver ? j.integer(r.solver) : j.null();
            j.end_object();
        }
        j.end_array();
        print_output(j.text());
        return exit_ok;
    }
    std::string text =
        "level      name                finished      median    commonest deaths (x)            solver\n";
    for (const level_report& r : reports)
    {
        char row[256];
        std::string deaths;
        for (const auto& d : r.deaths)
            deaths += (deaths.empty() ? "" : ", ") + std::to_string(d.first) + " (" + std::to_string(d.second) + ")";
        // Timed-out attempts are added after the death places, set off by a semicolon instead of a
        // comma.
        if (r.riding)
            deaths += (deaths.empty() ? "" : "; ") + std::to_string(r.riding) + " timed out";
        // The percentage is rounded: 2 finishes out of 3 gives lround(66.67) = 67; attempts is at
        // least 1, so the division is always defined.
        std::snprintf(row, sizeof row, "%-10s %-19s %3d/%-3d %3d%%  %-8s  %-31s %s\n",
                      printable_text(r.file).c_str(), printable_text(r.name).c_str(), r.finished, r.attempts,
                      int(std::lround(100.0 * r.finished / r.attempts)),
                      r.finished ? clock_text(r.median).c_str() : "-", deaths.empty() ? "-" : deaths.c_str(),
                      r.solver ? clock_text(r.solver).c_str() : "-");
        text += row;
    }
    print_output(text);
    return exit_ok;
}
