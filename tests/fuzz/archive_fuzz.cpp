// tests/fuzz/archive_fuzz.cpp — libFuzzer entry for resource archives (open_archive, seek_entry, the registry's archive loads).
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_archive(data, size);
    return 0;
}
