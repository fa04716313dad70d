// Platform layer: the replay listing, the editor choice, and a detached start that neither blocks
// nor leaves a zombie.
#include "game/platform.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Waits up to ten seconds for a file to appear.
bool wait_for_file(const std::string& path)
{
    for (int i = 0; i < 1000 && !exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return exists(path);
}

// An executable shell script at `path`.
void write_script(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

}

TEST(ReplayListing, RegularRekFilesSortedByName)
{
    temp_dir dir;
    for (const char* name : { "zeta.rek", "Alpha.rek", "beta.rek", "beta.rek.bak", "notes.txt",
                              "upper.REK", "rek" })
        std::ofstream(dir.file(name)) << "x";
    mkdir(dir.file("folder.rek").c_str(), 0755);
    ASSERT_EQ(symlink(dir.file("beta.rek").c_str(), dir.file("link.rek").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("missing").c_str(), dir.file("dangling.rek").c_str()), 0);

    const std::vector<std::string> expected = { "Alpha.rek", "beta.rek", "link.rek", "zeta.rek" };
    EXPECT_EQ(list_replay_files(dir.path.c_str()), expected);
    EXPECT_TRUE(list_replay_files(dir.file("absent").c_str()).empty());
}

TEST(EditorChoice, FirstUsableChoiceWins)
{
    struct choice_case
    {
        const char* what;
        const char* visual;
        const char* editor;
        std::set<std::string> installed;
        std::vector<std::string> expected;
    };
    const std::set<std::string> desktop = { "x-terminal-emulator", "xterm", "vim", "gedit", "kate",
                                            "code" };
    const choice_case cases[] = {
        { "VISUAL as it stands, words split", "code --new-window", "vim", desktop,
          { "code", "--new-window" } },
        { "VISUAL blank falls through to EDITOR in a terminal", "  ", "vim", desktop,
          { "x-terminal-emulator", "-e", "vim" } },
        { "VISUAL not installed", "subl", "vim -n", desktop,
          { "x-terminal-emulator", "-e", "vim", "-n" } },
        { "xterm when there is no terminal alternative", nullptr, "vim", { "xterm", "vim" },
          { "xterm", "-e", "vim" } },
        { "EDITOR without any terminal", nullptr, "vim", { "vim", "kate", "gedit" }, { "gedit" } },
        { "EDITOR not installed", nullptr, "nano", desktop, { "gedit" } },
        { "the graphical editors in order", nullptr, nullptr, { "leafpad", "mousepad", "kate" },
          { "kate" } },
        { "the last graphical editor", nullptr, nullptr, { "leafpad" }, { "leafpad" } },
        { "nothing usable", "", "", { "xterm" }, {} },
    };
    for (const choice_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        editor_environment env;
        env.visual = c.visual;
        env.editor = c.editor;
        env.can_run = [&](const std::string& p) { return c.installed.count(p) > 0; };
        EXPECT_EQ(choose_editor_command(env), c.expected);
    }
    editor_environment nothing;
    nothing.visual = "vim";
    EXPECT_TRUE(choose_editor_command(nothing).empty()) << "without a check nothing is runnable";
}

TEST(EditorChoice, ProgramOnPath)
{
    temp_dir dir;
    write_script(dir.file("my-editor"), "exit 0");
    std::ofstream(dir.file("not-executable")) << "x";
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    setenv("PATH", ("/nonexistent:" + dir.path).c_str(), 1);
    EXPECT_TRUE(program_on_path("my-editor"));
    EXPECT_FALSE(program_on_path("not-executable"));
    EXPECT_FALSE(program_on_path("sh")) << "/bin is not on this PATH";
    EXPECT_TRUE(program_on_path("/bin/sh")) << "a path is checked as it is";
    EXPECT_FALSE(program_on_path(""));
    setenv("PATH", saved.c_str(), 1);
}

// The menu must not freeze while the editor runs, and a program started and forgotten must not
// stay behind as a zombie of the game.
TEST(DetachedStart, ReturnsAtOnceAndLeavesNoChild)
{
    temp_dir dir;
    const std::string started = dir.file("started"), finished = dir.file("finished");
    // Files appear whole (written, then renamed), so a test that sees one can read it.
    write_script(dir.file("slow-editor"), "echo $1 > '" + started + ".tmp'; mv '" + started + ".tmp' '"
                                              + started + "'\nread line\nsleep 1\ntouch '" + finished
                                              + "'");
    ASSERT_TRUE(start_detached({ dir.file("slow-editor"), "argument" }));
    EXPECT_FALSE(exists(finished)) << "the call waited for the program";
    // The intermediate child was reaped by the call; the program itself is not our child.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    ASSERT_TRUE(wait_for_file(started));
    ASSERT_TRUE(wait_for_file(finished)) << "the program ran to its end (its input is /dev/null)";
    std::ifstream in(started);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "argument");

    // A program that does not exist: the process is created, the failure is the program's.
    EXPECT_TRUE(start_detached({ dir.file("no-such-program") }));
    EXPECT_FALSE(start_detached({}));
}

TEST(DetachedStart, TextEditorFromVisual)
{
    temp_dir dir;
    const std::string marker = dir.file("editor-ran");
    write_script(dir.file("fake-visual"),
                 "echo \"$#\" > '" + marker + ".tmp'; mv '" + marker + ".tmp' '" + marker + "'");
    const char* old_visual = std::getenv("VISUAL");
    std::string saved = old_visual ? old_visual : "";
    setenv("VISUAL", dir.file("fake-visual").c_str(), 1);
    EXPECT_TRUE(start_text_editor());
    ASSERT_TRUE(wait_for_file(marker));
    std::ifstream in(marker);
    int argument_count = -1;
    in >> argument_count;
    EXPECT_EQ(argument_count, 0) << "the editor starts with no file";
    if (old_visual)
        setenv("VISUAL", saved.c_str(), 1);
    else
        unsetenv("VISUAL");
}
