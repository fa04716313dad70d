// game/platform.cpp — replay listing with opendir/readdir, the editor choice and a detached start.
#include "game/platform.h"

#include <algorithm>
#include <cerrno>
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

const char* const terminal_emulators[] = { "x-terminal-emulator", "xterm" };
const char* const graphical_editors[] = { "gnome-text-editor", "gedit", "kate", "mousepad",
                                          "xed", "pluma", "leafpad" };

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

std::vector<std::string> choose_editor_command(const editor_environment& env)
{
    auto runnable = [&](const std::string& program) { return env.can_run && env.can_run(program); };

    if (env.visual)
    {
        std::vector<std::string> words = split_words(env.visual);
        if (!words.empty() && runnable(words[0]))
            return words;
    }
    if (env.editor)
    {
        std::vector<std::string> words = split_words(env.editor);
        if (!words.empty() && runnable(words[0]))
        {
            for (const char* terminal : terminal_emulators)
            {
                if (!runnable(terminal))
                    continue;
                std::vector<std::string> command = { terminal, "-e" };
                command.insert(command.end(), words.begin(), words.end());
                return command;
            }
        }
    }
    for (const char* editor : graphical_editors)
        if (runnable(editor))
            return { editor };
    return {};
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

    pid_t child = fork();
    if (child < 0)
        return false;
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
                if (null_fd > 2)
                    close(null_fd);
            }
            // The window system's connection and the game's files are not the editor's.
            closefrom(3);
            execvp(args[0], args.data());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool start_text_editor()
{
    editor_environment env;
    env.visual = std::getenv("VISUAL");
    env.editor = std::getenv("EDITOR");
    env.can_run = program_on_path;
    std::vector<std::string> command = choose_editor_command(env);
    return !command.empty() && start_detached(command);
}
