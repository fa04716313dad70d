// framework/wave_file.h — RIFF WAVE files of 16-bit PCM samples: the sounds the game plays, made by
// tools/make_sounds, and what OpenAL Soft's file writer records for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovk {

const int max_wave_channels = 2;

struct wave
{
    int32_t rate = 0;               // frames per second
    int32_t channels = 0;           // 1 or 2
    std::vector<int16_t> samples;   // interleaved, channels per frame
};

// The 44-byte canonical header ("RIFF", "WAVE", "fmt " of 16 bytes, "data") and the samples,
// little-endian.
std::vector<unsigned char> encode_wave(const wave& w);

// Reads a WAVE file of 16-bit PCM (plain or in the extensible format) with 1 or 2 channels at 1 to 384000 frames per second. Chunks
// other than "fmt " and "data" are skipped. A data chunk that claims more bytes than the file has
// (a recording cut short) is read as far as whole frames go. False, leaving `out` empty, for
// anything else.
[[nodiscard]] bool decode_wave(const unsigned char* data, size_t size, wave& out);

}
