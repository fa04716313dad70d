// tests/fuzz/font_fuzz.cpp — libFuzzer entry for font files (parse_font, no GL).
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_font(data, size);
    return 0;
}
