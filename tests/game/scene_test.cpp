// Scene: whole frames drawn under Xvfb and read back — camera centring, level layers, whole-pixel
// level offset, object sprites and their animation cell, the bike, the turn squash and the clocks.
#include "game/scene.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/font.h"
#include "framework/gl.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "level/level.h"
#include "level/level_mesh.h"
#include "physics/physics_world.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

const int W = 800, H = 600;

const uint32_t sky_blue = 0x2040c0, ground_red = 0xc02020, frame_green = 0x20e020, wheel_yellow = 0xe0e020,
               exit_magenta = 0xe020e0, white = 0xffffff;

// Column k of the food sheet: a colour of its own per cell.
uint32_t cell_colour(int k) { return 0x101000u * uint32_t(k + 1) + 0x000080u; }

uint32_t opaque(uint32_t rgb) { return 0xff000000u | rgb; }

// A level whose sky is the box x 0..60, file y -10..0: the floor is at physics y 0, so a bike at
// physics y 2 rides two units above it. Food at (5, 2); an exit at (15, 2), inactive.
struct fixture
{
    ovk::context context;
    std::unique_ptr<ovk::texture> sky, ground, food, exit, bike, wheel;
    level lev;
    std::unique_ptr<scene> s = std::make_unique<scene>();
    bike_state rider = {};

    fixture()
    {
        test_gl_context(context, W, H);
        context.frame_time = 0;

        sky = argb_texture(8, 8, [](int, int) { return opaque(sky_blue); });
        ground = argb_texture(8, 8, [](int, int) { return opaque(ground_red); });
        food = argb_texture(400, 40, [](int x, int) { return opaque(cell_colour(x / 40)); });
        food->set_frame_size(40, 40);
        food->centre_pivot_on_frame();
        exit = argb_texture(40, 40, [](int, int) { return opaque(exit_magenta); });
        exit->set_frame_size(40, 40);
        exit->centre_pivot_on_frame();
        // The frame image is transparent but for a block around its pivot (134, 162).
        bike = argb_texture(268, 324, [](int x, int y) {
            return (x >= 114 && x < 154 && y >= 142 && y < 182) ? opaque(frame_green) : 0u;
        });
        bike->set_pivot(134, 162);
        wheel = argb_texture(40, 40, [](int, int) { return opaque(wheel_yellow); });
        wheel->centre_pivot();

        s->context = &context;
        s->sky = sky.get();
        s->ground = ground.get();
        s->food = food.get();
        s->exit = exit.get();
        s->hud = compute_hud_layout(H);
        bike_texture_set textures = {};
        textures[bike_slot_bike] = bike.get();
        textures[bike_slot_wheel] = wheel.get();
        s->bike_textures = textures;
        init(s->pose, textures);

        polygon box;
        box.vertices = { { 0, -10 }, { 60, -10 }, { 60, 0 }, { 0, 0 } };
        box.vertex_count = 4;
        lev.polygons = { box };
        lev.bounds_min = { 0, -10 };
        lev.bounds_max = { 60, 0 };
        level_object food_object;
        food_object.x = 5;
        food_object.y = 2;
        food_object.kind = object_food;
        food_object.active = 1;
        level_object exit_object = food_object;
        exit_object.x = 15;
        exit_object.kind = object_exit;
        exit_object.active = 0;
        lev.objects = { food_object, exit_object };
        build_level_meshes(*s, lev);

        // At rest: no turn running, no swing; wheels far off screen unless a test moves them.
        rider.frame.pos = { 10, 2 };
        rider.wheel1.pos = { -100, -100 };
        rider.wheel2.pos = { -100, -100 };
        rider.head = { 10, 3 };
        rider.turn_anim.progress = 1;
    }

    std::vector<unsigned char> frame()
    {
        ovk::clear();
        render_frame(*s, rider);
        return read_pixels(W, H);
    }
};

uint32_t rgb_at(const std::vector<unsigned char>& px, int x, int y)
{
    const unsigned char* p = &px[(size_t(y) * W + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

}

TEST(ObjectColumn, WholeAnimationFramesModuloTheSheet)
{
    ovk::texture sheet;
    sheet.width = 400;
    sheet.height = 40;
    sheet.set_frame_size(40, 40);
    EXPECT_EQ(object_column(sheet, 47.9f), 7u);
    EXPECT_EQ(object_column(sheet, 9.99f), 9u);
    EXPECT_EQ(object_column(sheet, 10.0f), 0u);
    EXPECT_EQ(object_column(sheet, -3.5f), 7u);         // never a negative column
    sheet.set_frame_size(0, 0);                         // no frame size: one cell, no division by 0
    EXPECT_EQ(object_column(sheet, 47.9f), 0u);
    sheet.set_frame_size(500, 40);                      // a cell wider than the sheet
    EXPECT_EQ(object_column(sheet, 3.0f), 0u);
}

TEST(Scene, FrameShowsSkyAboveTheFloorGroundBelowAndTheBikeInTheCentre)
{
    fixture f;
    GLint depth_before = 0, depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    std::vector<unsigned char> px = f.frame();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before);

    EXPECT_EQ(rgb_at(px, 400, 300), frame_green);       // the frame's pivot in the window centre
    EXPECT_EQ(rgb_at(px, 400, 320), sky_blue);          // only the pivot block is opaque
    EXPECT_EQ(rgb_at(px, 100, 100), sky_blue);
    // The floor is 2 units = 144 pixels below the frame at zoom 1.5.
    EXPECT_EQ(rgb_at(px, 100, 443), sky_blue);
    EXPECT_EQ(rgb_at(px, 100, 444), ground_red);
    EXPECT_EQ(rgb_at(px, 100, 590), ground_red);
    // The left wall at x 0 is 10 units = 720 pixels left of the frame: off screen.
    EXPECT_EQ(rgb_at(px, 0, 300), sky_blue);
    // The run clock, top right: segment f of its first digit.
    const hud_layout& l = f.s->hud;
    EXPECT_EQ(rgb_at(px, W - l.timer_width - l.margin_x, l.margin_y + 5), white);
}

TEST(Scene, ActiveObjectsShowTheirAnimationCellAndInactiveOnesNothing)
{
    fixture f;
    f.s->anim_time = 47.9f;                             // frame_time 0 keeps it there
    std::vector<unsigned char> px = f.frame();
    // Food at (5, 2): 5 units left of the frame, 0.8 units (58 pixels) across.
    EXPECT_EQ(rgb_at(px, 400 - 360, 300), cell_colour(7));
    EXPECT_EQ(rgb_at(px, 400 - 360 + 25, 300 - 25), cell_colour(7));
    EXPECT_EQ(rgb_at(px, 400 - 360 + 32, 300), sky_blue);
    // The exit at (15, 2) is not active.
    EXPECT_EQ(rgb_at(px, 400 + 360, 300), sky_blue);

    f.lev.objects[1].active = 1;
    px = f.frame();
    EXPECT_EQ(rgb_at(px, 400 + 360, 300), exit_magenta);
}

TEST(Scene, LevelGoesToWholePixelsTowardZeroButSpritesDoNot)
{
    fixture f;
    // z · c.x = 72 · -1.3986111 = -100.7: the level moves by -100 (not -101, not -100.7), so its left
    // wall lands on pixel column 300 exactly.
    f.rider.frame.pos = { 100.7 / 72, 2 };
    std::vector<unsigned char> px = f.frame();
    EXPECT_EQ(rgb_at(px, 299, 200), ground_red);
    EXPECT_EQ(rgb_at(px, 300, 200), sky_blue);
    // The frame sprite still sits on the exact centre.
    EXPECT_EQ(rgb_at(px, 400, 300), frame_green);
}

TEST(Scene, BestTimeClockOnlyWhenThereIsOne)
{
    fixture f;
    int32_t best_times[5] = { -1, 6123, -1, -1, -1 };
    int32_t level_index = 0;
    f.s->best_times = best_times;
    f.s->level_index = &level_index;
    const hud_layout& l = f.s->hud;

    std::vector<unsigned char> px = f.frame();
    EXPECT_EQ(rgb_at(px, l.margin_x, l.margin_y + 5), sky_blue);

    level_index = 1;
    px = f.frame();
    EXPECT_EQ(rgb_at(px, l.margin_x, l.margin_y + 5), white);
}

TEST(Scene, HalfWayThroughATurnTheFrameIsEdgeOnButTheWheelsAreNot)
{
    fixture f;
    f.rider.wheel1.pos = { 9, 2 };                      // 72 pixels left of the centre
    for (double turn : { 1.0, 0.5 })
    {
        SCOPED_TRACE(turn);
        f.rider.turn_anim.progress = turn;
        std::vector<unsigned char> px = f.frame();
        EXPECT_EQ(rgb_at(px, 400, 300) == frame_green, turn == 1.0);
        EXPECT_EQ(rgb_at(px, 328, 300), wheel_yellow);
    }
}

TEST(Scene, FrameMakesNoHeapAllocation)
{
    if (!counting_allocations)
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    fixture f;
    int32_t best_times[5] = { 6123, -1, -1, -1, -1 };
    int32_t level_index = 0;
    f.s->best_times = best_times;
    f.s->level_index = &level_index;
    f.context.frame_time = 6;                           // a chat line every frame
    ovk::text formats;
    formats.lines = { "hello %s" };
    f.s->chat_text = &formats;
    f.frame();

    // The counter of food left and the gravity arrow too.
    physics_world world;
    world.collision = std::make_unique<collision_world>();
    world.collision->food_total = 2;
    f.s->world = &world;
    f.lev.objects[0].effect = 3;
    f.frame();

    std::strcpy(f.s->chat_lines[0], "hi pilot");
    long before = allocation_count();
    render_frame(*f.s, f.rider);
    EXPECT_EQ(allocation_count(), before);
    EXPECT_STREQ(f.s->chat_lines[0], "hello pilot");
}

TEST(FoodLeft, TheExitsOwnCountNeverBelowZero)
{
    physics_world world;
    EXPECT_EQ(food_left(world), 0) << "no collision world";
    world.collision = std::make_unique<collision_world>();
    const int32_t cases[][3] = { { 3, 0, 3 }, { 3, 2, 1 }, { 3, 3, 0 }, { 3, 4, 0 }, { 0, 0, 0 } };
    for (const auto& c : cases)
    {
        world.collision->food_total = c[0];
        world.food_eaten = c[1];
        EXPECT_EQ(food_left(world), c[2]) << c[0] << " less " << c[1];
    }
}

// The counter sits under the run clock: the food's first cell and "x<n>" in white; gone once no
// food is left, and neither clock moves for it.
TEST(Scene, FoodCounterUnderTheRunClockWhileFoodIsLeft)
{
    fixture f;
    ovk::font font;
    font.atlas = argb_texture(8, 8, [](int, int) { return opaque(white); });
    for (char c : { 'x', '2' })
    {
        font.glyphs.push_back({});
        ovk::glyph& g = font.glyphs.back();
        g.code = c;
        g.width = 5;
        g.height = 7;
        g.y_offset = -7;
        g.s0 = 0;
        g.t0 = 0;
        g.s1 = 1;
        g.t1 = 1;
    }
    for (const ovk::glyph& g : font.glyphs)
        font.table[g.code - ovk::font_first_code] = &g;
    f.s->font = &font;
    physics_world world;
    world.collision = std::make_unique<collision_world>();
    world.collision->food_total = 3;
    world.food_eaten = 1;
    f.s->world = &world;
    const hud_layout& l = f.s->hud;
    const food_counter_layout c = layout_food_counter(l, W);
    EXPECT_EQ(c.icon_x, W - l.timer_width - l.margin_x) << "under the clock's left edge";
    EXPECT_GT(c.icon_y, l.margin_y + 2 * l.seg_height + 2) << "below the clock's lowest row";

    std::vector<unsigned char> px = f.frame();
    EXPECT_EQ(rgb_at(px, c.icon_x + c.icon_size / 2, c.icon_y + c.icon_size / 2), cell_colour(0));
    int text = 0;
    for (int y = c.icon_y; y < c.icon_y + c.icon_size + 8; ++y)
        for (int x = c.text_x; x < c.text_x + 30; ++x)
            text += rgb_at(px, x, y) == white;
    EXPECT_GT(text, 2 * 5 * 7 * 2) << "\"x2\" at twice the font's size";
    EXPECT_EQ(rgb_at(px, W - l.timer_width - l.margin_x, l.margin_y + 5), white) << "the clock stays";

    world.food_eaten = 3;
    px = f.frame();
    EXPECT_EQ(rgb_at(px, c.icon_x + c.icon_size / 2, c.icon_y + c.icon_size / 2), sky_blue);
    text = 0;
    for (int y = c.icon_y; y < c.icon_y + c.icon_size + 8; ++y)
        for (int x = c.text_x; x < c.text_x + 30; ++x)
            text += rgb_at(px, x, y) == white;
    EXPECT_EQ(text, 0) << "nothing once all food is taken";
}

// Food that turns gravity carries an arrow towards the new gravity: its head on that side of the
// sprite's centre, its narrow shaft on the other. Plain food and effects outside 1..4 have none.
TEST(Scene, GravityFoodShowsAnArrowTowardsItsGravity)
{
    struct arrow_case
    {
        int32_t effect;
        int dx, dy;             // the arrow's direction on the screen; 0, 0 for none
    };
    const arrow_case cases[] = {
        { 1, 0, -1 }, { 2, 0, 1 }, { 3, -1, 0 }, { 4, 1, 0 }, { 0, 0, 0 }, { 5, 0, 0 },
    };
    auto is_arrow = [](uint32_t c) {
        const int r = int(c >> 16), g = int(c >> 8 & 255), b = int(c & 255);
        return r > 240 && g > 215 && g < 250 && b > 45 && b < 85;
    };
    for (const arrow_case& c : cases)
    {
        SCOPED_TRACE(c.effect);
        fixture f;
        f.lev.objects[0].effect = c.effect;
        std::vector<unsigned char> px = f.frame();
        // The food's centre on the screen; 0.1 units along the arrow and 0.08 across.
        const int x = 400 - 360, y = 300;
        const int along = 7, across = 6;
        const int px_x = -c.dy, px_y = c.dx;        // across the arrow
        if (c.dx == 0 && c.dy == 0)
        {
            for (int dy = -10; dy <= 10; ++dy)
                for (int dx = -10; dx <= 10; ++dx)
                    ASSERT_EQ(rgb_at(px, x + dx, y + dy), cell_colour(0));
            continue;
        }
        EXPECT_TRUE(is_arrow(rgb_at(px, x + along * c.dx + across * px_x, y + along * c.dy + across * px_y)))
            << "the head";
        EXPECT_EQ(rgb_at(px, x - along * c.dx + across * px_x, y - along * c.dy + across * px_y), cell_colour(0))
            << "beside the shaft";
        EXPECT_TRUE(is_arrow(rgb_at(px, x - along * c.dx, y - along * c.dy))) << "the shaft";
    }
}
