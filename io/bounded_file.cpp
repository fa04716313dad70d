// io/bounded_file.cpp — non-blocking open, fstat, reads within a bound.
#include "io/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// State for fail_opens_of. While failing_error is not 0, open refuses a path equal to failing_path
// before touching the file system.
std::string failing_path;
int failing_error = 0;

} // namespace

std::string file_outcome_text(const file_outcome& outcome)
{
    switch (outcome.status)
    {
    case file_status::ok: return "read";
    case file_status::not_regular: return "not a regular file";
    case file_status::too_large: return "file too large";
    case file_status::read_failed:
        // read_failed with error 0 comes from read_exactly reaching end of file before the size
        // measured at open.
        if (outcome.error == 0)
            return "file changed while being read";
        break;
    case file_status::missing:
    case file_status::cannot_open: break;
    }
    // missing, cannot_open, and read_failed with an errno all use the system's text for the error.
    return std::strerror(outcome.error);
}

regular_file::~regular_file()
{
    close();
}

void regular_file::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    size = 0;
}

file_outcome regular_file::open(const char* path)
{
    close();
    if (!path)
        return { file_status::missing, ENOENT };
    if (failing_error != 0 && failing_path == path)
        return { file_status::cannot_open, failing_error };
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. Regular files ignore it.
    const int opened = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return { errno == ENOENT ? file_status::missing : file_status::cannot_open, errno };
    struct stat info;
    if (fstat(opened, &info) != 0)
    {
        // Saved before close, which may itself set errno.
        const int error = errno;
        ::close(opened);
        return { file_status::cannot_open, error };
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(opened);
        return { file_status::not_regular, 0 };
    }
    fd = opened;
    // A negative st_size is taken as 0.
    size = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    return {};
}

file_outcome regular_file::read_exactly(void* to, size_t n)
{
    unsigned char* at = static_cast<unsigned char*>(to);
    size_t done = 0;
    while (done < n)
    {
        const ssize_t got = ::read(fd, at + done, n - done);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return { file_status::read_failed, errno };
        }
        // A zero-byte read is end of file. It is reported with error 0, so file_outcome_text can
        // tell it from a failed call.
        if (got == 0)
            return { file_status::read_failed, 0 };
        done += size_t(got);
    }
    return {};
}

file_outcome read_regular_file(const char* path, size_t max_size, std::vector<unsigned char>& bytes,
                               oversize beyond)
{
    bytes.clear();
    regular_file file;
    file_outcome outcome = file.open(path);
    if (!outcome.ok())
        return outcome;
    if (file.size > max_size && beyond == oversize::refuse)
        return { file_status::too_large, 0 };
    // Example: a 100-byte file with max_size 64 and keep_prefix reads 64 bytes. A file that grew
    // after fstat still has only its measured size read.
    const size_t wanted = file.size < max_size ? size_t(file.size) : max_size;
    bytes.resize(wanted);
    outcome = file.read_exactly(bytes.data(), wanted);
    // A shrunken or failing file leaves no partial data in bytes.
    if (!outcome.ok())
        bytes.clear();
    return outcome;
}

FILE* open_regular_stream(const char* path, uint64_t max_size, uint64_t& size, file_outcome& outcome)
{
    regular_file file;
    outcome = file.open(path);
    if (!outcome.ok())
        return nullptr;
    if (file.size > max_size)
    {
        outcome = { file_status::too_large, 0 };
        return nullptr;
    }
    FILE* stream = fdopen(file.fd, "rb");
    if (!stream)
    {
        outcome = { file_status::cannot_open, errno };
        return nullptr;
    }
    size = file.size;
    // Without this, the regular_file destructor would close the descriptor the stream now uses. If
    // fdopen fails, fd is still set, so the destructor closes it.
    file.fd = -1;   // the stream owns it now
    return stream;
}

bool read_stream_bytes(FILE* stream, long size, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (!stream)
        return false;
    unsigned char piece[16384];
    // Example: size 40000 reads pieces of 16384, 16384 and 7232 bytes. The vector grows only by
    // what fread returns.
    while (size < 0 || bytes.size() < size_t(size))
    {
        size_t wanted = sizeof piece;
        if (size >= 0)
            wanted = std::min(wanted, size_t(size) - bytes.size());
        const size_t n = std::fread(piece, 1, wanted, stream);
        bytes.insert(bytes.end(), piece, piece + n);
        if (n < wanted)
            return size < 0 && !std::ferror(stream);
    }
    return true;
}

void fail_opens_of(const char* path, int error)
{
    failing_path = path ? path : "";
    // A null path stores an empty path and error 0, which the check in open never matches.
    failing_error = path ? error : 0;
}
