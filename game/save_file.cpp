// game/save_file.cpp — bounded whole-file reads; saves by temporary file, flush, fsync, rename.
#include "game/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long long failure_after = -1;

// Writes everything or fails; short writes and interrupted calls are continued.
bool write_all(int fd, const unsigned char* data, size_t size)
{
    size_t limit = size;
    bool injected = false;
    if (failure_after >= 0 && static_cast<unsigned long long>(failure_after) < size)
    {
        limit = static_cast<size_t>(failure_after);
        injected = true;
    }
    size_t done = 0;
    while (done < limit)
    {
        ssize_t n = write(fd, data + done, limit - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (injected)
        errno = ENOSPC;
    return !injected;
}

std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The rename itself lives in the directory; without this a power cut can still undo it.
void sync_directory(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// The file a save must replace: `path` itself, or, when it is a symbolic link (or a chain of
// them), the file it finally names, which need not exist yet. Renaming over the link itself
// would turn it into a plain file.
bool resolve_links(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char link[4096];
        const ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || size_t(n) >= sizeof link)
        {
            if (n > 0)
                errno = ENAMETOOLONG;
            return false;
        }
        const std::string named(link, size_t(n));
        // A relative link is relative to the directory that holds it.
        const size_t slash = target.rfind('/');
        if (named[0] == '/' || slash == std::string::npos)
            target = named;
        else
            target = target.substr(0, slash + 1) + named;
    }
    errno = ELOOP;  // a loop of links, as the system itself would report
    return false;
}

} // namespace

bool read_file_bytes(const char* path, std::vector<unsigned char>& bytes, size_t max_size,
                     file_outcome* outcome)
{
    const file_outcome read = read_regular_file(path, max_size, bytes, oversize::keep_prefix);
    if (outcome)
        *outcome = read;
    return read.ok();
}

bool write_file_atomically(const char* path, const void* data, size_t size)
{
    if (!path || !*path)
    {
        errno = EINVAL;
        return false;
    }
    std::string target;
    if (!resolve_links(path, target))
        return false;
    // Same directory as the target, so the rename never crosses file systems; the process id keeps
    // two running programs from sharing one temporary file.
    const std::string temporary = target + "." + std::to_string(getpid()) + ".tmp";

    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The first failure's errno is the one the caller reports; the clean-up must not replace it.
    bool ok = write_all(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    sync_directory(directory_of(target));
    return true;
}

bool ensure_directory(const char* path, unsigned mode)
{
    if (!path || !*path)
    {
        errno = EINVAL;
        return false;
    }
    if (mkdir(path, mode_t(mode)) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    if (stat(path, &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

void report_save_failure(const char* path, int error)
{
    std::printf("could not save %s: %s\n", path, std::strerror(error));
    std::fflush(stdout);
}

void fail_saves_after(long long bytes)
{
    failure_after = bytes;
}
