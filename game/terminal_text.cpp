// game/terminal_text.cpp — escaping untrusted text for the terminal.
#include "game/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at `s` (2 to 4 bytes) whose code point is not a C1
// control, or 0.
size_t utf8_length(std::string_view s)
{
    const unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = 0;
    uint32_t cp = 0, least = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above are refused here. The least bound below then
    // refuses the other overlong forms, such as E0 80 80.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07, least = 0x10000;
    else
        return 0;
    if (s.size() < n)
        return 0;
    for (size_t i = 1; i < n; ++i)
    {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    // Example: C2 85 decodes to U+0085, a C1 control, so this returns 0. The caller escapes C2,
    // and on the next step 85, giving \xc2\x85.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp <= 0x9F))
        return 0;
    return n;
}

} // namespace

std::string printable_text(std::string_view text)
{
    std::string out;
    // Printable input is copied one to one; only escapes grow the output past this reserve.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
        {
            out += "\\\\";
            ++i;
        }
        else if (c >= 0x20 && c < 0x7F)
        {
            out += char(c);
            ++i;
        }
        else if (size_t n = c >= 0x80 ? utf8_length(text.substr(i)) : 0)
        {
            out.append(text.substr(i, n));
            i += n;
        }
        else
        {
            // Four characters plus the terminating NUL, e.g. "\x1b" for ESC.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
            ++i;
        }
    }
    return out;
}
