// game/platform.cpp — replay listing with opendir/readdir, the editor choice and a detached start.
#include "game/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char replay_extension[] = ".rek";

bool ends_with_replay_extension(const char* name)
{
    size_t n = std::strlen(name), e = sizeof replay_extension - 1;
    return n >= e && std::strcmp(name + n - e, replay_extension) == 0;
}

std::vector<std::string> split_words(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text; *c; ++c)
    {
        if (*c == ' ' || *c == '\t' || *c == '\n')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += *c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Each terminal emulator with the words that make it run a command given as separate words.
struct terminal_emulator
{
    const char* program;
    std::vector<std::string> run;
};
const terminal_emulator terminal_emulators[] = {
    { "x-terminal-emulator", { "-e" } },
    { "gnome-terminal", { "--" } },
    { "konsole", { "-e" } },
    { "xfce4-terminal", { "-x" } },
    { "mate-terminal", { "-x" } },
    { "alacritty", { "-e" } },
    { "kitty", {} },
    { "xterm", { "-e" } },
    { "urxvt", { "-e" } },
};
const char* const graphical_editors[] = { "gnome-text-editor", "gedit", "kate", "mousepad",
                                          "xed", "pluma", "leafpad" };
// Editors that open their own window although nobody looks for them unasked.
const char* const other_graphical_editors[] = { "gvim", "code", "codium", "subl", "geany", "kwrite" };

bool is_graphical_editor(const std::string& program)
{
    const size_t slash = program.rfind('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    for (const char* e : graphical_editors)
        if (name == e)
            return true;
    for (const char* e : other_graphical_editors)
        if (name == e)
            return true;
    return false;
}

}

std::vector<std::string> list_replay_files(const char* directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory);
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
    {
        if (!ends_with_replay_extension(entry->d_name))
            continue;
        // d_type is not filled in on every file system; stat answers for all (and follows a link
        // to the file it names).
        std::string path = std::string(directory) + "/" + entry->d_name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<std::string>> editor_commands(const editor_environment& env)
{
    auto runnable = [&](const std::string& program) { return env.can_run && env.can_run(program); };
    std::vector<std::vector<std::string>> commands;

    // A terminal editor started without a terminal finds none: its screen codes would go to the
    // game's output and it would wait for input that never comes.
    const terminal_emulator* terminal = nullptr;
    for (const terminal_emulator& t : terminal_emulators)
        if (!terminal && runnable(t.program))
            terminal = &t;

    for (const char* variable : { env.visual, env.editor })
    {
        if (!variable)
            continue;
        std::vector<std::string> words = split_words(variable);
        if (words.empty() || !runnable(words[0]))
            continue;
        if (is_graphical_editor(words[0]))
            commands.push_back(words);
        else if (terminal)
        {
            std::vector<std::string> command = { terminal->program };
            command.insert(command.end(), terminal->run.begin(), terminal->run.end());
            command.insert(command.end(), words.begin(), words.end());
            commands.push_back(command);
        }
    }
    for (const char* editor : graphical_editors)
        if (runnable(editor))
            commands.push_back({ editor });
    return commands;
}

std::vector<std::string> choose_editor_command(const editor_environment& env)
{
    std::vector<std::vector<std::string>> commands = editor_commands(env);
    return commands.empty() ? std::vector<std::string>{} : commands.front();
}

bool program_on_path(const std::string& program)
{
    if (program.empty())
        return false;
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string directories = path;
    size_t start = 0;
    while (start <= directories.size())
    {
        size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string dir = directories.substr(start, end - start);
        // An empty entry means the current directory.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
            && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool start_detached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    // Everything the children need is made before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The program's child writes errno here when exec fails; a successful exec closes the pipe
    // (close-on-exec) and the parent reads nothing.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;

    pid_t child = fork();
    if (child < 0)
    {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0)
    {
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0)
        {
            int null_fd = open("/dev/null", O_RDONLY);
            if (null_fd >= 0)
            {
                dup2(null_fd, 0);
                if (null_fd > 2 && null_fd != report[1])
                    close(null_fd);
            }
            // The window system's connection and the game's files are not the editor's; only
            // the report pipe stays, as descriptor 3, until the exec closes it.
            int report_fd = report[1];
            if (report_fd != 3)
            {
                report_fd = dup2(report_fd, 3);
                if (report_fd == 3)
                    fcntl(3, F_SETFD, FD_CLOEXEC);
            }
            closefrom(4);
            execvp(args[0], args.data());
            int error = errno;
            if (report_fd == 3)
                (void)!write(3, &error, sizeof error);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Ends at the exec (nothing read) or with the child's errno; the grandchild holds the only
    // other write end.
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
    {
    }
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool start_text_editor()
{
    editor_environment env;
    env.visual = std::getenv("VISUAL");
    env.editor = std::getenv("EDITOR");
    env.can_run = program_on_path;
    for (const std::vector<std::string>& command : editor_commands(env))
        if (start_detached(command))
            return true;
    std::printf("no text editor could be started (set VISUAL or EDITOR, or install a terminal "
                "emulator or a graphical editor)\n");
    std::fflush(stdout);
    return false;
}
