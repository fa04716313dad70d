// tests/benchmarks/render_bench.cpp — drawing cost under Mesa's software renderer at 800 × 600:
// whole frames of a large level (sky and ground lists, objects, bike and rider, clocks, chat), the
// same with a best run's ghost, and building that level's meshes and display lists. Needs a
// display (Xvfb) for the GL context.
#include "framework/context.h"
#include "framework/draw.h"
#include "framework/font.h"
#include "framework/gl.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "level/level.h"
#include "level/level_mesh.h"
#include "physics/physics_world.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_levels.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The 800 × 600 size serves both the GL context and the HUD layout, so the frames are drawn at the
// size the header names.
const int W = 800, H = 600;

// The long level through the encoder and reader: a 1000-vertex outline, 300 rocks, 120 objects.
level bench_level()
{
    // The argument to large_level picks the generated level. The encoder and reader round trip
    // makes the benchmark draw what a read level holds.
    level lev = large_level(6);
    std::strcpy(lev.level_name, "bench");
    std::vector<unsigned char> bytes = encode_level(lev);
    level read;
    // A failed read is only reported on stderr; the function still returns whatever read holds.
    if (!read_level_memory(read, bytes.data(), bytes.size()))
        std::fprintf(stderr, "the benchmark level did not read back\n");
    // Sets active on every object except the start object.
    for (level_object& o : read.objects)
        o.active = o.kind != object_start;
    return read;
}

// Builds a w × h ARGB texture from a per-pixel colour function. The three colour bytes mix x, y
// and the seed, so textures made with different seeds differ.
std::unique_ptr<ovk::texture> picture(int w, int h, unsigned seed, bool with_alpha)
{
    return argb_texture(w, h, [&](int x, int y) {
        bool inside = (x - w / 2) * (x - w / 2) * h * h + (y - h / 2) * (y - h / 2) * w * w < w * w * h * h / 4;
        // Pictures made without alpha are fully opaque whatever the shape test gives.
        uint32_t alpha = !with_alpha || inside ? 255 : 0;
        return alpha << 24 | uint32_t((unsigned char)(x * seed + y)) << 16 |
               uint32_t((unsigned char)(y * 3 + seed * 40)) << 8 | uint32_t((unsigned char)(x ^ y));
    });
}

// A font of 95 glyphs 6 × 9, so the chat lines cost what real text does.
std::unique_ptr<ovk::font> bench_font()
{
    // The glyph count, 95, sits after four zero bytes; the loop below emits one record for each
    // code from 32 to 126.
    std::vector<unsigned char> bytes = { 0, 0, 0, 0, 95, 0 };
    for (int c = 32; c < 127; ++c)
    {
        unsigned char head[] = { 0, 0, 0, 0, 0, 0, 0, (unsigned char)c, 2, 0, 0, 6, 0, 9, 0 };
        bytes.insert(bytes.end(), head, head + sizeof head);
        // Each record has a fixed header, 6 * 9 + 7 zero bytes, a length of 4, and then four run
        // bytes that are the same for every glyph.
        bytes.insert(bytes.end(), 6 * 9 + 7, 0);
        bytes.push_back(4);
        bytes.push_back(0);
        const unsigned char runs[] = { 'N', 3, 'X', 3 };
        bytes.insert(bytes.end(), runs, runs + 4);
    }
    // fmemopen lets read_font take the vector as a FILE*, so no file is written.
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    std::unique_ptr<ovk::font> font(ovk::read_font(f, long(bytes.size()), "bench.abc"));
    std::fclose(f);
    if (font)
    {
        font->spacing = 1;
        font->line_height = 12;
    }
    return font;
}

// Members are destroyed in reverse order of declaration, so the scene, font and textures go before
// the context. lev is read before the constructor body builds its meshes.
struct render_setup
{
    ovk::context context;
    level lev = bench_level();
    std::vector<std::unique_ptr<ovk::texture>> textures;
    std::unique_ptr<ovk::font> font;
    std::unique_ptr<scene> s = std::make_unique<scene>();
    bike_state bike = {};

    render_setup()
    {
        // The GL context must exist before any texture is uploaded.
        test_gl_context(context, W, H);
        context.frame_time = 1.0 / 60;

        auto add = [&](int w, int h, unsigned seed, bool alpha) {
            textures.push_back(picture(w, h, seed, alpha));
            return textures.back().get();
        };
        s->context = &context;
        s->sky = add(512, 512, 1, false);
        s->ground = add(256, 256, 2, false);
        s->food = add(400, 40, 3, true);
        s->exit = add(400, 40, 4, true);
        s->killer = add(400, 40, 5, true);
        // Each 400 × 40 sheet is cut into 40 × 40 frames, ten per sheet.
        for (ovk::texture* sheet : { s->food, s->exit, s->killer })
        {
            sheet->set_frame_size(40, 40);
            sheet->centre_pivot_on_frame();
        }
        // The ten bike and rider part sizes, in the same order as the bike entries of the
        // resources benchmark's game set, with seeds 6 to 15.
        const int sizes[bike_texture_count][2] = { { 380, 250 }, { 250, 24 }, { 200, 28 }, { 160, 160 }, { 96, 96 },
                                                   { 220, 180 }, { 210, 68 }, { 170, 74 }, { 160, 60 }, { 160, 90 } };
        bike_texture_set bike_textures = {};
        for (int i = 0; i < bike_texture_count; ++i)
        {
            bike_textures[i] = add(sizes[i][0], sizes[i][1], 6 + i, true);
            bike_textures[i]->centre_pivot();
        }
        s->bike_textures = bike_textures;
        init(s->pose, bike_textures);
        font = bench_font();
        s->font = font.get();
        for (int i = 0; i < chat_line_count; ++i)
            std::snprintf(s->chat_lines[i], chat_line_size, "line %d of the chat says hello to the pilot", i);
        s->hud = compute_hud_layout(H);
        // Meshes are built once here so the frame benchmarks draw ready lists; BM_BuildLevelMeshes
        // rebuilds them on every iteration.
        build_level_meshes(*s, lev);

        // A pose somewhere on the level, with both wheels 0.9 either side of the frame and the
        // head above it.
        bike.frame.pos = { 200, 8 };
        bike.frame.angle = 0.2;
        bike.wheel1.pos = { 199.1, 7.4 };
        bike.wheel2.pos = { 200.9, 7.4 };
        bike.head = { 200.1, 9.0 };
        bike.turn_anim.progress = 1;
        bike.kick_fade = 0.5;
        bike.time_cs = 612345;
    }
};

void BM_RenderFrame(benchmark::State& state)
{
    render_setup setup;
    // Arg 150 gives zoom 1.5 and Arg 50 gives zoom 0.5.
    setup.s->zoom = float(state.range(0)) / 100;
    for (auto _ : state)
    {
        render_frame(*setup.s, setup.bike);
        // glFinish makes the timed frame include the software renderer's work, not only the
        // queuing of commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());    // items per second = frames per second
    // to_string(1.5) is "1.500000", and the first four characters give "zoom 1.50"; Arg 50 gives
    // "zoom 0.50".
    state.SetLabel("zoom " + std::to_string(state.range(0) / 100.0).substr(0, 4));
}
BENCHMARK(BM_RenderFrame)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the best run's ghost drawn too, one unit behind the bike: against
// BM_RenderFrame at the same zoom, the ghost's drawing cost per frame.
void BM_RenderFrameWithGhost(benchmark::State& state)
{
    render_setup setup;
    setup.s->zoom = float(state.range(0)) / 100;
    // A copy of the bike with its frame, both wheels and head moved one unit in x. The scene holds
    // only a pointer to it, so it must outlive the loop.
    bike_state ghost = setup.bike;
    for (vec2* p : { &ghost.frame.pos, &ghost.wheel1.pos, &ghost.wheel2.pos, &ghost.head })
        p->x += 1;
    setup.s->ghost = &ghost;
    for (auto _ : state)
    {
        render_frame(*setup.s, setup.bike);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("zoom " + std::to_string(state.range(0) / 100.0).substr(0, 4));
}
BENCHMARK(BM_RenderFrameWithGhost)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildLevelMeshes(benchmark::State& state)
{
    render_setup setup;
    for (auto _ : state)
    {
        build_level_meshes(*setup.s, setup.lev);
        // Rebuilding uploads display lists, so the GPU is waited on for the time to count.
        glFinish();
    }
    // Counts the vertices of every polygon for the label, outside the timing.
    size_t vertices = 0;
    for (const polygon& p : setup.lev.polygons)
        vertices += p.vertices.size();
    state.SetLabel(std::to_string(setup.lev.polygons.size()) + " polygons, " + std::to_string(vertices) + " vertices");
}
BENCHMARK(BM_BuildLevelMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TessellateGround(benchmark::State& state)
{
    level lev = bench_level();
    // Contours are taken once; only tessellation is timed, and it needs no GL.
    std::vector<contour> contours = level_contours(lev);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessellate(contours.data(), contours.size()));
}
BENCHMARK(BM_TessellateGround)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
