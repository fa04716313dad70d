// framework/stream_reader.cpp — bounded stream reads.
#include "framework/stream_reader.h"

#include <algorithm>

namespace ovk {

// Reads in 16384-byte pieces, so the vector only ever grows by bytes really read: a size of 20000
// asks for 16384, then 3616.
bool read_stream_bytes(FILE* stream, long size, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (!stream)
        return false;
    unsigned char piece[16384];
    while (size < 0 || bytes.size() < size_t(size))
    {
        size_t wanted = sizeof piece;
        if (size >= 0)
            wanted = std::min(wanted, size_t(size) - bytes.size());
        const size_t n = std::fread(piece, 1, wanted, stream);
        bytes.insert(bytes.end(), piece, piece + n);
        // A short read ends the loop: with a known size the stream ended early, so false; with a
        // negative size it is the end sought, true unless ferror reports a failure.
        if (n < wanted)
            return size < 0 && !std::ferror(stream);
    }
    return true;
}

}
