// game/terminal_text.h — untrusted text (level and replay names, file names) made safe to print on
// a terminal, where control bytes could move the cursor, retitle the window or forge lines.
#pragma once

#include <string>
#include <string_view>

// `text` with every byte a terminal could act on written as \xNN: C0 controls, DEL, bytes that are
// not well-formed UTF-8 and the C1 controls U+0080..U+009F. A backslash becomes "\\", so the
// result reads back unambiguously; printable ASCII and other UTF-8 characters stay as they are.
std::string printable_text(std::string_view text);
