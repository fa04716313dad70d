// tests/fuzz/text_fuzz.cpp — libFuzzer entry for text files (read_text_lines) and the chat lines made from them.
#include "tests/fuzz/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)fuzz::feed_text(data, size);
    return 0;
}
