// tools/radirav-tool/command_line.h — what every subcommand shares: its arguments, its usage text
// and the exit codes.
#pragma once

#include "game/terminal_text.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

const int exit_ok = 0;
const int exit_negative = 1;    // the answer is no: a refused level, a tampered replay, a mismatch
const int exit_usage = 2;       // bad arguments, or a file that cannot be read at all

struct command_line
{
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;    // options that take a value
    std::set<std::string> flags;                   // options without one
    bool json = false;
    bool help = false;
    std::string error;                             // empty when the arguments parsed

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    const std::string* option(const std::string& name) const;
};

// Splits argv into positionals, `valued` options (the next word is the value), `switches`, --json
// and --help. Anything else starting with '-' is an error.
command_line parse_command_line(int argc, char** argv, const std::set<std::string>& valued,
                                const std::set<std::string>& switches);

// Prints `usage` to stderr with the problem (its untrusted bytes escaped), and returns exit_usage.
int usage_error(const char* usage, const std::string& problem);

// What a subcommand returns before its work: for --help, `usage` printed to stdout and exit_ok;
// for words that did not parse, usage_error's. Nothing when the subcommand goes on.
std::optional<int> help_or_error(const command_line& line, const char* usage);

// Parses a whole decimal integer in [least, most]; false for anything else.
bool parse_integer(const std::string& text, long long least, long long most, long long& value);

// Writes the JSON document or the text to stdout.
void print_output(const std::string& text);

// The subcommands. Each takes the words after its name.
int level_info(int argc, char** argv);
int level_check(int argc, char** argv);
int replay_info(int argc, char** argv);
int replay_verify(int argc, char** argv);
int trace(int argc, char** argv);
int archive_pack(int argc, char** argv);
int archive_list(int argc, char** argv);
int archive_extract(int argc, char** argv);
int progress_show(int argc, char** argv);
int novice_report(int argc, char** argv);
