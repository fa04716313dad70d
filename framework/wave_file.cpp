// framework/wave_file.cpp — writing and reading 16-bit PCM WAVE files.
#include "framework/wave_file.h"

#include "io/byte_order.h"

#include <cstring>

namespace ovk {

namespace {

// Copies the tag's four characters without the terminating NUL.
void put_tag(std::vector<unsigned char>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)tag[i]);
}

}

std::vector<unsigned char> encode_wave(const wave& w)
{
    // Two bytes per 16-bit sample; a block is one frame, so 4 bytes for stereo.
    const uint32_t data_bytes = uint32_t(w.samples.size() * 2);
    const uint32_t block = uint32_t(w.channels) * 2;
    std::vector<unsigned char> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for
    // the data header, then the data, hence 36 plus data bytes.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);                            // PCM
    put_u16(out, uint16_t(w.channels));
    put_u32(out, uint32_t(w.rate));
    put_u32(out, uint32_t(w.rate) * block);     // bytes per second
    put_u16(out, uint16_t(block));
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (int16_t s : w.samples)
        put_u16(out, uint16_t(s));
    return out;
}

bool decode_wave(const unsigned char* data, size_t size, wave& out)
{
    out = wave{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    wave w;
    // Chunks start after the 12-byte RIFF header; each has a 4-byte tag and a 4-byte little-endian
    // length.
    size_t pos = 12;
    // The subtraction cannot wrap, because the check after each advance keeps pos at or below
    // size.
    while (size - pos >= 8)
    {
        const unsigned char* chunk = data + pos;
        const size_t length = get_u32(chunk + 4);
        const size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (length < 16 || length > available)
                return false;
            const unsigned char* f = chunk + 8;
            const uint32_t channels = get_u16(f + 2), rate = get_u32(f + 4), bits = get_u16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE (OpenAL's file writer uses it) names PCM in its sub-format.
            const uint32_t tag = get_u16(f);
            // The extensible form's sub-format starts 24 bytes into the fmt body and needs a body
            // of at least 40 bytes; its first two bytes must name PCM.
            const bool pcm = tag == 1 || (tag == 0xfffe && length >= 40 && get_u16(f + 24) == 1);
            // The block align at offset 12 must be channels times two, so 4 for stereo.
            if (!pcm || bits != 16 || channels < 1 || channels > max_wave_channels
                || rate < 1 || rate > 384000 || get_u16(f + 12) != channels * 2)
                return false;
            w.channels = int32_t(channels);
            w.rate = int32_t(rate);
            have_format = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!have_format)
                return false;
            const size_t frame_bytes = size_t(w.channels) * 2;
            // A data chunk longer than the file is read only as far as the file goes, rounded down
            // to whole frames: 10 stereo bytes left give 8 bytes, four samples.
            const size_t usable = (length < available ? length : available) / frame_bytes * frame_bytes;
            w.samples.resize(usable / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = int16_t(get_u16(chunk + 8 + 2 * i));
            out = std::move(w);
            return true;
        }
        if (length > available)
            return false;
        pos += 8 + length + (length & 1);       // chunks are padded to an even length
        if (pos > size)
            return false;
    }
    // The chunks ran out before any data chunk, so the file is refused and `out` stays empty.
    return false;
}

}
