// tests/support/temp_dir.cpp — temporary directories for file tests.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

temp_dir::temp_dir()
{
    // mkdtemp writes the unique name over the XXXXXX, so the pattern is a writable array, not a
    // string literal.
    char pattern[] = "/tmp/radirav-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    // When mkdtemp fails the path falls back to /tmp itself, which the destructor then does not
    // remove.
    path = made ? made : "/tmp";
}

temp_dir::~temp_dir()
{
    if (path != "/tmp")
    {
        std::error_code ignored;
        // The error_code overload reports a failure there instead of throwing out of a destructor.
        std::filesystem::remove_all(path, ignored);
    }
}

std::string temp_dir::file(const std::string& name) const
{
    return path + "/" + name;
}

const char* source_dir() { return RADIRAV_SOURCE_DIR; }
const char* binary_dir() { return RADIRAV_BINARY_DIR; }

std::vector<unsigned char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}
