// game/settings.cpp — the settings file's text: known names read, unknown lines carried through.
#include "game/settings.h"

#include "game/save_file.h"

namespace {

// read_settings passes this to read_file_bytes as the most it will read.
const size_t max_settings_file_bytes = 64 * 1024;

// True when no byte is below 0x20 except a tab. Bytes 0x7F and above pass, so UTF-8 text is kept.
bool printable_line(const std::string& line)
{
    for (unsigned char c : line)
        if (c < 0x20 && c != '\t')
            return false;
    return true;
}

// Splits "name value" at the first run of blanks; the value runs to the end, trailing blanks cut.
void split_line(const std::string& line, std::string& name, std::string& value)
{
    // decode_settings passes only lines with a non-blank character, so start is never npos here. "
    // ghost" gives name "ghost" and an empty value.
    size_t start = line.find_first_not_of(" \t");
    size_t name_end = line.find_first_of(" \t", start);
    name = line.substr(start, name_end == std::string::npos ? std::string::npos : name_end - start);
    value.clear();
    if (name_end == std::string::npos)
        return;
    size_t value_start = line.find_first_not_of(" \t", name_end);
    if (value_start == std::string::npos)
        return;
    // Searched from the line's end, so inner blanks stay: "x  a b  " gives value "a b".
    size_t value_end = line.find_last_not_of(" \t");
    value = line.substr(value_start, value_end + 1 - value_start);
}

}

settings decode_settings(const std::string& text)
{
    settings s;
    if (text.find('\0') != std::string::npos)
        return s;
    size_t pos = 0;
    int lines = 0;
    // The limit counts only kept lines, so blank or dropped lines do not use it up. Once
    // max_settings_lines are kept, the rest of the text is ignored.
    while (pos < text.size() && lines < max_settings_lines)
    {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Without a final newline the last piece runs to the text's end, and pos jumps to the end,
        // which stops the loop.
        pos = end == std::string::npos ? text.size() : end + 1;
        // Drops the carriage return of a CRLF line, so Windows line ends read the same as plain
        // newlines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || !printable_line(line)
            || line.size() > size_t(max_settings_line_length))
            continue;
        ++lines;
        std::string name, value;
        split_line(line, name, value);
        if (name == "mute")
        {
            if (value == "1")
                s.mute = true;
            else if (value == "0")
                s.mute = false;
        }
        else if (name == "ghost")
        {
            if (value == "1")
                s.ghost = true;
            else if (value == "0")
                s.ghost = false;
        }
        else
            s.other_lines.push_back(line);
    }
    return s;
}

std::string encode_settings(const settings& s)
{
    // The known settings are always written first, so a file read and written back moves them
    // above any unknown lines.
    std::string text = s.mute ? "mute 1\n" : "mute 0\n";
    text += s.ghost ? "ghost 1\n" : "ghost 0\n";
    for (const std::string& line : s.other_lines)
        text += line + "\n";
    return text;
}

settings read_settings(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!path || !read_file_bytes(path, bytes, max_settings_file_bytes))
        return settings{};
    return decode_settings(std::string(bytes.begin(), bytes.end()));
}

bool write_settings(const settings& s, const char* path)
{
    std::string text = encode_settings(s);
    // A null path still encodes the text but writes nothing and returns false.
    return path && write_file_atomically(path, text.data(), text.size());
}
