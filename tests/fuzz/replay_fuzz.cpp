// tests/fuzz/replay_fuzz.cpp — libFuzzer entry for replay files (read_replay_memory).
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_replay(data, size);
    return 0;
}
