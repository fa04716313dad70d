// tests/level/builtin_level_table_test.cpp — the built-in level table against the shipped level
// files, and file names turned into indexes and back.
#include "level/builtin_level_table.h"

#include "level/level.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

// data/lev holds exactly the table's files, and each carries the table's identifier: a level
// regenerated with another identifier, or a sixth file, shows here before the game refuses it.
TEST(BuiltinLevelTable, MatchesTheShippedLevelFiles)
{
    const std::filesystem::path dir = std::filesystem::path(source_dir()) / "data" / "lev";
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        shipped.insert(entry.path().filename().string());

    std::set<std::string> named;
    for (int32_t i = 0; i < builtin_level_count; ++i)
    {
        char file[16];
        builtin_level_file(file, i);
        SCOPED_TRACE(file);
        named.insert(file);
        EXPECT_EQ(builtin_level_index(file), i);
        level lev;
        level_error why = level_error::none;
        ASSERT_TRUE(read_level(lev, (dir / file).c_str(), &why)) << level_error_text(why);
        EXPECT_EQ(lev.level_id, builtin_level_ids[i]);
        for (int32_t other = -1; other <= builtin_level_count; ++other)
            EXPECT_EQ(is_builtin_level(other, lev.level_id), other == i) << "index " << other;
    }
    EXPECT_EQ(shipped, named);
}

// A replay may name any plain file: only the table's exact names give an index, and nothing else
// may reach an index the best-time table does not have.
TEST(BuiltinLevelTable, OnlyExactNamesGiveAnIndex)
{
    const struct
    {
        const char* file;
        int32_t index;
    } cases[] = {
        { "int01.lev", 0 }, { "int05.lev", 4 },
        { "int06.lev", -1 },    // one past the table
        { "int00.lev", -1 },
        { "int11.lev", -1 },    // its fifth character alone would say level 1
        { "int9.lev", -1 },     // ... would say -3
        { "x.lev", -1 },        // ... would say 69
        { "int01.le", -1 },  { "int01.lev2", -1 }, { "int01", -1 }, { "INT01.LEV", -1 }, { "", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(builtin_level_index(c.file), c.index);
    }
}

TEST(BuiltinLevelTable, FileNamesOutsideTheTableAreEmpty)
{
    const struct
    {
        int32_t index;
        const char* file;
    } cases[] = {
        { 0, "int01.lev" }, { 4, "int05.lev" }, { 5, "" }, { -1, "" }, { INT32_MIN, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        char file[64] = "stale";
        builtin_level_file(file, c.index);
        EXPECT_STREQ(file, c.file);
    }
}
