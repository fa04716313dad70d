// tools/radirav-tool/command_line.cpp — argument parsing and small shared helpers.
#include "tools/radirav-tool/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Splits a subcommand's words into a command_line and provides the helpers every subcommand calls
// in turn: help_or_error straight after parsing, usage_error for its own checks, parse_integer for
// numeric values and print_output for results. option looks the name up in the valued options and
// returns a pointer into the map, or null when the option was not given.
const std::string* command_line::option(const std::string& name) const
{
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

command_line parse_command_line(int argc, char** argv, const std::set<std::string>& valued,
                                const std::set<std::string>& switches)
{
    command_line line;
    bool only_positionals = false;
    for (int i = 0; i < argc; i++)
    {
        const std::string word = argv[i];
        // Words such as "-" or "file" are positional, and so is every word after "--", including
        // ones that start with '-'.
        if (only_positionals || word.size() < 2 || word[0] != '-')
            line.positional.push_back(word);
        else if (word == "--")
            only_positionals = true;
        else if (word == "--json")
            line.json = true;
        else if (word == "--help" || word == "-h")
            line.help = true;
        else if (switches.count(word))
            line.flags.insert(word);
        else if (valued.count(word))
        {
            // A valued option given as the last word is an error. Parsing stops at the first
            // error, so later words are not looked at.
            if (i + 1 >= argc)
            {
                line.error = word + " needs a value";
                return line;
            }
            // The value is taken verbatim even when it starts with '-'. A repeated option keeps
            // its last value.
            line.options[word] = argv[++i];
        }
        else
        {
            line.error = "unknown option " + word;
            return line;
        }
    }
    return line;
}

int usage_error(const char* usage, const std::string& problem)
{
    std::fprintf(stderr, "radirav-tool: %s\n%s", printable_text(problem).c_str(), usage);
    return exit_usage;
}

std::optional<int> help_or_error(const command_line& line, const char* usage)
{
    // --help wins over a parse error, so "--help --bogus" still prints the usage text and exits 0.
    if (line.help)
    {
        std::fputs(usage, stdout);
        return exit_ok;
    }
    if (!line.error.empty())
        return usage_error(usage, line.error);
    return std::nullopt;
}

bool parse_integer(const std::string& text, long long least, long long most, long long& value)
{
    if (text.empty())
        return false;
    // strtoll reports overflow only through errno, so errno is cleared first. The *end check
    // rejects trailing text such as "12x".
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < least || v > most)
        return false;
    value = v;
    return true;
}

void print_output(const std::string& text)
{
    // Adds no newline of its own; json_writer::text supplies the final one.
    std::fwrite(text.data(), 1, text.size(), stdout);
}
