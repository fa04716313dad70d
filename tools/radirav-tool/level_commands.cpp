// tools/radirav-tool/level_commands.cpp — `level info` and `level check`.
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"

#include "level/level.h"
#include "level/level_limits.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Implements level info and level check on top of read_level and check_level_limits. Each file is
// read as the game reads it, and refusal merges the reader's error and the limit check into one
// reason, or null when the level is accepted. info separates unreadable files (exit 2) from
// refused levels (exit 1), and for an accepted level prints its contents and a recomputed checksum
// as text or JSON. check gives each file one line or one JSON object and sets a single exit code
// for the whole batch.
const char* const info_usage =
    "usage: radirav-tool level info FILE [--json]\n"
    "  Reads a level file as the game does. On acceptance prints its version, identifier, names,\n"
    "  polygons (passive flag and vertices, file coordinates: y down), objects (y up, as held in\n"
    "  memory), decoration count, bounds and the checksum computed from its contents; otherwise the\n"
    "  first check that refused it, or the limit the game refuses it for (too many outline crossings,\n"
    "  too large for the collision grid). Exit 0 accepted, 1 refused, 2 unreadable or bad usage.\n";

const char* const check_usage =
    "usage: radirav-tool level check FILE... [--json]\n"
    "  One line per file: ok, or the reason it is refused (by the format or by the game's limits).\n"
    "  Exit 0 when all are accepted, 1 when one is refused, 2 when one cannot be read at all.\n";

std::string field_text(const char* field, size_t size)
{
    // A name field may fill its whole size with no terminator; strnlen stops at the field's size,
    // so the copy never reads past it.
    return std::string(field, strnlen(field, size));
}

const char* kind_name(int32_t kind)
{
    switch (kind)
    {
    case object_exit: return "exit";
    case object_food: return "food";
    case object_killer: return "killer";
    case object_start: return "start";
    }
    // Kinds outside the four known values fall through to "unknown"; the text output still prints
    // the number beside the name.
    return "unknown";
}

// Why the game would refuse the level: the reader's check, then the limits; null when accepted.
const char* refusal(bool read, level_error why, const level& lev)
{
    // The reader's error comes first; the limits are checked only on a level that was read
    // successfully.
    if (!read)
        return level_error_text(why);
    const level_limit limit = check_level_limits(lev);
    // level_limit::none maps to null, which both callers treat as accepted.
    return limit == level_limit::none ? nullptr : level_limit_text(limit);
}

// The checksum as the reader computed it: over objects with y as stored in the file.
double file_checksum(level& lev)
{
    // Objects are held y up in memory. Negating gives the y stored in the file for the sum, and
    // the second loop restores it, so an object at y 2.5 is summed at -2.5 and is 2.5 again
    // afterwards.
    for (level_object& o : lev.objects)
        o.y = -o.y;
    double sum = level_checksum(lev, lev.version == 14);
    for (level_object& o : lev.objects)
        o.y = -o.y;
    return sum;
}

void print_level_json(const level& lev, double checksum)
{
    json_writer j;
    j.begin_object();
    j.key("accepted").boolean(true);
    // Accepted output carries the same "accepted" and "reason" keys as refused output, with the
    // reason set to the text for no error.
    j.key("reason").string(level_error_text(level_error::none));
    j.key("version").integer(lev.version);
    j.key("level_id").integer(lev.level_id);
    j.key("level_name").string(field_text(lev.level_name, sizeof lev.level_name));
    j.key("ground_name").string(field_text(lev.ground_name, sizeof lev.ground_name));
    j.key("sky_name").string(field_text(lev.sky_name, sizeof lev.sky_name));
    j.key("polygons").begin_array();
    for (const polygon& poly : lev.polygons)
    {
        j.begin_object();
        j.key("passive").boolean(poly.passive != 0);
        j.key("vertices").begin_array();
        for (const vec2& v : poly.vertices)
            j.begin_array().number(v.x).number(v.y).end_array();
        j.end_array();
        j.end_object();
    }
    j.end_array();
    j.key("objects").begin_array();
    for (const level_object& o : lev.objects)
    {
        j.begin_object();
        j.key("x").number(o.x);
        j.key("y").number(o.y);
        j.key("kind").integer(o.kind);
        j.key("effect").integer(o.effect);
        j.key("extra").integer(o.extra);
        j.end_object();
    }
    j.end_array();
    j.key("decorations").integer(static_cast<int64_t>(lev.decorations.size()));
    j.key("bounds_min").begin_array().number(lev.bounds_min.x).number(lev.bounds_min.y).end_array();
    j.key("bounds_max").begin_array().number(lev.bounds_max.x).number(lev.bounds_max.y).end_array();
    // A checksum that is NaN or infinite is written as null by number().
    j.key("checksum").number(checksum);
    j.end_object();
    print_output(j.text());
}

void print_level_text(const std::string& path, const level& lev, double checksum)
{
    // Names and the path come from outside the program, so printable_text escapes their bytes
    // before they reach the terminal.
    std::printf("%s: accepted\n", printable_text(path).c_str());
    std::printf("version: %d\n", lev.version);
    std::printf("level_id: %d\n", lev.level_id);
    std::printf("level_name: %s\n", printable_text(field_text(lev.level_name, sizeof lev.level_name)).c_str());
    std::printf("ground: %s, sky: %s\n", printable_text(field_text(lev.ground_name, sizeof lev.ground_name)).c_str(),
                printable_text(field_text(lev.sky_name, sizeof lev.sky_name)).c_str());
    std::printf("polygons: %zu\n", lev.polygons.size());
    for (size_t i = 0; i < lev.polygons.size(); i++)
    {
        const polygon& poly = lev.polygons[i];
        std::printf("  %zu: %zu vertices%s\n", i, poly.vertices.size(), poly.passive ? ", passive" : "");
        for (const vec2& v : poly.vertices)
            std::printf("    %s %s\n", format_double(v.x).c_str(), format_double(v.y).c_str());
    }
    std::printf("objects: %zu\n", lev.objects.size());
    for (size_t i = 0; i < lev.objects.size(); i++)
    {
        const level_object& o = lev.objects[i];
        std::printf("  %zu: %s (%d) at %s %s, effect %d, extra %d\n", i, kind_name(o.kind), o.kind,
                    format_double(o.x).c_str(), format_double(o.y).c_str(), o.effect, o.extra);
    }
    std::printf("decorations: %zu\n", lev.decorations.size());
    std::printf("bounds: %s %s .. %s %s\n", format_double(lev.bounds_min.x).c_str(),
                format_double(lev.bounds_min.y).c_str(), format_double(lev.bounds_max.x).c_str(),
                format_double(lev.bounds_max.y).c_str());
    std::printf("checksum: %s\n", format_double(checksum).c_str());
}

} // namespace

int level_info(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, {}, {});
    if (std::optional<int> done = help_or_error(line, info_usage))
        return *done;
    if (line.positional.size() != 1)
        return usage_error(info_usage, "expected one level file");

    const std::string& path = line.positional[0];
    level lev;
    level_error why = level_error::none;
    const bool read = read_level(lev, path.c_str(), &why);
    // Files that cannot be read at all exit 2 here. Any other reader error falls through to
    // refusal and counts as a refusal (exit 1).
    if (why == level_error::cannot_open)
    {
        std::fprintf(stderr, "radirav-tool: cannot open %s\n", printable_text(path).c_str());
        return exit_usage;
    }
    if (why == level_error::not_regular || why == level_error::too_large)
    {
        std::fprintf(stderr, "radirav-tool: %s: %s\n", printable_text(path).c_str(), level_error_text(why));
        return exit_usage;
    }
    if (const char* reason = refusal(read, why, lev))
    {
        if (line.json)
        {
            json_writer j;
            j.begin_object().key("accepted").boolean(false).key("reason").string(reason).end_object();
            print_output(j.text());
        }
        else
            std::printf("%s: refused: %s\n", printable_text(path).c_str(), reason);
        return exit_negative;
    }
    // The checksum is computed only for accepted levels, after the limit check.
    const double checksum = file_checksum(lev);
    if (line.json)
        print_level_json(lev, checksum);
    else
        print_level_text(path, lev, checksum);
    return exit_ok;
}

int level_check(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, {}, {});
    if (std::optional<int> done = help_or_error(line, check_usage))
        return *done;
    if (line.positional.empty())
        return usage_error(check_usage, "expected at least one level file");

    // Both flags build up across files, and every file is processed even after a failure, so each
    // gets its line.
    bool refused = false, unreadable = false;
    json_writer j;
    j.begin_object().key("files").begin_array();
    for (const std::string& path : line.positional)
    {
        level lev;
        level_error why = level_error::none;
        const bool read = read_level(lev, path.c_str(), &why);
        const char* reason = refusal(read, why, lev);
        refused = refused || reason;
        // An unreadable file also gets a reason from the reader, so it also sets refused; the exit
        // code below ranks it higher.
        unreadable = unreadable || why == level_error::cannot_open || why == level_error::not_regular ||
                     why == level_error::too_large;
        if (line.json)
        {
            j.begin_object();
            j.key("file").string(path);
            j.key("accepted").boolean(!reason);
            j.key("reason").string(reason ? reason : level_error_text(level_error::none));
            j.end_object();
        }
        else
            std::printf("%s: %s\n", printable_text(path).c_str(), reason ? reason : "ok");
    }
    j.end_array().end_object();
    if (line.json)
        print_output(j.text());
    // Files that are ok, refused and unreadable give 2; ok and refused alone give 1; only accepted
    // files give 0.
    return unreadable ? exit_usage : refused ? exit_negative : exit_ok;
}
