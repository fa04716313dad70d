// tests/packaging/install_test.cpp — `cmake --install` of this build into a temporary prefix: the
// layout desktops and man look in, the validators' verdict on the desktop entry and metainfo, and
// the installed game finding its data from its own place, wherever it is started. (The Debian
// package in a fresh system: scripts/package --check.)
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The one file matching `folder`/*`suffix`, or "" when there is not exactly one.
std::string only_file(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().string().ends_with(suffix))
            found.push_back(e.path().string());
    return found.size() == 1 ? found[0] : "";
}

struct installed
{
    temp_dir top;
    std::string prefix = top.file("prefix");
    std::string log = top.file("install.log");
    bool ok = false;

    installed()
    {
        const std::string command = "cmake --install '" + std::string(binary_dir()) + "' --prefix '" +
                                    prefix + "' >'" + log + "' 2>&1";
        ok = std::system(command.c_str()) == 0;
    }
};

// Starts the installed game in `/` with its saves under `data_home`; output to `log`.
pid_t start_game(const installed& tree, const std::string& data_home, const std::string& log)
{
    const std::string program = tree.prefix + "/bin/radirav";
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
    {
        std::string entry = *e;
        if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("RADIRAV_DATA_DIR="))
            env_strings.push_back(entry);
    }
    env_strings.push_back("XDG_DATA_HOME=" + data_home);
    env_strings.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    std::vector<char*> env;
    for (std::string& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status once the process ends within `seconds`, else -1 (still running).
int wait_for_exit(pid_t pid, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

}

TEST(Install, LaysOutProgramsDataAndDesktopFiles)
{
    installed tree;
    ASSERT_TRUE(tree.ok) << slurp(tree.log);
    const std::string share = tree.prefix + "/share";
    for (const char* file : { "bin/radirav", "bin/radirav-tool", "share/radirav/lev/int01.lev",
                              "share/radirav/lev/int05.lev", "share/radirav/res/small.abc",
                              "share/radirav/res/menubg.png", "share/man/man6/radirav.6.gz",
                              "share/man/man6/radirav-tool.6.gz", "share/doc/radirav/copyright" })
        EXPECT_TRUE(fs::exists(tree.prefix + "/" + file)) << file;
    EXPECT_EQ(fs::status(tree.prefix + "/bin/radirav").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    // Man pages are compressed as man and Debian expect.
    EXPECT_TRUE(slurp(share + "/man/man6/radirav.6.gz").starts_with("\x1f\x8b"));

    // One application id names the desktop entry, the metainfo and every icon.
    const std::string desktop = only_file(share + "/applications", ".desktop");
    ASSERT_FALSE(desktop.empty());
    const std::string id = fs::path(desktop).stem().string();
    const std::string metainfo = share + "/metainfo/" + id + ".metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    EXPECT_TRUE(contains(slurp(desktop), "Icon=" + id + "\n"));
    EXPECT_TRUE(contains(slurp(desktop), "Exec=radirav\n"));
    EXPECT_TRUE(contains(slurp(metainfo), "<launchable type=\"desktop-id\">" + id + ".desktop<"));
    EXPECT_TRUE(contains(slurp(metainfo), "<caption>The first built-in level, \"Rolling Start\", "
                                          "as a run begins</caption>"));
    for (int size : { 48, 64, 128, 256 })
    {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::string made =
            std::string(source_dir()) + "/data/icons/radirav-" + std::to_string(size) + ".png";
        EXPECT_EQ(slurp(share + "/icons/hicolor/" + dim + "/apps/" + id + ".png"), slurp(made)) << dim;
    }

    // The validators desktops and software centres run (scripts/setup installs them).
    const std::string out = tree.top.file("validate.log");
    for (const std::string& validate :
         { "desktop-file-validate '" + desktop + "'", "appstreamcli validate --no-net '" + metainfo + "'" })
        EXPECT_EQ(std::system((validate + " >'" + out + "' 2>&1").c_str()), 0) << validate << "\n"
                                                                              << slurp(out);
}

TEST(Install, GameWithoutItsDataSaysWhereItLooked)
{
    installed tree;
    ASSERT_TRUE(tree.ok) << slurp(tree.log);
    fs::remove_all(tree.prefix + "/share/radirav");
    const std::string log = tree.top.file("game.log");
    pid_t pid = start_game(tree, tree.top.file("home"), log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_for_exit(pid, 30), 1);
    const std::string out = slurp(log);
    EXPECT_TRUE(contains(out, "not found")) << out;
    EXPECT_TRUE(contains(out, tree.prefix + "/share/radirav")) << out;
    // The source tree this build came from is not a fallback for an installed copy.
    EXPECT_FALSE(contains(out, std::string(source_dir()))) << out;
}

TEST(Install, GameFindsItsDataFromAnyWorkingDirectory)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (scripts/test starts Xvfb)";
    installed tree;
    ASSERT_TRUE(tree.ok) << slurp(tree.log);
    const std::string log = tree.top.file("game.log");
    const std::string data_home = tree.top.file("data home");
    pid_t pid = start_game(tree, data_home, log);
    ASSERT_GT(pid, 0);
    // The menu loads its font and pictures as the window opens; a few seconds is well past that.
    const int early = wait_for_exit(pid, 4);
    if (early == -1)
    {
        kill(pid, SIGTERM);
        if (wait_for_exit(pid, 10) == -1)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    const std::string out = slurp(log);
    EXPECT_EQ(early, -1) << "the game ended by itself:\n" << out;
    EXPECT_FALSE(contains(out, "couldnt")) << out;
    EXPECT_FALSE(contains(out, "resource loading errors")) << out;
    EXPECT_TRUE(fs::is_directory(data_home + "/radirav")) << "the save folder is made on start";
}
