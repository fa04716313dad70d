// framework/text.cpp — the lines of a text resource.
#include "framework/text.h"

namespace ovk {

const char* text::line(int index) const
{
    if (index < 0 || index >= line_count())
        return "";
    return lines[size_t(index)].c_str();
}

}
