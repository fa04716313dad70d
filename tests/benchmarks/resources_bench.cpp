// tests/benchmarks/resources_bench.cpp — cost of loading: a game-sized set of textures through a
// fresh registry (cold: decode and upload every file), one large PNG decoded without GL, and a
// realistic 95-glyph font read into its atlas. Needs a display (Xvfb) for the GL context.
#include "framework/font.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "framework/texture.h"
#include "io/byte_order.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pictures that compress like drawn art rather than noise: smooth gradients with some detail.
std::vector<unsigned char> picture(int width, int height, int channels)
{
    // Each colour channel is 128 + 100·sin(…) plus (x·7 + y·13) % 23, which is 0 to 22, so the
    // values stay within 28 to 250 and fit a byte. Alpha is 255 inside a circle whose squared
    // radius is below width·height/5; for helmet.png, 32 × 32, that is 204, a radius of about 14.
    std::vector<unsigned char> pixels(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(size_t(y) * width + x) * channels + c] = (unsigned char)(
                    c == 3 ? ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) <
                                      width * height / 5
                                  ? 255
                                  : 0)
                           : 128 + 100 * std::sin(x * 0.05 * (c + 1) + y * 0.031) +
                                 ((x * 7 + y * 13) % 23));
    return pixels;
}

// rgba picks four channels and an alpha PNG, and otherwise three channels.
struct texture_file
{
    const char* name;
    int width, height;
    bool rgba;
};

// Roughly the game's own set: sky and ground, three sprite sheets, ten bike and rider parts,
// and the menu's pictures.
const texture_file game_set[] = {
    { "SKY.PNG", 512, 512, false },     { "GROUND.PNG", 256, 256, false },
    { "QFOOD1.PNG", 400, 40, true },    { "QEXIT.PNG", 400, 40, true },
    { "QKILLER.PNG", 400, 40, true },   { "Q1BIKE.PNG", 380, 250, true },
    { "Q1SUSP1.PNG", 250, 24, true },   { "Q1SUSP2.PNG", 200, 28, true },
    { "Q1WHEEL.PNG", 160, 160, true },  { "Q1HEAD.PNG", 96, 96, true },
    { "Q1BODY.PNG", 220, 180, true },   { "Q1FORARM.PNG", 210, 68, true },
    { "Q1UP_ARM.PNG", 170, 74, true },  { "Q1THIGH.PNG", 160, 60, true },
    { "Q1LEG.PNG", 160, 90, true },     { "menubg.png", 800, 600, false },
    { "radirav.png", 400, 120, true },  { "helmet.png", 32, 32, true },
};

// Writes every file of the game set once into a temporary directory and sums their sizes on disk
// for the throughput figures.
struct texture_set
{
    temp_dir dir;
    std::vector<std::string> paths;
    long bytes = 0;
    texture_set()
    {
        for (const texture_file& f : game_set)
        {
            paths.push_back(dir.file(f.name));
            const auto pixels = picture(f.width, f.height, f.rgba ? 4 : 3);
            // A set that cannot be written would leave nothing to measure, so the run stops.
            if (!ovk::write_png(paths.back().c_str(), pixels.data(), f.width, f.height, f.rgba))
                std::abort();
            // The size is found by seeking to the end of the file just written.
            FILE* in = std::fopen(paths.back().c_str(), "rb");
            std::fseek(in, 0, SEEK_END);
            bytes += std::ftell(in);
            std::fclose(in);
        }
    }
};

// Releases the texture's GL name and display list.
void delete_gl_names(const ovk::texture& t)
{
    glDeleteTextures(1, &t.gl_name);
    glDeleteLists(t.display_list, 1);
}

void BM_LoadGameTexturesCold(benchmark::State& state)
{
    // Uploading needs a current GL context; the window only provides one.
    test_gl_window(64, 64);
    static texture_set set;
    for (auto _ : state)
    {
        // A fresh registry on each iteration means no file is already loaded, so every texture is
        // decoded and uploaded.
        ovk::resource_registry registry;
        for (const std::string& path : set.paths)
        {
            ovk::texture* t = registry.load_texture(path);
            if (!t)
                std::abort();
            benchmark::DoNotOptimize(t->gl_name);
        }
        glFinish();
        // Freeing the GL names is kept out of the timing.
        state.PauseTiming();
        // Textures leave their GL names to the context; a benchmark loop must not pile them up.
        for (const std::string& path : set.paths)
            delete_gl_names(*static_cast<ovk::texture*>(registry.find(path)));
        state.ResumeTiming();
    }
    state.counters["files"] = double(set.paths.size());
    state.counters["file_bytes"] = double(set.bytes);
    // Throughput is the PNG bytes on disk per iteration.
    state.SetBytesProcessed(state.iterations() * set.bytes);
}
BENCHMARK(BM_LoadGameTexturesCold)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestPng(benchmark::State& state)
{
    temp_dir dir;
    const std::string path = dir.file("menubg.png");
    // The same size and channels as menubg.png, the largest picture in the set.
    const auto pixels = picture(800, 600, 3);
    if (!ovk::write_png(path.c_str(), pixels.data(), 800, 600, false))
        std::abort();
    for (auto _ : state)
    {
        FILE* in = std::fopen(path.c_str(), "rb");
        std::unique_ptr<ovk::texture> t(ovk::decode_png(in));
        std::fclose(in);
        if (!t)
            std::abort();
        benchmark::DoNotOptimize(t->pixels.get());
    }
}
BENCHMARK(BM_DecodeLargestPng)->Unit(benchmark::kMillisecond);

// The printable ASCII set, 95 glyphs of 5 to 9 by 11 pixels, each a pattern of alternating runs
// the way a drawn letter codes: several runs per row.
std::vector<unsigned char> realistic_font()
{
    std::vector<unsigned char> out = { 0, 0, 0, 0 };
    put_u16(out, 95);
    for (int code = 32; code < 127; ++code)
    {
        // Width is 5 + code % 5, from 5 to 9, and height is 11; rise is 0 when the code divides by
        // 7 and 2 otherwise. Code 70 gives width 5 and rise 0.
        const unsigned w = 5 + unsigned(code % 5), h = 11, rise = code % 7 == 0 ? 0 : 2;
        out.insert(out.end(), 7, 0);
        out.push_back((unsigned char)code);
        put_u16(out, rise);
        out.push_back(0);
        put_u16(out, w);
        put_u16(out, h);
        // w·h + 7 zero bytes come before the runs, as in the render benchmark's font.
        out.insert(out.end(), size_t(w) * h + 7, 0);
        std::vector<unsigned char> runs;
        for (unsigned row = 0; row < h; ++row)
        {
            unsigned column = 0;
            bool opaque = (row + unsigned(code)) % 2 == 0;
            while (column < w)
            {
                // Runs are 1 to 3 long, cut to fit the row. For code 65, width 5, row 0, the row
                // starts transparent: a run of 1 + 65 % 3 = 3, then min(2, 1 + 68 % 3) = 2 opaque.
                const unsigned count = std::min(w - column, 1 + (row * 3 + column + unsigned(code)) % 3);
                runs.push_back(opaque ? 'Y' : 'N');
                runs.push_back((unsigned char)count);
                column += count;
                opaque = !opaque;
            }
        }
        // The run bytes are preceded by their count.
        put_u16(out, unsigned(runs.size()));
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return out;
}

void BM_ReadFont(benchmark::State& state)
{
    // read_font builds a GL atlas, so a context must be current.
    test_gl_window(64, 64);
    temp_dir dir;
    const std::string path = dir.file("small.abc");
    const std::vector<unsigned char> file = realistic_font();
    // The file is written once, outside the timing.
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    for (auto _ : state)
    {
        FILE* in = std::fopen(path.c_str(), "rb");
        std::unique_ptr<ovk::font> f(ovk::read_font(in, long(file.size()), "small.abc"));
        std::fclose(in);
        if (!f)
            std::abort();
        glFinish();
        state.PauseTiming();
        // The atlas's GL names are freed while the timer is paused, so repeated reads do not pile
        // them up.
        delete_gl_names(*f->atlas);
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_ReadFont)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
