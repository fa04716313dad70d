// framework/stream_reader.h — reading a stream's bytes with a bound. Needs no window or GL: the
// archive uses it in the headless tools, the resource loaders in the game.
#pragma once

#include "framework/framework_only.h"

#include <cstdio>
#include <vector>

namespace ovk {

// Reads `size` bytes for a loader (to the end of the stream when size is negative) in pieces, so
// a size that is wrong — a directory measures as huge — never sizes an allocation by itself. False
// when the stream ends early or fails.
[[nodiscard]] bool read_stream_bytes(FILE* stream, long size, std::vector<unsigned char>& bytes);

}
