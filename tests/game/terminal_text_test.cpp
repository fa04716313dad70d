// tests/game/terminal_text_test.cpp — untrusted names made safe for a terminal.
#include "game/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

// printable_text passes plain ASCII and valid UTF-8 through and writes each other byte as a
// backslash, an x and two lowercase hex digits.
TEST(TerminalText, EscapesWhatATerminalWouldAct)
{
    struct text_case { std::string in, out; const char* what; };
    // The NUL case is built with an explicit length of 8 so the NUL byte stays in the input.
    const text_case cases[] = {
        { "int01.lev", "int01.lev", "plain names stay" },
        { "Hügel – Ω 山 🏁", "Hügel – Ω 山 🏁", "UTF-8 stays" },
        { "\x1b]0;PWNED\x07\x1b[2J", "\\x1b]0;PWNED\\x07\\x1b[2J", "retitle and clear the screen" },
        { "a\nfake: line\r", "a\\x0afake: line\\x0d", "forged lines" },
        { "del\x7f", "del\\x7f", "DEL" },
        { "\xc2\x9b" "2J", "\\xc2\\x9b2J", "C1 control (CSI) in UTF-8" },
        { "\x9b" "2J", "\\x9b2J", "C1 control as a lone byte" },
        { "caf\xe9", "caf\\xe9", "Latin-1, not UTF-8" },
        { "\xc0\xaf", "\\xc0\\xaf", "overlong encoding" },
        { "\xed\xa0\x80", "\\xed\\xa0\\x80", "surrogate" },
        { "\xe2\x82", "\\xe2\\x82", "cut short at the end" },
        { "back\\slash", "back\\\\slash", "a backslash, so escapes read back unambiguously" },
        { std::string("nul\0byte", 8), "nul\\x00byte", "NUL" },
    };
    for (const text_case& c : cases)
    {
        // SCOPED_TRACE adds the case's description to any failure inside the loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printable_text(c.in), c.out);
    }
}
