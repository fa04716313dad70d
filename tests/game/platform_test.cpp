// Platform layer: the replay listing, the editor choice, and a detached start that neither blocks
// nor leaves a zombie.
#include "game/platform.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A terminal editor in $VISUAL used to be started bare: without a terminal nothing opened, its
// screen codes went to the game's output, and the graphical editors were never tried.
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
        { "a graphical VISUAL as it stands, words split", "code --new-window", "vim", desktop,
          { "code", "--new-window" } },
        { "a graphical VISUAL by its path", "/opt/bin/gedit", nullptr, { "/opt/bin/gedit" },
          { "/opt/bin/gedit" } },
        { "a terminal VISUAL in a terminal", "vim", nullptr, desktop,
          { "x-terminal-emulator", "-e", "vim" } },
        { "VISUAL blank falls through to EDITOR in a terminal", "  ", "vim", desktop,
          { "x-terminal-emulator", "-e", "vim" } },
        { "VISUAL not installed", "subl", "vim -n", desktop,
          { "x-terminal-emulator", "-e", "vim", "-n" } },
        { "the first usual terminal without the alternative", "vim", nullptr,
          { "xterm", "konsole", "vim" }, { "konsole", "-e", "vim" } },
        { "a terminal that takes the command after --", "vim", nullptr, { "gnome-terminal", "vim" },
          { "gnome-terminal", "--", "vim" } },
        { "a terminal VISUAL without any terminal: a graphical EDITOR next", "vim", "kate",
          { "vim", "kate", "gedit" }, { "kate" } },
        { "EDITOR without any terminal", nullptr, "vim", { "vim", "kate", "gedit" }, { "gedit" } },
        { "EDITOR not installed", nullptr, "nano", desktop, { "gedit" } },
        { "the graphical editors in order", nullptr, nullptr, { "leafpad", "mousepad", "kate" },
          { "kate" } },
        { "the last graphical editor", nullptr, nullptr, { "leafpad" }, { "leafpad" } },
        { "nothing usable", "", "", { "xterm" }, {} },
        { "a terminal editor and no terminal", "vim", "nano", { "vim", "nano" }, {} },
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

    // What follows the first choice, for when it cannot be started.
    editor_environment env;
    env.visual = "vim";
    env.editor = "nano";
    const std::set<std::string> installed = { "xterm", "vim", "nano", "kate", "leafpad" };
    env.can_run = [&](const std::string& p) { return installed.count(p) > 0; };
    const std::vector<std::vector<std::string>> expected = {
        { "xterm", "-e", "vim" }, { "xterm", "-e", "nano" }, { "kate" }, { "leafpad" } };
    EXPECT_EQ(editor_commands(env), expected);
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

    // A program that cannot be executed is reported, so that the next choice can be tried.
    EXPECT_FALSE(start_detached({ dir.file("no-such-program") }));
    write_script(dir.file("bad-interpreter"), "exit 0");
    std::ofstream(dir.file("bad-interpreter")) << "#!/no/such/shell\n";
    EXPECT_FALSE(start_detached({ dir.file("bad-interpreter") }));
    EXPECT_FALSE(start_detached({}));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind by a failed start";
}

// The environment of one test: VISUAL, EDITOR and PATH as given, put back afterwards.
struct editor_variables
{
    struct saved
    {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<saved> old;

    editor_variables(const char* visual, const char* editor, const std::string& path)
    {
        for (const char* name : { "VISUAL", "EDITOR", "PATH" })
        {
            const char* v = std::getenv(name);
            old.push_back({ name, v != nullptr, v ? v : "" });
        }
        put("VISUAL", visual);
        put("EDITOR", editor);
        put("PATH", path.c_str());
    }
    ~editor_variables()
    {
        for (const saved& s : old)
            put(s.name, s.set ? s.value.c_str() : nullptr);
    }
    static void put(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

// A terminal editor in VISUAL starts inside the terminal emulator, with no file.
TEST(DetachedStart, TextEditorFromVisualInATerminal)
{
    temp_dir dir;
    const std::string marker = dir.file("editor-ran"), terminal_marker = dir.file("terminal-ran");
    write_script(dir.file("fake-visual"),
                 "echo \"$#\" > '" + marker + ".tmp'; mv '" + marker + ".tmp' '" + marker + "'");
    // Records its arguments, then runs what follows "-e".
    write_script(dir.file("x-terminal-emulator"), "echo \"$@\" > '" + terminal_marker + ".tmp'; mv '"
                                                      + terminal_marker + ".tmp' '" + terminal_marker
                                                      + "'\nshift\nexec \"$@\"");
    editor_variables env(dir.file("fake-visual").c_str(), nullptr, dir.path + ":/usr/bin:/bin");
    EXPECT_TRUE(start_text_editor());
    ASSERT_TRUE(wait_for_file(marker));
    ASSERT_TRUE(wait_for_file(terminal_marker));
    std::ifstream in(marker);
    int argument_count = -1;
    in >> argument_count;
    EXPECT_EQ(argument_count, 0) << "the editor starts with no file";
    std::ifstream terminal_in(terminal_marker);
    std::string terminal_arguments;
    std::getline(terminal_in, terminal_arguments);
    EXPECT_EQ(terminal_arguments, "-e " + dir.file("fake-visual"));
}

// A choice that cannot be started gives way to the next; when none starts, one line says so.
TEST(DetachedStart, NextChoiceThenOneLine)
{
    temp_dir dir;
    const std::string marker = dir.file("gedit-ran");
    write_script(dir.file("gvim"), "exit 0");
    std::ofstream(dir.file("gvim")) << "#!/no/such/shell\n";      // executable, but cannot start
    write_script(dir.file("gedit"), "touch '" + marker + "'");
    {
        editor_variables env(dir.file("gvim").c_str(), nullptr, dir.path + ":/usr/bin:/bin");
        EXPECT_TRUE(start_text_editor());
        EXPECT_TRUE(wait_for_file(marker)) << "the graphical editor after the broken VISUAL";
    }
    temp_dir empty;
    editor_variables env("vim", "nano", empty.path);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(start_text_editor());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.rfind("no text editor could be started", 0), 0u) << out;
}
