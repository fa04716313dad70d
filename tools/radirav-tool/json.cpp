// tools/radirav-tool/json.cpp — the JSON writer.
#include "tools/radirav-tool/json.h"

#include <cmath>
#include <cstdio>

// Builds JSON text in one string as chained calls arrive. Each begin pushes a flag for its
// container and each end pops it; before_value uses that flag to put a comma before every value
// except the first, and after_key suppresses the comma for the value that follows a key. Callers
// must pair each begin with an end and follow each key with exactly one value; nothing checks
// this. format_double prints 17 significant digits.
std::string format_double(double v)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

void json_writer::before_value()
{
    // The value after key() shares that key's comma slot, which key's own string() call already
    // used.
    if (after_key)
    {
        after_key = false;
        return;
    }
    if (!has_items.empty())
    {
        // For [1,2], the first integer sets the flag and the second sees it set and writes ','.
        if (has_items.back())
            out += ',';
        has_items.back() = true;
    }
}

json_writer& json_writer::begin_object()
{
    before_value();
    out += '{';
    has_items.push_back(false);
    return *this;
}

json_writer& json_writer::end_object()
{
    out += '}';
    has_items.pop_back();
    return *this;
}

json_writer& json_writer::begin_array()
{
    before_value();
    out += '[';
    has_items.push_back(false);
    return *this;
}

json_writer& json_writer::end_array()
{
    out += ']';
    has_items.pop_back();
    return *this;
}

json_writer& json_writer::key(std::string_view name)
{
    string(name);
    out += ':';
    after_key = true;
    return *this;
}

json_writer& json_writer::number(double v)
{
    // null() does its own comma handling, so a NaN still separates correctly from its neighbours.
    if (!std::isfinite(v))
        return null();
    before_value();
    out += format_double(v);
    return *this;
}

json_writer& json_writer::integer(int64_t v)
{
    before_value();
    out += std::to_string(v);
    return *this;
}

json_writer& json_writer::boolean(bool v)
{
    before_value();
    out += v ? "true" : "false";
    return *this;
}

json_writer& json_writer::null()
{
    before_value();
    out += "null";
    return *this;
}

json_writer& json_writer::string(std::string_view v)
{
    before_value();
    out += '"';
    for (char ch : v)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += ch;
        }
        else if (c < 0x20 || c >= 0x7F)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        else
            out += ch;
    }
    out += '"';
    return *this;
}

std::string json_writer::text() const
{
    // The newline is added only once every container is closed, so a half-built document prints
    // without one.
    return has_items.empty() ? out + "\n" : out;
}
