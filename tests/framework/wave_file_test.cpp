// WAVE files: what encode_wave writes reads back, OpenAL's extensible format reads, and damaged
// or foreign files are refused, leaving the target empty.
#include "framework/wave_file.h"

#include <gtest/gtest.h>

#include <functional>

using ovk::wave;

namespace {

// 22050 Hz stereo with six samples, three frames, including both 16-bit extremes, -1 and 0.
wave stereo_fixture()
{
    wave w;
    w.rate = 22050;
    w.channels = 2;
    w.samples = { 0, -1, 32767, -32768, 1234, -4321 };
    return w;
}

// Stores v little-endian at offset at, as WAVE header fields are stored; b must already hold at +
// 4 bytes.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}

}

TEST(WaveFile, ReadsBackWhatItWrites)
{
    wave w = stereo_fixture();
    std::vector<unsigned char> bytes = ovk::encode_wave(w);
    // 44 header bytes plus six samples at two bytes each.
    EXPECT_EQ(bytes.size(), 44u + 12u);
    wave back;
    ASSERT_TRUE(ovk::decode_wave(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, w.samples);
}

TEST(WaveFile, ReadsTheExtensibleFormatAndSkipsOtherChunks)
{
    wave w = stereo_fixture();
    std::vector<unsigned char> plain = ovk::encode_wave(w);
    // "fmt " of 40 bytes with tag 0xFFFE and the PCM sub-format, then a "LIST" chunk of odd length
    // (padded), then the data.
    std::vector<unsigned char> b(plain.begin(), plain.begin() + 36);
    // The fmt size at offset 16 becomes 40: the 16 bytes of the plain body plus the 24 appended
    // next.
    put32(b, 16, 40);
    // The format tag sits at offset 20, low byte first.
    b[20] = 0xfe;
    b[21] = 0xff;
    std::vector<unsigned char> extension = { 22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 16, 0,
                                             0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    b.insert(b.end(), extension.begin(), extension.end());
    // Length 3 with one pad byte, so the reader must skip 4 bytes to land on the data chunk.
    std::vector<unsigned char> list = { 'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0 };
    b.insert(b.end(), list.begin(), list.end());
    b.insert(b.end(), plain.begin() + 36, plain.end());
    wave back;
    ASSERT_TRUE(ovk::decode_wave(b.data(), b.size(), back));
    EXPECT_EQ(back.samples, w.samples);
}

TEST(WaveFile, RefusesWhatItCannotPlay)
{
    const std::vector<unsigned char> good = ovk::encode_wave(stereo_fixture());
    struct damage_case
    {
        std::function<void(std::vector<unsigned char>&)> damage;
        bool readable;
        size_t samples;
        const char* what;
    };
    // Offsets in the plain file: 20 format tag, 22 channel count, 24 rate, 34 bits a sample, 40
    // data length; cutting 5 bytes leaves 7 of the 12 data bytes, one whole 4-byte stereo frame,
    // so 2 samples.
    const damage_case cases[] = {
        { [](auto& b) { b[0] = 'X'; }, false, 0, "not RIFF" },
        { [](auto& b) { b[8] = 'X'; }, false, 0, "not WAVE" },
        { [](auto& b) { b[20] = 3; }, false, 0, "float samples" },
        { [](auto& b) { b[34] = 8; }, false, 0, "8-bit samples" },
        { [](auto& b) { b[22] = 3; }, false, 0, "three channels" },
        { [](auto& b) { b[22] = 0; }, false, 0, "no channels" },
        { [](auto& b) { put32(b, 24, 0); }, false, 0, "rate 0" },
        { [](auto& b) { put32(b, 16, 1000); }, false, 0, "fmt chunk longer than the file" },
        { [](auto& b) { b.resize(36); }, false, 0, "no data chunk" },
        { [](auto& b) { b.resize(10); }, false, 0, "shorter than a header" },
        { [](auto& b) { b.resize(b.size() - 5); }, true, 2, "cut short: the whole frames" },
        { [](auto& b) { put32(b, 40, 0xffffffffu); }, true, 6, "data length unknown (a live recording)" },
    };
    for (const damage_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> b = good;
        c.damage(b);
        // The target starts full, so the checks prove that a refusal empties the samples and
        // zeroes the channels rather than leaving old values.
        wave w = stereo_fixture();
        EXPECT_EQ(ovk::decode_wave(b.data(), b.size(), w), c.readable);
        EXPECT_EQ(w.samples.size(), c.samples);
        if (!c.readable)
        {
            EXPECT_EQ(w.channels, 0);
        }
    }
}
