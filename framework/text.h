// framework/text.h — the lines of a text file as a resource (the chat formats). Filled by
// read_text_lines (framework/resource_registry.h).
#pragma once

#include "framework/framework_only.h"

#include "framework/resource.h"

#include <string>
#include <vector>

namespace ovk {

// Longest entry: a longer line is split into pieces of this many bytes.
const int max_text_line = 1023;

class text : public resource
{
public:
    // Entry `index`, without its line end; "" for an index outside 0..line_count() - 1.
    const char* line(int index) const;
    int line_count() const { return int(lines.size()); }

    std::vector<std::string> lines;
};

}
