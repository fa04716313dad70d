// tests/fuzz/progress_fuzz.cpp — libFuzzer entry for progress files (parse_progress) and the key bindings they hold.
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_progress(data, size);
    return 0;
}
