// tests/fuzz/png_fuzz.cpp — libFuzzer entry for PNG images (decode_png, no GL).
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_png(data, size);
    return 0;
}
