// tools/radirav-tool/json.h — a tiny JSON writer for the tool's --json output. Doubles are printed
// with 17 significant digits so that they read back as the same double; NaN and infinities, which
// JSON cannot hold, become null. Strings are byte strings: bytes outside ASCII are written as
// \u00XX (read as Latin-1), so any level or file name gives valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class json_writer
{
public:
    json_writer& begin_object();
    json_writer& end_object();
    json_writer& begin_array();
    json_writer& end_array();
    // The key of the next value inside an object.
    json_writer& key(std::string_view name);

    json_writer& number(double v);
    json_writer& integer(int64_t v);
    json_writer& boolean(bool v);
    json_writer& string(std::string_view v);
    json_writer& null();

    // The document so far, with a final newline once every object and array is closed.
    std::string text() const;

private:
    void before_value();
    std::string out;
    std::vector<bool> has_items;    // one per open object or array
    bool after_key = false;
};

// The 17-significant-digit form used for every double the tool prints, also in plain text.
std::string format_double(double v);
