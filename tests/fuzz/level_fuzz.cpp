// tests/fuzz/level_fuzz.cpp — libFuzzer entry for level files (read_level_memory), and the physics behind an accepted one.
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_level(data, size);
    return 0;
}
