// Asset set: loaded from files written into a temporary "res/" folder, with the pivots and cell
// sizes it gives, a missing file counted and skipped, and a second load that reuses everything.
#include "level/asset_set.h"

#include "framework/context.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "physics/physics_world.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

void write_picture(const std::string& path, int w, int h)
{
    std::vector<unsigned char> pixels(size_t(w) * h * 4, 200);
    ASSERT_TRUE(ovk::write_png(path.c_str(), pixels.data(), w, h, true)) << path;
}

// A font of one opaque 1 × 1 glyph 'A'.
void write_font(const std::string& path)
{
    const unsigned char bytes[] = {
        0, 0, 0, 0, 1, 0,                   // skipped, one glyph
        0, 0, 0, 0, 0, 0, 0, 'A', 0, 0, 0,  // skipped, code, rise, skipped
        1, 0, 1, 0,                         // width, height
        0,                                  // one pixel byte
        0, 0, 0, 0, 0, 0, 0, 0, 0,          // skipped, run length 0
    };
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
}

const char* const bike_files[10] = { "BIKE.PNG", "SUSP1.PNG", "SUSP2.PNG", "WHEEL.PNG", "HEAD.PNG",
                                     "BODY.PNG", "FORARM.PNG", "UP_ARM.PNG", "THIGH.PNG", "LEG.PNG" };

// The whole set in dir/res, the wheel and head 33 × 17 (centre (16, 8)), the object sheets
// 400 × 40, everything else 8 × 8; `missing` is left out.
void write_asset_set(const temp_dir& dir, const std::string& missing = "")
{
    std::filesystem::create_directory(dir.file("res"));
    for (const char* name : { "SKY.PNG", "GROUND.PNG" })
        write_picture(dir.file(std::string("res/") + name), 8, 8);
    for (const char* name : { "QFOOD1.PNG", "QEXIT.PNG", "QKILLER.PNG" })
        write_picture(dir.file(std::string("res/") + name), 400, 40);
    for (const char* name : bike_files)
    {
        std::string file = std::string("Q1") + name;
        if (file == missing)
            continue;
        bool centred = std::string(name) == "WHEEL.PNG" || std::string(name) == "HEAD.PNG";
        write_picture(dir.file("res/" + file), centred ? 33 : 8, centred ? 17 : 8);
    }
    write_font(dir.file("res/small.abc"));
    FILE* chat = std::fopen(dir.file("res/chat.txt").c_str(), "wb");
    ASSERT_NE(chat, nullptr);
    std::fputs("hi %s\r\nbye %s\r\n", chat);
    std::fclose(chat);
}

// Runs the test body with the working directory in `dir`, as the game runs from its data folder.
struct working_directory
{
    std::string previous = std::filesystem::current_path();
    explicit working_directory(const std::string& dir) { std::filesystem::current_path(dir); }
    ~working_directory() { std::filesystem::current_path(previous); }
};

struct loaded
{
    ovk::context context;
    physics_world world;
    std::unique_ptr<scene> s = std::make_unique<scene>();
    loaded()
    {
        test_gl_window(64, 64);
        context.resources = std::make_unique<ovk::resource_registry>();
    }
};

}

TEST(AssetSet, LoadsTheSetWithItsPivotsAndCells)
{
    temp_dir dir;
    write_asset_set(dir);
    working_directory here(dir.path);
    loaded l;
    l.s->zoom = 3;
    l.s->anim_time = 12;
    load_level_assets(*l.s, l.context, l.world);
    scene& s = *l.s;

    EXPECT_EQ(l.context.resources->error_count(), 0);
    EXPECT_EQ(s.context, &l.context);
    EXPECT_EQ(s.world, &l.world);
    EXPECT_EQ(s.zoom, 1.5f);
    EXPECT_EQ(s.anim_time, 0.0f);
    ASSERT_TRUE(s.sky && s.ground && s.food && s.exit && s.killer && s.font && s.chat_text);
    for (ovk::texture* sheet : { s.food, s.exit, s.killer })
    {
        EXPECT_EQ(sheet->frame_width, 40);
        EXPECT_EQ(sheet->frame_height, 40);
        EXPECT_EQ(sheet->pivot_x, 20);
        EXPECT_EQ(sheet->pivot_y, 20);
    }
    EXPECT_EQ(s.sky->pivot_x, 0);
    ASSERT_EQ(s.chat_text->line_count(), 2);
    EXPECT_STREQ(s.chat_text->line(1), "bye %s");

    const int pivots[10][2] = { { 134, 162 }, { 237, 10 }, { 0, 14 }, { 16, 8 }, { 16, 8 },
                                { 180, 90 }, { 195, 34 }, { 148, 37 }, { 137, 30 }, { 142, 45 } };
    for (int i = 0; i < bike_texture_count; ++i)
    {
        SCOPED_TRACE(bike_files[i]);
        ASSERT_NE(s.bike_textures[i], nullptr);
        EXPECT_EQ(s.bike_textures[i], l.context.resources->find(std::string("res/Q1") + bike_files[i]));
        EXPECT_EQ(s.bike_textures[i]->pivot_x, pivots[i][0]);
        EXPECT_EQ(s.bike_textures[i]->pivot_y, pivots[i][1]);
    }
    // The pose was set up with the loaded set: the wheel spans 0.6 units whatever its size.
    EXPECT_EQ(s.pose.wheel1.texture, s.bike_textures[bike_slot_wheel]);
    EXPECT_EQ(s.pose.wheel1.scale_x, float(0.6 / 33));
    EXPECT_EQ(s.pose.head.scale_y, float(0.316 / 33));

    // A second load through the same registry reuses every resource and counts nothing.
    auto again = std::make_unique<scene>();
    load_level_assets(*again, l.context, l.world);
    EXPECT_EQ(l.context.resources->error_count(), 0);
    EXPECT_EQ(again->food, s.food);
    EXPECT_EQ(again->font, s.font);
    EXPECT_TRUE(again->bike_textures == s.bike_textures);
}

TEST(AssetSet, MissingFileIsCountedAndSkipped)
{
    temp_dir dir;
    write_asset_set(dir, "Q1HEAD.PNG");
    working_directory here(dir.path);
    loaded l;
    testing::internal::CaptureStdout();
    load_level_assets(*l.s, l.context, l.world);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "[OVK] couldnt read file res/Q1HEAD.PNG\n");
    EXPECT_EQ(l.context.resources->error_count(), 1);
    int loaded_count = 0;
    for (ovk::texture* t : l.s->bike_textures)
        loaded_count += t != nullptr;
    EXPECT_EQ(loaded_count, 9);
    EXPECT_EQ(l.s->bike_textures[bike_slot_head], nullptr);
    EXPECT_EQ(l.s->pose.head.texture, nullptr);
    EXPECT_EQ(l.s->pose.head.scale_x, 0.0f);
    EXPECT_EQ(l.s->bike_textures[bike_slot_leg]->pivot_x, 142);
}
