// tests/framework/data_paths_test.cpp — finding the data and save roots from a given environment,
// making and entering the save root, and which names are mapped to the data root.
#include "framework/data_paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Both lev/ and res/ are made, because a root holding lev/ alone is refused (see
// MissingDataNamesEveryPlaceLookedAt).
void make_game_data(const std::string& root)
{
    fs::create_directories(root + "/lev");
    fs::create_directories(root + "/res");
}

// An installed tree (prefix/bin/radirav, prefix/share/radirav), a build tree with a source data/
// beside it, and a home.
struct layout
{
    // top is declared first because the path members below are initialised in declaration order
    // and each one calls top.file.
    temp_dir top;
    std::string prefix = top.file("usr");
    std::string build = top.file("build");
    std::string source_data = top.file("src/data");
    std::string home = top.file("home/player");

    // The installed share/radirav is not made here, so each test decides whether installed data
    // exists. The source data is always made complete.
    layout()
    {
        fs::create_directories(prefix + "/bin");
        fs::create_directories(prefix + "/games");
        fs::create_directories(build);
        make_game_data(source_data);
        fs::create_directories(home);
    }

    // Only the executable varies between calls. xdg_data_home and data_override keep their
    // defaults unless a test sets them afterwards.
    ovk::root_search search(const std::string& executable) const
    {
        ovk::root_search s;
        s.app = "radirav";
        s.executable = executable;
        s.build_dir = build;
        s.source_data = source_data;
        s.home = home;
        return s;
    }
};

}

TEST(DataPaths, DataRootIsFoundBesideTheExecutableOrInTheSourceTreeOfItsOwnBuild)
{
    layout l;
    make_game_data(l.prefix + "/share/radirav");
    const std::string installed = l.prefix + "/share/radirav";
    struct data_case
    {
        const char* what;
        std::string executable;
        std::string expected;   // "" when no data root may be found
    };
    // "elsewhere" sits outside the build dir and has no share/radirav beside it. An empty
    // executable gives no place to look from, so both must fail.
    const data_case cases[] = {
        { "installed", l.prefix + "/bin/radirav", installed },
        { "installed in games/", l.prefix + "/games/radirav", installed },
        { "development build", l.build + "/radirav", l.source_data },
        // A copy outside its build tree never reaches back into the checkout.
        { "elsewhere", l.top.file("elsewhere/bin/radirav"), "" },
        { "unknown own place", "", "" },
    };
    for (const data_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ovk::file_roots roots;
        std::string error;
        bool found = ovk::find_file_roots(l.search(c.executable), roots, error);
        // found has to agree with whether a root is expected. The error text is printed to make a
        // mismatch readable.
        EXPECT_EQ(found, !c.expected.empty()) << error;
        if (found)
        {
            EXPECT_EQ(roots.data, c.expected);
        }
        else
        {
            EXPECT_NE(error.find("not found"), std::string::npos) << error;
        }
    }
}

TEST(DataPaths, MissingDataNamesEveryPlaceLookedAt)
{
    layout l;
    ovk::file_roots roots;
    std::string error;
    // With no installed data, the error must name the installed place it tried. It must not name
    // the source data, because this executable is not in the build dir.
    ASSERT_FALSE(ovk::find_file_roots(l.search(l.prefix + "/bin/radirav"), roots, error));
    EXPECT_NE(error.find(l.prefix + "/share/radirav"), std::string::npos) << error;
    EXPECT_EQ(error.find(l.source_data), std::string::npos) << "not a development build";

    // Only lev/ is there: still not the game's data.
    fs::create_directories(l.prefix + "/share/radirav/lev");
    EXPECT_FALSE(ovk::find_file_roots(l.search(l.prefix + "/bin/radirav"), roots, error));

    // A build whose source data has gone: both places are named.
    fs::remove_all(l.source_data);
    // For build/radirav the installed place is top/share/radirav (two levels up from the
    // executable, then share/radirav). With the source data gone too, both places must appear in
    // the error.
    ASSERT_FALSE(ovk::find_file_roots(l.search(l.build + "/radirav"), roots, error));
    EXPECT_NE(error.find(l.top.file("share/radirav")), std::string::npos) << error;
    EXPECT_NE(error.find(l.source_data), std::string::npos) << error;
}

TEST(DataPaths, ANamedDataFolderIsTheOnlyPlaceLookedAt)
{
    layout l;
    make_game_data(l.prefix + "/share/radirav");
    ovk::root_search s = l.search(l.prefix + "/bin/radirav");
    ovk::file_roots roots;
    std::string error;

    // The override wins even though installed data is present under the prefix.
    s.data_override = l.source_data;
    ASSERT_TRUE(ovk::find_file_roots(s, roots, error)) << error;
    EXPECT_EQ(roots.data, l.source_data);

    // A missing override fails outright. The error names only the override and never falls back to
    // the prefix.
    s.data_override = l.top.file("nothing");
    ASSERT_FALSE(ovk::find_file_roots(s, roots, error));
    EXPECT_NE(error.find(l.top.file("nothing")), std::string::npos) << error;
    EXPECT_EQ(error.find(l.prefix), std::string::npos) << error;
}

TEST(DataPaths, SaveRootFollowsTheXdgDataHome)
{
    layout l;
    struct save_case
    {
        const char* what;
        std::string xdg_data_home, home;
        std::string expected;   // "" when there is no place for saves
    };
    const save_case cases[] = {
        { "XDG_DATA_HOME", l.top.file("xdg"), l.home, l.top.file("xdg/radirav") },
        { "unset", "", l.home, l.home + "/.local/share/radirav" },
        // The base directory rules ignore a relative XDG_DATA_HOME.
        { "relative", "xdg", l.home, l.home + "/.local/share/radirav" },
        { "no home at all", "", "", "" },
    };
    for (const save_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The build executable finds the source data, so found here depends only on whether a save
        // root can be formed.
        ovk::root_search s = l.search(l.build + "/radirav");
        s.xdg_data_home = c.xdg_data_home;
        s.home = c.home;
        ovk::file_roots roots;
        std::string error;
        bool found = ovk::find_file_roots(s, roots, error);
        EXPECT_EQ(found, !c.expected.empty()) << error;
        if (found)
        {
            EXPECT_EQ(roots.save, c.expected);
        }
    }
}

TEST(DataPaths, UsingTheRootsMakesAndEntersTheSaveRootAndMapsOnlyDataNames)
{
    layout l;
    // use_file_roots changes the working directory, so the current one is kept and restored at the
    // end. This keeps later tests' relative paths unaffected.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);

    // Before any roots are in use, data_path returns its argument unchanged.
    EXPECT_EQ(ovk::data_path("res/small.abc"), "res/small.abc") << "no roots in use yet";

    // The roots are given as { data, save }. xdg/new does not exist yet, so use_file_roots must
    // create the whole chain.
    const ovk::file_roots roots = { l.source_data, l.top.file("xdg/new/radirav") };
    std::string error;
    ASSERT_TRUE(ovk::use_file_roots(roots, error)) << error;
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(fs::path(now), fs::path(roots.save));
    struct stat made = {};
    ASSERT_EQ(stat(l.top.file("xdg/new").c_str(), &made), 0);
    // Only the permission bits are compared, so the umask or file type bits cannot interfere.
    EXPECT_EQ(made.st_mode & 0777, 0700u) << "new base directories are private";

    // Only names whose first component is exactly lev/ or res/ get the data root prefix. A bare
    // "lev", a longer prefix such as "levels/", and absolute paths stay as given.
    const std::pair<const char*, std::string> names[] = {
        { "lev/int01.lev", l.source_data + "/lev/int01.lev" },
        { "res/small.abc", l.source_data + "/res/small.abc" },
        { "state.dat", "state.dat" },
        { "rek/best.rek", "rek/best.rek" },
        { "levels/x.lev", "levels/x.lev" },
        { "lev", "lev" },
        { "/res/x", "/res/x" },
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(ovk::data_path(name), expected) << name;

    // A save root that cannot be made is reported, not entered.
    const std::string blocked = l.top.file("file");
    FILE* f = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(ovk::use_file_roots({ l.source_data, blocked + "/radirav" }, error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
    // After the failure the working directory is still the save root entered earlier.
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(fs::path(now), fs::path(roots.save));

    ASSERT_EQ(chdir(previous), 0);
}
