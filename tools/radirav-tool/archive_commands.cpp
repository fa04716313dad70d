// tools/radirav-tool/archive_commands.cpp — `archive pack`, `archive list`, `archive extract`.
#include "tools/radirav-tool/command_line.h"
#include "tools/radirav-tool/json.h"

#include "framework/archive.h"
#include "game/save_file.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Implements the three archive subcommands on the shared argument parsing and the archive library.
// Each subcommand parses its words with parse_command_line, lets help_or_error answer --help and
// parse errors, checks how many positionals it got, and only then touches files. list and extract
// open the archive through with_archive, which turns a file that cannot be opened into exit_usage
// before their body runs. pack builds the whole archive in memory before writing it. Both pack and
// extract write through write_file_atomically, so a failed run leaves the destination as it was,
// and each prints one line of text or, with --json, one JSON object.
const char* const pack_usage =
    "usage: radirav-tool archive pack OUT FILE... [--skip N] [--scramble] [--json]\n"
    "  Packs the files, in order, into a new archive OUT. Each entry is named after its path\n"
    "  without the first N characters (--skip, default 0); --scramble scrambles the table. OUT is\n"
    "  replaced only once the whole archive is written, and may not be one of the inputs.\n";

const char* const list_usage =
    "usage: radirav-tool archive list FILE [--json]\n"
    "  The entries of an archive in table order: name and size in bytes.\n";

const char* const extract_usage =
    "usage: radirav-tool archive extract FILE NAME [-o OUT] [--json]\n"
    "  Writes the entry named exactly NAME to OUT (default: the part of NAME after its last '/',\n"
    "  in the current directory). Exit 1 when the archive has no such entry.\n";

// The same file under any name (a link, "./x" for "x"): same device and inode.
bool same_file(const struct stat& a, const std::string& path)
{
    // Compares device and inode rather than text, so "x", "./x" and a link to x all match; a path
    // that cannot be stat'ed never matches.
    struct stat b;
    return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Body runs only when open_archive succeeds, and its return value becomes the subcommand's exit
// code.
template <typename Body>
int with_archive(const std::string& path, Body body)
{
    ovk::archive_reader reader;
    if (!ovk::open_archive(reader, path.c_str()))
    {
        std::fprintf(stderr, "radirav-tool: %s: cannot open as an archive\n", printable_text(path).c_str());
        // An archive that will not open counts as unreadable input (2), not as the negative answer
        // (1).
        return exit_usage;
    }
    return body(reader);
}

} // namespace

int archive_pack(int argc, char** argv)
{
    // --skip takes the next word as its value and --scramble is a bare switch; the parser handles
    // --json and --help for every subcommand.
    command_line line = parse_command_line(argc, argv, { "--skip" }, { "--scramble" });
    if (std::optional<int> done = help_or_error(line, pack_usage))
        return *done;
    // positional[0] is OUT and the rest are inputs, so "pack out.arc" with no input files is
    // refused.
    if (line.positional.size() < 2)
        return usage_error(pack_usage, "expected an archive name and at least one file");
    long long skip = 0;
    // The range 0..INT_MAX keeps the int cast at the encode call exact; "--skip -1" reaches here
    // as the value "-1" and fails the range check.
    if (const std::string* s = line.option("--skip"); s && !parse_integer(*s, 0, INT_MAX, skip))
        return usage_error(pack_usage, "--skip takes a count of characters");

    const std::string& out = line.positional[0];
    const std::vector<std::string> inputs(line.positional.begin() + 1, line.positional.end());
    // Only an OUT that already exists can be an input. The check runs before encoding, because the
    // later write would replace an input with an archive of itself.
    struct stat existing;
    if (stat(out.c_str(), &existing) == 0)
        for (const std::string& input : inputs)
            if (same_file(existing, input))
            {
                std::fprintf(stderr, "radirav-tool: %s is also an input (%s): it would be replaced by "
                                     "an archive of itself\n", printable_text(out).c_str(),
                             printable_text(input).c_str());
                return exit_usage;
            }
    std::vector<unsigned char> archive;
    // On failure nothing has been written yet, so an existing OUT is untouched.
    if (!ovk::encode_archive(inputs, static_cast<int>(skip), line.has("--scramble"), archive))
    {
        std::fprintf(stderr, "radirav-tool: cannot pack %s (an input unreadable, a name of 128 bytes or "
                             "more, or too large for 32-bit offsets)\n", printable_text(out).c_str());
        return exit_usage;
    }
    // Through a temporary file and a rename: a failure leaves the previous OUT as it was.
    if (!write_file_atomically(out.c_str(), archive.data(), archive.size()))
    {
        std::fprintf(stderr, "radirav-tool: cannot write %s\n", printable_text(out).c_str());
        return exit_usage;
    }
    if (line.json)
    {
        json_writer j;
        // With --json this prints, for example,
        // {"archive":"out.arc","entries":3,"scrambled":false}.
        j.begin_object().key("archive").string(out).key("entries").integer(static_cast<int64_t>(inputs.size()));
        j.key("scrambled").boolean(line.has("--scramble")).end_object();
        print_output(j.text());
    }
    else
        std::printf("%s: %zu entries\n", printable_text(out).c_str(), inputs.size());
    return exit_ok;
}

int archive_list(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, {}, {});
    if (std::optional<int> done = help_or_error(line, list_usage))
        return *done;
    if (line.positional.size() != 1)
        return usage_error(list_usage, "expected one archive");
    return with_archive(line.positional[0], [&](ovk::archive_reader& reader) {
        json_writer j;
        // The writer is filled even in text mode, but it is printed only with --json.
        j.begin_object().key("entries").begin_array();
        for (int32_t i = 0; i < reader.count; i++)
        {
            const ovk::archive_entry& e = reader.entries[i];
            // Widened to 64 bits before subtracting. An entry with start 100 and end 164 lists 64
            // bytes.
            const int64_t size = int64_t(e.end) - e.start;
            if (line.json)
                j.begin_object().key("name").string(e.name).key("size").integer(size).end_object();
            else
                std::printf("%10lld  %s\n", static_cast<long long>(size), printable_text(e.name).c_str());
        }
        j.end_array().end_object();
        if (line.json)
            print_output(j.text());
        return exit_ok;
    });
}

int archive_extract(int argc, char** argv)
{
    command_line line = parse_command_line(argc, argv, { "-o" }, {});
    if (std::optional<int> done = help_or_error(line, extract_usage))
        return *done;
    if (line.positional.size() != 2)
        return usage_error(extract_usage, "expected an archive and an entry name");
    // NAME must match an entry exactly; it is not a pattern.
    const std::string& name = line.positional[1];
    std::string out;
    if (const std::string* o = line.option("-o"))
        out = *o;
    else
        out = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (out.empty())
        return usage_error(extract_usage, "the entry name gives no file name: use -o");

    return with_archive(line.positional[0], [&](ovk::archive_reader& reader) {
        // Null when no entry has this name. Otherwise the fread below takes the entry's bytes
        // straight from the returned stream.
        FILE* in = ovk::seek_entry(reader, name.c_str());
        if (!in)
        {
            std::fprintf(stderr, "radirav-tool: %s: no entry named %s\n", printable_text(line.positional[0]).c_str(),
                         printable_text(name).c_str());
            // A missing entry is the negative answer (exit 1), as the usage text promises.
            return exit_negative;
        }
        // open_archive has checked that every entry lies inside the file.
        std::vector<unsigned char> bytes(static_cast<size_t>(ovk::entry_size(reader, name.c_str())));
        // A short read is treated like an unreadable file (exit 2), and nothing is written.
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        {
            std::fprintf(stderr, "radirav-tool: %s: cannot read entry %s\n", printable_text(line.positional[0]).c_str(),
                         printable_text(name).c_str());
            return exit_usage;
        }
        // A failed write leaves any earlier file at OUT unchanged.
        if (!write_file_atomically(out.c_str(), bytes.data(), bytes.size()))
        {
            std::fprintf(stderr, "radirav-tool: cannot write %s\n", printable_text(out).c_str());
            return exit_usage;
        }
        if (line.json)
        {
            json_writer j;
            j.begin_object().key("name").string(name).key("size").integer(static_cast<int64_t>(bytes.size()));
            j.key("output").string(out).end_object();
            print_output(j.text());
        }
        else
            std::printf("%s: %zu bytes to %s\n", printable_text(name).c_str(), bytes.size(),
                        printable_text(out).c_str());
        return exit_ok;
    });
}
