// Level meshes: which contours are tessellated, that ground and sky cover the rectangle exactly
// once (by the areas of the triangles GLU delivers), and the display lists drawn for real.
#include "level/level_mesh.h"

#include "framework/context.h"
#include "framework/draw.h"
#include "framework/gl.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "level/level.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

polygon square(double x0, double y0, double x1, double y1, int32_t passive = 0)
{
    return stored_polygon({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, passive);
}

level level_of(std::vector<polygon> polygons, vec2 lo, vec2 hi)
{
    level lev;
    lev.polygons = std::move(polygons);
    lev.bounds_min = lo;
    lev.bounds_max = hi;
    return lev;
}

double triangle_area(const ovk::mesh_point& a, const ovk::mesh_point& b, const ovk::mesh_point& c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

// The area of every triangle of the mesh, added up: the covered area when nothing overlaps.
double mesh_area(const ovk::mesh& m)
{
    double area = 0;
    for (const ovk::mesh_primitive& p : m.primitives)
    {
        const auto& v = p.points;
        if (p.mode == GL_TRIANGLES)
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                area += triangle_area(v[i], v[i + 1], v[i + 2]);
        else if (p.mode == GL_TRIANGLE_FAN)
            for (size_t i = 1; i + 1 < v.size(); ++i)
                area += triangle_area(v[0], v[i], v[i + 1]);
        else if (p.mode == GL_TRIANGLE_STRIP)
            for (size_t i = 0; i + 2 < v.size(); ++i)
                area += triangle_area(v[i], v[i + 1], v[i + 2]);
        else
            ADD_FAILURE() << "unexpected primitive mode " << p.mode;
    }
    return area;
}

// A texture made in memory: opaque bands of the given colours, top to bottom, or left to right
// when `vertical`.
std::unique_ptr<ovk::texture> banded_texture(int w, int h, std::vector<uint32_t> colours, bool vertical)
{
    return argb_texture(w, h, [&](int x, int y) {
        size_t band = size_t(vertical ? x * int(colours.size()) / w : y * int(colours.size()) / h);
        return 0xff000000u | colours[band];
    });
}

const uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, cyan = 0x00ffff;

}

TEST(LevelMesh, ContoursAreTheRectangleAndTheSolidPolygons)
{
    level lev = level_of({ square(0, 0, 10, 10), square(2, 2, 3, 3, 1), square(5, 5, 6, 6) }, { 0, 0 }, { 10, 10 });
    std::vector<contour> c = level_contours(lev);
    ASSERT_EQ(c.size(), 3u);                    // the passive square is left out
    const contour rectangle = { { -30, -30 }, { 40, -30 }, { 40, 40 }, { -30, 40 } };
    EXPECT_TRUE(c[0] == rectangle);
    EXPECT_TRUE(c[1] == lev.polygons[0].vertices);
    EXPECT_TRUE(c[2] == lev.polygons[2].vertices);
}

TEST(LevelMesh, GroundAndSkyCoverTheRectangleOnce)
{
    struct mesh_case
    {
        const char* what;
        level lev;
        double sky_area;
    };
    const polygon bow_tie = { { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, 4, 0 };
    const mesh_case cases[] = {
        { "one square", level_of({ square(0, 0, 10, 10) }, { 0, 0 }, { 10, 10 }), 100 },
        { "a square inside another is ground",
          level_of({ square(0, 0, 10, 10), square(2, 2, 4, 4) }, { 0, 0 }, { 10, 10 }), 96 },
        { "a passive square changes nothing",
          level_of({ square(0, 0, 10, 10), square(2, 2, 4, 4, 1) }, { 0, 0 }, { 10, 10 }), 100 },
        // Crossing outlines are split where they cross: the overlap is inside two polygons.
        { "crossing squares",
          level_of({ square(0, 0, 10, 10), square(5, 5, 15, 15) }, { 0, 0 }, { 15, 15 }), 150 },
        { "a polygon crossing itself", level_of({ bow_tie }, { 0, 0 }, { 10, 10 }), 50 },
    };
    for (const mesh_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<contour> contours = level_contours(c.lev);
        const double w = c.lev.bounds_max.x - c.lev.bounds_min.x + 60;
        const double h = c.lev.bounds_max.y - c.lev.bounds_min.y + 60;

        testing::internal::CaptureStdout();
        ovk::mesh ground = tessellate(contours.data(), contours.size());
        ovk::mesh sky = tessellate(contours.data() + 1, contours.size() - 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");     // no GLU error

        EXPECT_NEAR(mesh_area(sky), c.sky_area, 1e-9);
        EXPECT_NEAR(mesh_area(ground) + mesh_area(sky), w * h, 1e-9);
    }
}

TEST(LevelMesh, GluErrorsArePrintedWithGlusText)
{
    // GLU refuses coordinates beyond 1e150 (a level file may hold them: they are finite).
    std::vector<contour> contours = { { { 0, 0 }, { 1e200, 0 }, { 0, 10 } } };
    testing::internal::CaptureStdout();
    ovk::mesh m = tessellate(contours.data(), contours.size());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(std::string("[OVK] gluTess error: ") +
                            reinterpret_cast<const char*>(gluErrorString(GLU_TESS_COORD_TOO_LARGE)) + "\n", 0),
              0u)
        << out;
}

TEST(LevelMesh, NoContoursGiveAnEmptyMesh)
{
    std::vector<contour> none;
    EXPECT_TRUE(tessellate(none.data(), 0).primitives.empty());
}

// The lists drawn at 4 pixels per level unit with the level's origin at pixel (60, 60).
TEST(LevelMeshLists, DrawGroundAndSkyWithTheirTexturesAnchoredToTheLevel)
{
    const int W = 200, H = 200;
    ovk::context context;
    test_gl_context(context, W, H);

    // Ground: 96 pixels across in red and green halves, so it repeats every 2 units and changes
    // colour every unit. Sky: 480 pixels high, blue above cyan, so it repeats every 10 units; the
    // 5-unit offset puts cyan in the upper half of each period.
    std::unique_ptr<ovk::texture> ground = banded_texture(96, 4, { red, green }, true);
    std::unique_ptr<ovk::texture> sky = banded_texture(4, 480, { blue, cyan }, false);
    auto s = std::make_unique<scene>();
    s->ground = ground.get();
    s->sky = sky.get();
    level lev = level_of({ square(0, 0, 20, 20), square(12, 12, 16, 16) }, { 0, 0 }, { 20, 20 });
    build_level_meshes(*s, lev);
    EXPECT_EQ(s->level, &lev);
    ASSERT_NE(s->ground_list, 0u);
    ASSERT_NE(s->sky_list, 0u);

    ovk::clear();
    ovk::load_identity();
    ovk::translate(60, 60);
    ovk::scale(4);
    ovk::call_list(s->sky_list);
    ovk::call_list(s->ground_list);
    std::vector<unsigned char> px = read_pixels(W, H);
    // The colour at level point (x, y), sampled in the middle of its 4-pixel cell.
    auto at = [&](double x, double y) {
        int px_x = int(60 + x * 4), px_y = int(60 + y * 4);
        const unsigned char* p = &px[(size_t(px_y) * W + px_x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(at(2.5, 2.5), cyan);              // sky, y in [0, 5): upper half of a period
    EXPECT_EQ(at(2.5, 7.5), blue);              // sky, y in [5, 10)
    EXPECT_EQ(at(2.5, 12.5), cyan);
    EXPECT_EQ(at(13.5, 13.5), green);           // the inner square is ground: x in [13, 14)
    EXPECT_EQ(at(14.5, 13.5), red);
    EXPECT_EQ(at(-5.5, 10.5), red);             // outside every polygon: ground, x in [-6, -5)
    EXPECT_EQ(at(-4.5, 10.5), green);
    EXPECT_EQ(at(22.5, 2.5), red);
    EXPECT_EQ(at(10.5, -5.5), red);
}

TEST(LevelMeshLists, ReplacingTheLevelFreesTheOldLists)
{
    test_gl_window(64, 64);
    auto s = std::make_unique<scene>();        // no textures: the lists are compiled empty
    level first = level_of({ square(0, 0, 10, 10) }, { 0, 0 }, { 10, 10 });
    build_level_meshes(*s, first);
    unsigned old_ground = s->ground_list, old_sky = s->sky_list;
    ASSERT_TRUE(glIsList(old_ground));
    ASSERT_TRUE(glIsList(old_sky));

    level second = level_of({ square(0, 0, 5, 5) }, { 0, 0 }, { 5, 5 });
    build_level_meshes(*s, second);
    EXPECT_EQ(s->level, &second);
    EXPECT_TRUE(glIsList(s->ground_list));
    EXPECT_TRUE(glIsList(s->sky_list));
    // GL may hand the freed names out again; a name still in use could not have been, so a
    // leaked list always shows here.
    if (old_ground != s->ground_list && old_ground != s->sky_list)
    {
        EXPECT_FALSE(glIsList(old_ground));
    }
    if (old_sky != s->ground_list && old_sky != s->sky_list)
    {
        EXPECT_FALSE(glIsList(old_sky));
    }
}
