// level/builtin_level_table.h — the built-in levels as a table: how many there are, the identifier
// each one's file carries, and its file name under lev/, from index to name and back. Header-only
// and GL-free, so the game, the progress file, the tools and the tests all read the one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Also the number of best times the progress file keeps.
constexpr int builtin_level_count = 5;

// level_id of each built-in level, by index.
constexpr int32_t builtin_level_ids[builtin_level_count] = {
    -510327150, -211484685, -815976404, -526434234, 233320398,
};

// Each level's name: its file is the name + ".lev" under lev/, its shipped solution the name +
// ".rek" under solutions/.
constexpr const char* builtin_level_names[builtin_level_count] = { "int01", "int02", "int03", "int04",
                                                                   "int05" };

// True when `index` is 0..builtin_level_count − 1 and `level_id` is that level's identifier.
inline bool is_builtin_level(int32_t index, int32_t level_id)
{
    return index >= 0 && index < builtin_level_count && builtin_level_ids[index] == level_id;
}

// Writes built-in level `index`'s file name ("int01.lev" for 0) into `file`, cut to fit and always
// terminated; an index outside the table writes "".
inline void builtin_level_file(char* file, size_t size, int32_t index)
{
    if (size == 0)
        return;
    if (index < 0 || index >= builtin_level_count)
        file[0] = 0;
    else
        std::snprintf(file, size, "%s.lev", builtin_level_names[index]);
}
template <size_t N>
void builtin_level_file(char (&file)[N], int32_t index)
{
    builtin_level_file(file, N, index);
}

// The index of the built-in level whose file name is exactly `file` ("int03.lev" gives 2); -1 for
// any other name ("int3.lev", "int06.lev", "x.lev", "").
inline int32_t builtin_level_index(const char* file)
{
    for (int32_t i = 0; i < builtin_level_count; ++i)
    {
        const size_t n = std::strlen(builtin_level_names[i]);
        if (std::strncmp(file, builtin_level_names[i], n) == 0 && std::strcmp(file + n, ".lev") == 0)
            return i;
    }
    return -1;
}
