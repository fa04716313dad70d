// tests/io/bounded_file_test.cpp — opening without blocking, regular files only, reads within a
// bound.
#include "io/bounded_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A test that would hang without the fix fails after a few seconds instead of waiting for ctest.
struct hang_guard
{
    // If a call blocks, SIGALRM's default action ends the process after 20 seconds; the destructor
    // cancels the pending alarm when the test finishes.
    hang_guard() { alarm(20); }
    ~hang_guard() { alarm(0); }
};

// Clearing the injected open failure in a destructor also runs when an ASSERT leaves the test
// early, so the failure cannot reach later tests.
struct fail_opens_off
{
    ~fail_opens_off() { fail_opens_of(nullptr, 0); }
};

} // namespace

TEST(BoundedFile, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    hang_guard guard;
    fail_opens_off reset;
    temp_dir dir;
    // The FIFO has no writer, so a blocking open of it would never return.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    { std::ofstream(dir.file("plain")) << "abc"; }
    // "denied" is never created: the EACCES comes from the injected failure, not from real
    // permissions.
    fail_opens_of(dir.file("denied").c_str(), EACCES);

    struct open_case { std::string path; file_status status; int error; const char* text; };
    // "plain/below" treats a regular file as a directory and gives ENOTDIR; the directory, FIFO
    // and devices are refused as not_regular with error 0.
    const open_case cases[] = {
        { dir.file("plain"), file_status::ok, 0, "read" },
        { dir.file("absent"), file_status::missing, ENOENT, "No such file or directory" },
        { dir.file("plain/below"), file_status::cannot_open, ENOTDIR, "Not a directory" },
        { dir.file("denied"), file_status::cannot_open, EACCES, "Permission denied" },
        { dir.path, file_status::not_regular, 0, "not a regular file" },
        { dir.file("fifo"), file_status::not_regular, 0, "not a regular file" },  // no writer: open would wait
        { "/dev/zero", file_status::not_regular, 0, "not a regular file" },      // endless
        { "/dev/null", file_status::not_regular, 0, "not a regular file" },
    };
    for (const open_case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The vector starts with a stray byte, so the size check shows it is replaced by the 3
        // bytes of "abc" on success and left empty on any failure.
        std::vector<unsigned char> bytes = { 9 };
        const file_outcome got = read_regular_file(c.path.c_str(), 100, bytes);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(file_outcome_text(got), c.text);
        EXPECT_EQ(bytes.size(), got.ok() ? 3u : 0u);

        // Preset to 7 so the check below proves the stream call wrote the measured size 3.
        uint64_t size = 7;
        file_outcome streamed;
        FILE* stream = open_regular_stream(c.path.c_str(), 100, size, streamed);
        EXPECT_EQ(streamed.status, c.status);
        // The stream opens in exactly the cases where the whole-file read succeeds.
        EXPECT_EQ(stream != nullptr, got.ok());
        if (stream)
        {
            EXPECT_EQ(size, 3u);
            EXPECT_EQ(std::fgetc(stream), 'a') << "the stream starts at the first byte";
            std::fclose(stream);
        }
    }
}

// With refuse, a file of 10 bytes passes a maximum of 10 or 11 but fails a maximum of 9 with
// nothing kept; with keep_prefix, a maximum of 4 keeps "0123" and a maximum of 0 succeeds with no
// bytes.
TEST(BoundedFile, ReadsWithinTheCallersMaximum)
{
    temp_dir dir;
    const std::string path = dir.file("data");
    { std::ofstream(path) << "0123456789"; }
    struct bound_case { size_t max; oversize beyond; file_status status; std::string read; };
    const bound_case cases[] = {
        { 10, oversize::refuse, file_status::ok, "0123456789" },
        { 11, oversize::refuse, file_status::ok, "0123456789" },
        { 9, oversize::refuse, file_status::too_large, "" },
        { 4, oversize::keep_prefix, file_status::ok, "0123" },
        { 0, oversize::keep_prefix, file_status::ok, "" },
    };
    for (const bound_case& c : cases)
    {
        SCOPED_TRACE(c.max);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(read_regular_file(path.c_str(), c.max, bytes, c.beyond).status, c.status);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read);
    }
    uint64_t size = 0;
    file_outcome outcome;
    // The stream opener applies the same bound: a maximum of 9 refuses the 10-byte file.
    EXPECT_EQ(open_regular_stream(path.c_str(), 9, size, outcome), nullptr);
    EXPECT_EQ(outcome.status, file_status::too_large);

    // Sparse: a huge measured size is refused before anything is allocated or read.
    const std::string sparse = dir.file("sparse");
    { std::ofstream(sparse) << ""; }
    // The file is given a size of 2^40 bytes without data being written, far over the 1 << 20
    // maximum below.
    ASSERT_EQ(truncate(sparse.c_str(), off_t(1) << 40), 0);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(read_regular_file(sparse.c_str(), 1 << 20, bytes).status, file_status::too_large);
}

// A loader's stream: exactly `size` bytes, in pieces larger and smaller than one read, or all of
// it for a negative size; a stream that ends early is a failure, never bytes made up.
TEST(BoundedFile, ReadsAStreamToItsSizeOrItsEnd)
{
    // The repeating a to z pattern makes a piece read into the wrong place show up in the
    // substring comparison.
    std::string content(40000, 'x');       // more than two of the reader's pieces
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 26);
    struct stream_case { long size; bool ok; size_t read; const char* what; };
    const stream_case cases[] = {
        { 0, true, 0, "nothing asked" },
        { 5, true, 5, "a few bytes, the rest left" },
        { 40000, true, 40000, "exactly the stream" },
        { 40001, false, 40000, "one past its end" },
        { -1, true, 40000, "to the end" },
    };
    for (const stream_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // fmemopen serves the string as a read-only FILE stream without touching the disk.
        FILE* stream = fmemopen(content.data(), content.size(), "rb");
        ASSERT_NE(stream, nullptr);
        // The stray starting byte must be replaced by the read, never kept in front of it.
        std::vector<unsigned char> bytes = { 9 };
        // Asking for 40001 bytes fails, yet the 40000 bytes that were there are left in the
        // vector.
        EXPECT_EQ(read_stream_bytes(stream, c.size, bytes), c.ok);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content.substr(0, c.read));
        std::fclose(stream);
    }
    std::vector<unsigned char> bytes = { 9 };
    // A null stream fails and leaves the vector empty.
    EXPECT_FALSE(read_stream_bytes(nullptr, 3, bytes));
    EXPECT_TRUE(bytes.empty());
}
