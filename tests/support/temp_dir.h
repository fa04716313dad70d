// tests/support/temp_dir.h — a fresh temporary directory per test, removed afterwards.
#pragma once

#include <string>
#include <vector>

struct temp_dir
{
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    // path + "/" + name
    std::string file(const std::string& name) const;
    std::string path;
};

// The source tree (for shipped data) and the build tree (for built tools).
const char* source_dir();
const char* binary_dir();

// The whole file at `path`; empty when it cannot be read.
std::vector<unsigned char> file_bytes(const std::string& path);
