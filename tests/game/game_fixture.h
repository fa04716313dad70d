// tests/game/game_fixture.h — a game directory made by code for the screens' tests: small
// pictures of known colours, a block font, chat formats and built-in levels with the right
// identifiers, plus a context_zirn with its real screens on the test GL window (no main loop: the
// tests call the screens' operations themselves). Header-only.
#pragma once

#include "framework/draw.h"
#include "framework/input_state.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "game/context_zirn.h"
#include "game/screen_menu.h"
#include "game/screen_zirn.h"
#include "io/byte_order.h"
#include "level/level.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_levels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

struct rgb
{
    unsigned char r, g, b;
};

// The fixture pictures' colours, distinct from each other and from yellow text.
const rgb fixture_sky[2] = { { 40, 90, 200 }, { 60, 120, 220 } };
const rgb fixture_ground[2] = { { 120, 70, 20 }, { 90, 50, 10 } };
const rgb fixture_menu_background[2] = { { 20, 30, 90 }, { 70, 20, 80 } };
const rgb fixture_logo = { 210, 30, 30 };

// A checkerboard of two colours in 8-pixel squares.
inline bool write_checker_png(const std::string& path, int w, int h, rgb a, rgb b)
{
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            rgb c = ((x / 8 + y / 8) % 2) ? b : a;
            unsigned char* p = &pixels[(size_t(y) * w + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    return ovk::write_png(path.c_str(), pixels.data(), w, h, false);
}

inline bool write_solid_png(const std::string& path, int w, int h, rgb c)
{
    return write_checker_png(path, w, h, c, c);
}

// A font of 5 × 7 solid blocks for the printable codes; the space is transparent.
inline std::vector<unsigned char> block_font_bytes()
{
    std::vector<unsigned char> out = { 0, 0, 0, 0 };
    auto u16 = [&](unsigned v) { put_u16(out, uint16_t(v)); };
    const int w = 5, h = 7;
    u16(127 - 32);
    for (int code = 32; code < 127; ++code)
    {
        out.insert(out.end(), 7, 0);
        out.push_back((unsigned char)code);
        u16(0);             // rise
        out.push_back(0);
        u16(w);
        u16(h);
        out.insert(out.end(), size_t(w * h + 7), 0);
        if (code == ' ')
        {
            u16(2 * h);
            for (int row = 0; row < h; ++row)
            {
                out.push_back('N');
                out.push_back((unsigned char)w);
            }
        }
        else
            u16(0);         // no runs: every pixel opaque
    }
    return out;
}

inline bool write_bytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// Everything the two screens load, under dir/res.
inline void write_fixture_resources(const std::string& dir)
{
    const std::string res = dir + "/res";
    mkdir(res.c_str(), 0755);
    ASSERT_TRUE(write_checker_png(res + "/SKY.PNG", 64, 64, fixture_sky[0], fixture_sky[1]));
    ASSERT_TRUE(write_checker_png(res + "/GROUND.PNG", 64, 64, fixture_ground[0], fixture_ground[1]));
    for (const char* sheet : { "QFOOD1.PNG", "QEXIT.PNG", "QKILLER.PNG" })
        ASSERT_TRUE(write_solid_png(res + "/" + sheet, 80, 40, { 250, 250, 250 }));
    for (const char* part : { "BIKE", "SUSP1", "SUSP2", "WHEEL", "HEAD", "BODY", "FORARM", "UP_ARM",
                              "THIGH", "LEG" })
        ASSERT_TRUE(write_solid_png(res + "/Q1" + part + ".PNG", 16, 16, { 128, 128, 128 }));
    ASSERT_TRUE(write_checker_png(res + "/menubg.png", 64, 64, fixture_menu_background[0],
                                  fixture_menu_background[1]));
    ASSERT_TRUE(write_solid_png(res + "/radirav.png", 200, 60, fixture_logo));
    ASSERT_TRUE(write_solid_png(res + "/helmet.png", 120, 40, { 0, 200, 0 }));
    ASSERT_TRUE(write_bytes(res + "/small.abc", block_font_bytes()));
    std::ofstream(res + "/chat.txt") << "%s is here\nwho is %s\n";
    // The shipped sounds: made by a generator like the pictures, and small.
    for (const char* sound : { "engine_idle", "engine_load", "food", "gravity", "finish", "killer",
                               "head", "landing", "turn" })
    {
        std::string shipped = std::string(source_dir()) + "/data/res/" + sound + ".wav";
        ASSERT_EQ(symlink(shipped.c_str(), (res + "/" + sound + ".wav").c_str()), 0);
    }
}

// --- Levels -------------------------------------------------------------------------------

// A room from x = −60 to 60 and y = 0 to 15 (a polygon encloses the open air; the ground is
// outside), the bike starting on its floor at x = 0 (it drives towards −x), and `objects` besides
// the start. The level gets built-in level `index`'s identifier.
inline level fixture_level(int index, std::initializer_list<level_object> objects)
{
    level lev;
    lev.level_id = builtin_level_ids[index];
    lev.polygons.push_back(ground_polygon({ { -60, 0 }, { 60, 0 }, { 60, 15 }, { -60, 15 } }));
    lev.objects.push_back(make_object(object_start, { 0, 0.3 }));
    for (const level_object& o : objects)
        lev.objects.push_back(o);
    return lev;
}

// The exit a few units ahead: held throttle reaches it.
inline level ride_to_exit_level(int index)
{
    return fixture_level(index, { make_object(object_exit, { -2.5, 0.5 }) });
}

// A killer where the exit would be.
inline level killer_level(int index)
{
    return fixture_level(index, { make_object(object_killer, { -2.5, 0.5 }) });
}

// The bike starts in the air, its wheels level (the start object leaves the model's x as it is),
// and falls straight down onto the exit under its wheel1 and a killer under its wheel2: both are
// touched in the same step.
inline level exit_and_killer_level(int index)
{
    level lev = fixture_level(index, { make_object(object_exit, { 1.9, 1.0 }),
                                       make_object(object_killer, { 3.6, 1.0 }) });
    lev.objects[0] = make_object(object_start, { 1.9, 3.0 });
    return lev;
}

// Writes dir/lev/intNN.lev for level `index`. A game directory filled with the shipped data has
// lev/ linked to the checkout's data/lev, which a fixture level must never overwrite.
inline void write_fixture_level(const std::string& dir, int index, const level& lev)
{
    const std::string folder = dir + "/lev";
    struct stat link;
    ASSERT_FALSE(lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        << folder << " links to the shipped levels: write fixture levels into a fixture directory";
    mkdir(folder.c_str(), 0755);
    char name[64];
    builtin_level_file(name, index);
    ASSERT_TRUE(write_level(lev, (folder + "/" + name).c_str()));
}

// True when data/lev holds the five built-in levels, each with its identifier.
inline bool shipped_levels_present()
{
    for (int i = 0; i < builtin_level_count; ++i)
    {
        char name[64];
        builtin_level_file(name, i);
        level lev;
        std::string path = std::string(source_dir()) + "/data/lev/" + name;
        if (!read_level(lev, path.c_str()) || lev.level_id != builtin_level_ids[i])
            return false;
    }
    return true;
}

// Fills a game directory: the fixture's pictures and levels, or the shipped res/ (and lev/ when it
// has the five levels; the fixture's levels otherwise), linked in.
enum class game_data
{
    fixture,
    shipped,
};

inline void fill_game_directory(const std::string& dir, game_data data)
{
    if (data == game_data::shipped)
    {
        std::string res = std::string(source_dir()) + "/data/res";
        ASSERT_EQ(symlink(res.c_str(), (dir + "/res").c_str()), 0);
    }
    else
        write_fixture_resources(dir);
    if (data == game_data::shipped && shipped_levels_present())
    {
        std::string lev = std::string(source_dir()) + "/data/lev";
        ASSERT_EQ(symlink(lev.c_str(), (dir + "/lev").c_str()), 0);
    }
    else
        for (int i = 0; i < 5; ++i)
            write_fixture_level(dir, i, ride_to_exit_level(i));
}

// --- A game on the test window -----------------------------------------------------------------

// Works in a fresh game directory (the current directory while it lives), filled as `data` says
// (the fixture: levels that are each a ride to an exit). The context has its input state,
// registry and GL state but no window of its own (swap_buffers does nothing, so a test reads the
// frame just drawn back); on_open has run when `open`.
struct test_game
{
    temp_dir dir;
    std::string previous_directory;
    std::unique_ptr<context_zirn> ctx;

    explicit test_game(bool open = true, game_data data = game_data::fixture)
    {
        // Without a display the test ends here, before it has moved into the game directory.
        require_gl_window();
        // Tests are heard by nobody: OpenAL's null output, unless a test chose another before.
        setenv("ALSOFT_DRIVERS", "null", 0);
        char cwd[4096];
        previous_directory = getcwd(cwd, sizeof cwd) ? cwd : ".";
        fill_game_directory(dir.path, data);
        EXPECT_EQ(chdir(dir.path.c_str()), 0);
        if (open)
            start();
    }

    ~test_game()
    {
        ctx.reset();
        if (chdir(previous_directory.c_str()) != 0)
            ADD_FAILURE() << "could not return to " << previous_directory;
    }

    // Creates the context and its screens (on_open).
    void start(int width = 800, int height = 600)
    {
        test_gl_window(width, height);
        ctx = std::make_unique<context_zirn>();
        ctx->width = width;
        ctx->height = height;
        ctx->windowed_width = width;
        ctx->windowed_height = height;
        ctx->input = std::make_unique<ovk::input_state>();
        ctx->resources = std::make_unique<ovk::resource_registry>();
        ctx->running = true;
        ctx->input_enabled = true;
        ovk::init_gl_state(ctx.get());
        EXPECT_TRUE(ctx->on_open());
        // As the program does, the first frame is drawn before any input is seen.
        if (ctx->running && in_menu())
            menu().draw();
    }

    screen_zirn& zirn() { return static_cast<screen_zirn&>(*ctx->screens.at(0)); }
    screen_menu& menu() { return static_cast<screen_menu&>(*ctx->screens.at(1)); }
    ovk::screen* current() { return ctx->screens.at(size_t(ctx->current_screen)).get(); }
    bool in_menu() { return current() == &menu(); }

    // A key as the window system delivers it: stored in the input state, then handed to the
    // current screen.
    void press(int key)
    {
        if (key >= 0 && key < ovk::key_count)
            ctx->input->keys[key] = 1;
        current()->on_key(key, true);
        if (key >= 0 && key < ovk::key_count)
            ctx->input->keys[key] = 0;
        current()->on_key(key, false);
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            current()->on_char((unsigned char)*c, 1);
    }

    // Moves the simulation's start clock `seconds` into the past, so the next update catches up
    // over that many seconds of steps in one frame.
    void age_run(double seconds)
    {
        zirn().world.start_clock = ctx->now() - seconds;
    }

    // Lets `seconds` of play pass in frames that each catch up 0.2 s (one advance runs at most
    // max_catch_up_seconds), until they have passed or the game screen is left.
    void play_for(double seconds)
    {
        const double frame = 0.2;
        for (double done = 0; done < seconds && current() == &zirn(); done += frame)
        {
            physics_world& w = zirn().world;
            w.start_clock = ctx->now() - (w.time * seconds_per_time_unit + frame);
            zirn().update();
        }
    }
};

// The menu's way into a played run of level `index`.
inline void start_played_run(test_game& g, int index)
{
    g.ctx->demo = false;
    g.ctx->replay_mode = false;
    g.ctx->level_index = index;
    builtin_level_file(g.ctx->level_file, index);
    g.ctx->step_counter = 0;
    g.ctx->new_best = false;
    g.ctx->switch_screen("zirn");
}

// Keys that arrive while a frame's steps run: the world's handler is wrapped so that `deliver`
// runs inside it before the 100th step, as the poll inside the handler would deliver them.
// `calls` counts the steps begun.
inline void deliver_before_hundredth_step(screen_zirn& z, int& calls, std::function<void()> deliver)
{
    auto handler = z.world.on_outcome;
    z.world.on_outcome = [handler, &calls, deliver](int32_t event, int32_t value) {
        handler(event, value);
        if (event == outcome_before_step && ++calls == 100)
            deliver();
    };
}
