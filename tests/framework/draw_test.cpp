// tests/framework/draw_test.cpp — the drawing layer against Mesa: exact vertex positions and texture
// coordinates through GL's feedback mode, and rendered pixels read back.
#include "framework/draw.h"

#include "framework/context.h"
#include "framework/texture.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// window_h is also used to flip GL's bottom-up window y into the y-down coordinates the drawing
// layer takes.
const int window_w = 800, window_h = 600;

// One vertex as GL delivered it, in window pixels with y down, and its texture coordinates.
struct captured_vertex
{
    float x, y, s, t;
};
struct captured_primitive
{
    // Filled from the feedback token. Line and line-reset tokens both become 'l'.
    char kind;                  // 'p' point, 'l' line segment, 'g' polygon
    std::vector<captured_vertex> vertices;
};

// Runs `draw` in feedback mode and returns what GL would have rasterised.
std::vector<captured_primitive> capture(const std::function<void()>& draw)
{
    // The buffer is static and reused by every capture; 1 << 16 floats is 65536. It must be
    // registered before GL_FEEDBACK mode is entered. The following glRenderMode(GL_RENDER) returns
    // the number of floats written, or a negative value if the buffer overflowed.
    static std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflowed";

    // GL_3D_COLOR_TEXTURE in RGBA mode: x y z, r g b a, s t r q.
    const int vertex_floats = 11;
    std::vector<captured_primitive> out;
    // take copies count vertices starting at i and leaves i just past them. For example, a GL y of
    // 595.5 in an 800x600 window becomes 600 - 595.5 = 4.5.
    auto take = [&](int& i, captured_primitive& p, int count) {
        for (int k = 0; k < count; ++k, i += vertex_floats)
            p.vertices.push_back({buffer[i], float(window_h) - buffer[i + 1], buffer[i + 7],
                                  buffer[i + 8]});
    };
    // Each record is a token followed by its vertices. A polygon token is followed first by its
    // vertex count, read before take.
    for (int i = 0; i < n;)
    {
        GLenum token = GLenum(buffer[i++]);
        captured_primitive p = {};
        switch (token)
        {
        case GL_POINT_TOKEN: p.kind = 'p'; take(i, p, 1); break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: p.kind = 'l'; take(i, p, 2); break;
        case GL_POLYGON_TOKEN: p.kind = 'g'; take(i, p, int(buffer[i++])); break;
        // A pass-through token carries one value. It is skipped without adding a primitive.
        case GL_PASS_THROUGH_TOKEN: ++i; continue;
        // An unknown token means the record layout can no longer be followed, so parsing stops
        // there.
        default: ADD_FAILURE() << "unexpected feedback token " << token; return out;
        }
        out.push_back(p);
    }
    return out;
}

std::vector<captured_vertex> all_vertices(const std::vector<captured_primitive>& prims)
{
    std::vector<captured_vertex> v;
    for (const captured_primitive& p : prims)
        v.insert(v.end(), p.vertices.begin(), p.vertices.end());
    return v;
}

// The viewport transform rounds in single precision; offsets of 0.1 pixel stay far apart.
const float position_tolerance = 1e-3f;

// ASSERT_EQ leaves the function on a size mismatch, so the indexed loop never reads past either
// vector.
void expect_positions(const std::vector<captured_vertex>& got, const std::vector<ovk::vec2f>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, expected[i].x, position_tolerance);
        EXPECT_NEAR(got[i].y, expected[i].y, position_tolerance);
    }
}

// The bound is strict: a distance equal to the tolerance does not count as near.
bool near(captured_vertex v, ovk::vec2f p)
{
    return std::fabs(v.x - p.x) < position_tolerance && std::fabs(v.y - p.y) < position_tolerance;
}

// The fields of a texture the drawing layer reads; feedback mode needs no GL object.
struct sheet_size
{
    int width, height, frame_width, frame_height, pivot_x, pivot_y;
};
// Sets only CPU-side fields and never uploads. That is enough for feedback mode, which needs no GL
// texture object.
void shape(ovk::texture& t, sheet_size s)
{
    t.width = s.width;
    t.height = s.height;
    t.set_frame_size(s.frame_width, s.frame_height);
    t.set_pivot(s.pivot_x, s.pivot_y);
}

// A real texture of solid-colour vertical bands, one RGBA colour per band.
std::unique_ptr<ovk::texture> banded_texture(int w, int h, const std::vector<uint32_t>& bands)
{
    // Colours are packed as 0xRRGGBBAA. The band for column x is x * bands.size() / w; for w = 8
    // and two bands, columns 0-3 take band 0 and columns 4-7 take band 1.
    auto t = std::make_unique<ovk::texture>();
    t->width = w;
    t->height = h;
    t->pixels = std::make_unique<unsigned char[]>(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t c = bands[size_t(x) * bands.size() / size_t(w)];
            unsigned char* p = &t->pixels[(size_t(y) * w + x) * 4];
            p[0] = c >> 24, p[1] = (c >> 16) & 255, p[2] = (c >> 8) & 255, p[3] = c & 255;
        }
    EXPECT_NE(ovk::upload(t.get()), nullptr);
    return t;
}

// Reads column x of row y in a tightly packed RGBA buffer w pixels wide. Alpha is forced to 0xff,
// so comparisons depend only on RGB.
uint32_t pixel(const std::vector<unsigned char>& rows, int w, int x, int y)
{
    const unsigned char* p = &rows[(size_t(y) * w + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | 0xff;
}

const uint32_t black = 0x000000ff, white = 0xffffffff, red = 0xff0000ff, green = 0x00ff00ff;

class Draw : public testing::Test
{
protected:
    // The context size is set before init_gl_state. Each test then starts from a cleared window
    // with white as the drawing colour.
    void SetUp() override
    {
        gl_window& w = test_gl_window(window_w, window_h);
        ASSERT_NE(w.window, nullptr);
        ctx.width = window_w;
        ctx.height = window_h;
        ovk::init_gl_state(&ctx);
        ovk::clear();
        ovk::color(1, 1, 1, 1);
    }

    ovk::context ctx;
};

TEST_F(Draw, LineTypePrimitivesCarryTheirPixelOffsets)
{
    struct offset_case
    {
        const char* what;
        std::function<void()> draw;
        char kind;
        std::vector<ovk::vec2f> expected;   // vertices in delivery order
    };
    // The first corner's coordinates gain 0.5 and the second corner's gain 0.6. So the rect corner
    // (20, 10) arrives as (20.6, 10.5).
    const offset_case cases[] = {
        {"point", [] { ovk::draw_point({3, 4}); }, 'p', {{3.5f, 4.5f}}},
        {"line: 0.5 at the start, 0.6 at the end", [] { ovk::draw_line({10, 10}, {20, 30}); }, 'l',
         {{10.5f, 10.5f}, {20.6f, 30.6f}}},
        {"rect loop, as four segments", [] { ovk::draw_rect({10, 10}, {20, 20}); }, 'l',
         {{10.5f, 10.5f}, {20.6f, 10.5f}, {20.6f, 10.5f}, {20.6f, 20.6f},
          {20.6f, 20.6f}, {10.5f, 20.6f}, {10.5f, 20.6f}, {10.5f, 10.5f}}},
    };
    for (const offset_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto prims = capture(c.draw);
        for (const captured_primitive& p : prims)
            EXPECT_EQ(p.kind, c.kind);
        expect_positions(all_vertices(prims), c.expected);
    }

    // Filled quads take the corners as they are.
    auto filled = all_vertices(capture([] { ovk::fill_rect({10, 10}, {20, 20}); }));
    ASSERT_FALSE(filled.empty());
    for (const captured_vertex& v : filled)
        EXPECT_TRUE(near(v, {10, 10}) || near(v, {20, 10}) || near(v, {20, 20}) || near(v, {10, 20}))
            << v.x << ", " << v.y;
}

TEST_F(Draw, OutlinesLightTheExpectedPixels)
{
    ovk::draw_rect({10, 10}, {20, 20});
    ovk::draw_line({5, 30}, {15, 30});
    ovk::draw_point({40, 40});
    ovk::fill_rect({50, 50}, {60, 55});
    auto rows = read_pixels(window_w, window_h);

    // The rect edges are inclusive on both ends, at 10 and 20.
    auto expected_lit = [](int x, int y) {
        bool on_rect = ((x == 10 || x == 20) && y >= 10 && y <= 20)
                       || ((y == 10 || y == 20) && x >= 10 && x <= 20);
        // GL's line rule leaves out a segment's last pixel; the 0.6 does not bring it back
        // on a horizontal line (the loop above closes its corners with the next segment).
        bool on_line = y == 30 && x >= 5 && x < 15;
        bool on_point = x == 40 && y == 40;
        // The fill covers x 50-59 and y 50-54.
        bool in_fill = x >= 50 && x < 60 && y >= 50 && y < 55;   // no offset: the far edge stays out
        return on_rect || on_line || on_point || in_fill;
    };
    // Every wrong pixel is counted, but only the first ten are reported to keep the output short.
    int wrong = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
        {
            uint32_t want = expected_lit(x, y) ? white : black;
            if (pixel(rows, window_w, x, y) != want && ++wrong <= 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << pixel(rows, window_w, x, y);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Draw, EllipseStartsAtTheTopOfItsYRadius)
{
    struct ellipse_case { unsigned n; std::vector<ovk::vec2f> expected; };
    // The step 2π/3 is rounded to float before sin and cos, so the expectation uses the same
    // single-precision angle. With the x radius of 2, s is about 1.732 and c is about -0.5.
    const float s = float(std::sin(double(float(6.283185307179586 / 3))) * 2);
    const float c = float(std::cos(double(float(6.283185307179586 / 3))));
    // The cases show vertex k at (rx·sin(2πk/n), ry·cos(2πk/n)) around the centre. A count of 0
    // draws nothing at all.
    const ellipse_case cases[] = {
        {4, {{0, 1}, {2, 0}, {0, -1}, {-2, 0}}},
        {3, {{0, 1}, {s, c}, {-s, c}}},
        {0, {}},
    };
    for (const ellipse_case& e : cases)
    {
        SCOPED_TRACE(e.n);
        auto prims = capture([&] {
            ovk::push_matrix();
            ovk::translate(100, 100);
            ovk::draw_ellipse({0, 0}, {2, 1}, e.n);
            ovk::pop_matrix();
        });
        // A loop arrives as segments; the first vertex of each is the loop's vertex.
        std::vector<captured_vertex> loop;
        // This assumes every segment has at least one vertex. For n = 0 there are no primitives,
        // so the loop stays empty.
        for (const captured_primitive& p : prims)
            loop.push_back(p.vertices[0]);
        std::vector<ovk::vec2f> expected;
        for (ovk::vec2f v : e.expected)
            expected.push_back({100 + v.x, 100 + v.y});
        expect_positions(loop, expected);
    }
}

TEST_F(Draw, FrameSamplesOneCellOfTheSheet)
{
    struct frame_case
    {
        const char* what;
        sheet_size sheet;
        unsigned column, row;
        float x0, y0, x1, y1;           // the quad, from position (100, 200)
        double s0, t0, s1, t1;
    };
    // Case 1: column 1 of 64-pixel cells on a 256-wide sheet spans s 64/256 = 0.25 to 0.5. Case 2:
    // the pivot (16, 16) moves the quad to 84..116; row 3 spans t 96/128 = 0.75 to 1. Case 3:
    // without a frame size the column and row are ignored and the quad is the full 40x20.
    frame_case cases[] = {
        {"column 1 of four 64-pixel cells", {256, 64, 64, 64, 0, 0}, 1, 0, 100, 200, 164, 264,
         0.25, 0, 0.5, 1},
        {"row 3, column 1, pivot on the cell centre", {64, 128, 32, 32, 16, 16}, 1, 3, 84, 184,
         116, 216, 0.5, 0.75, 1, 1},
        {"no frame size: the whole texture", {40, 20, 0, 0, 0, 0}, 3, 2, 100, 200, 140, 220,
         0, 0, 1, 1},
    };
    for (const frame_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ovk::texture t;
        shape(t, c.sheet);
        auto verts = all_vertices(capture([&] {
            // The lambda pushes without popping, because draw_frame is expected to take that
            // matrix off again. The stack depth checks below rely on this.
            ovk::push_translate(100, 200);
            ovk::draw_frame(t, c.column, c.row);
        }));
        ASSERT_FALSE(verts.empty());
        for (const captured_vertex& v : verts)
        {
            // Each corner carries its own texture coordinate, in the quad's order.
            bool left = std::fabs(v.x - c.x0) < position_tolerance;
            bool top = std::fabs(v.y - c.y0) < position_tolerance;
            EXPECT_TRUE(left || std::fabs(v.x - c.x1) < position_tolerance) << v.x;
            EXPECT_TRUE(top || std::fabs(v.y - c.y1) < position_tolerance) << v.y;
            EXPECT_FLOAT_EQ(v.s, float(left ? c.s0 : c.s1));
            EXPECT_FLOAT_EQ(v.t, float(top ? c.t0 : c.t1));
        }
    }

    // A texture of size 0 draws nothing and still closes the sprite draw.
    GLint depth_before = 0, depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    ovk::texture empty;
    auto prims = capture([&] {
        ovk::push_translate(100, 200);
        ovk::draw_frame(empty, 0, 0);
    });
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_TRUE(prims.empty());
    EXPECT_EQ(depth_after, depth_before);
}

TEST_F(Draw, SpritesPutThePivotOnThePosition)
{
    // Cell 0 is red and cell 1 green, each 4x4 on an 8x4 sheet.
    auto two_cells = banded_texture(8, 4, {0xff0000ff, 0x00ff00ff});
    two_cells->set_frame_size(4, 4);
    ovk::push_translate(100, 100);
    ovk::draw_frame(*two_cells, 1, 0);
    // Each push_translate is paired with one draw, which leaves the matrix stack balanced.
    ovk::push_translate(120, 100);
    ovk::draw_frame(*two_cells, 0, 0);
    two_cells->set_pivot(2, 2);
    ovk::push_translate(140, 100);
    ovk::draw_texture(*two_cells);           // the whole sheet, shifted by the pivot
    auto rows = read_pixels(window_w, window_h);

    struct probe { int x, y; uint32_t colour; const char* what; };
    // With pivot (2, 2) at (140, 100), the sheet covers x 138-145 and y 98-101. Red runs to x 141
    // and green starts at 142.
    const probe probes[] = {
        {100, 100, green, "cell 1 top-left"}, {103, 103, green, "cell 1 bottom-right"},
        {104, 100, black, "cell 1 ends after 4 pixels"}, {99, 100, black, "nothing left of it"},
        {120, 100, red, "cell 0"}, {123, 103, red, "cell 0 bottom-right"},
        {138, 98, red, "whole sheet starts at the position less the pivot"},
        {141, 101, red, "left half red"}, {142, 101, green, "right half green"},
        {145, 101, green, "right edge"}, {146, 101, black, "8 pixels wide"},
        {140, 102, black, "4 pixels high"},
    };
    for (const probe& p : probes)
        EXPECT_EQ(pixel(rows, window_w, p.x, p.y), p.colour) << p.what;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // After three push/draw pairs only the base matrix is left.
    EXPECT_EQ(depth, 1);
}

TEST_F(Draw, TiledQuadsAndMeshesAnchorTexturesToCoordinates)
{
    ovk::texture t;
    shape(t, {16, 8, 0, 0, 0, 0});
    const ovk::vec2f offset = {2, 4}, scale = {2, 0.5f};
    // For the corner (10, 20): s = 12 / 16 / 2 = 0.375 and t = 24 / 8 / 0.5 = 6.
    auto expected_st = [&](float x, float y) {
        return ovk::vec2f{(x + offset.x) / 16.0f / scale.x, (y + offset.y) / 8.0f / scale.y};
    };

    // The vertices carry the line offsets, the texture coordinates come from the plain corners.
    auto rect = all_vertices(capture([&] { ovk::draw_tiled_rect(t, {10, 20}, {30, 40}, offset, scale); }));
    const struct { ovk::vec2f vertex, corner; } corners[] = {
        {{10.5f, 20.5f}, {10, 20}}, {{30.6f, 20.5f}, {30, 20}},
        {{30.6f, 40.6f}, {30, 40}}, {{10.5f, 40.6f}, {10, 40}},
    };
    ASSERT_FALSE(rect.empty());
    for (const captured_vertex& v : rect)
    {
        bool matched = false;
        for (const auto& c : corners)
            if (near(v, c.vertex))
            {
                matched = true;
                EXPECT_FLOAT_EQ(v.s, expected_st(c.corner.x, c.corner.y).x);
                EXPECT_FLOAT_EQ(v.t, expected_st(c.corner.x, c.corner.y).y);
            }
        EXPECT_TRUE(matched) << v.x << ", " << v.y;
    }

    // A mesh point gets the coordinate of the same place in the tiled quad: patterns continue.
    ovk::mesh m;
    m.primitives.push_back({GL_TRIANGLES, {{10, 20}, {30, 20}, {30, 40}}});
    m.primitives.push_back({GL_LINE_STRIP, {{10.25, 40}, {30, 40}}});
    auto meshed = all_vertices(capture([&] { ovk::draw_textured_mesh(t, m, offset, scale); }));
    const ovk::vec2f mesh_points[] = {{10, 20}, {30, 20}, {30, 40}, {10.25f, 40}, {30, 40}};
    ASSERT_EQ(meshed.size(), std::size(mesh_points));
    for (size_t i = 0; i < meshed.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(meshed[i], mesh_points[i]));
        EXPECT_FLOAT_EQ(meshed[i].s, expected_st(mesh_points[i].x, mesh_points[i].y).x);
        EXPECT_FLOAT_EQ(meshed[i].t, expected_st(mesh_points[i].x, mesh_points[i].y).y);
    }

    // draw_mesh returns the number of primitives it drew.
    int primitives = 0;
    auto plain = all_vertices(capture([&] { primitives = ovk::draw_mesh(m); }));
    EXPECT_EQ(primitives, 2);
    EXPECT_EQ(plain.size(), std::size(mesh_points));

    // Nothing divides by a texture size of 0.
    ovk::texture empty;
    EXPECT_TRUE(capture([&] { ovk::draw_tiled_rect(empty, {10, 20}, {30, 40}, offset, scale); }).empty());
    EXPECT_TRUE(capture([&] { ovk::draw_textured_mesh(empty, m, offset, scale); }).empty());
}

TEST_F(Draw, BlendModesCombineSourceAndDestination)
{
    // Destination (0.2, 0.4, 0.6), source (0.8, 0.2, 0.4) with alpha 0.5.
    struct blend_case { std::vector<int> modes; float r, g, b; const char* what; };
    // add: 0.2 + 0.5·0.8 = 0.6. subtract: 0.2 - 0.4 clamps to 0. alpha: 0.5·0.8 + 0.5·0.2 = 0.5.
    // The last two cases apply add first, so the invalid mode must leave add in effect.
    const blend_case cases[] = {
        {{ovk::blend_replace}, 0.8f, 0.2f, 0.4f, "replace"},
        {{ovk::blend_add}, 0.6f, 0.5f, 0.8f, "add: dst + a * src"},
        {{ovk::blend_subtract}, 0.0f, 0.3f, 0.4f, "subtract: dst - a * src, clamped"},
        {{ovk::blend_alpha}, 0.5f, 0.3f, 0.5f, "alpha"},
        {{ovk::blend_add, 7}, 0.6f, 0.5f, 0.8f, "an unknown mode changes nothing"},
        {{ovk::blend_add, -1}, 0.6f, 0.5f, 0.8f, "nor does a negative one"},
    };
    for (const blend_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Replace writes the destination colour exactly, whatever the previous case left.
        ovk::set_blend_mode(ovk::blend_replace);
        ovk::color(0.2f, 0.4f, 0.6f, 1);
        ovk::fill_rect({0, 0}, {4, 4});
        for (int mode : c.modes)
            ovk::set_blend_mode(mode);
        ovk::color(0.8f, 0.2f, 0.4f, 0.5f);
        ovk::fill_rect({0, 0}, {4, 4});
        auto rows = read_pixels(window_w, window_h);
        // Pixel (1, 1) lies inside the 4x4 fill. The tolerance of 1.5 absorbs rounding to 8 bits.
        const unsigned char* p = &rows[(size_t(1) * window_w + 1) * 4];
        EXPECT_NEAR(p[0], c.r * 255, 1.5);
        EXPECT_NEAR(p[1], c.g * 255, 1.5);
        EXPECT_NEAR(p[2], c.b * 255, 1.5);
    }

    // Blending switched off writes the source as it is.
    ovk::set_blend_mode(ovk::blend_add);
    ovk::set_blending(false);
    ovk::color(0.8f, 0.2f, 0.4f, 0.5f);
    ovk::fill_rect({0, 0}, {4, 4});
    auto rows = read_pixels(window_w, window_h);
    EXPECT_NEAR(rows[(size_t(1) * window_w + 1) * 4], 0.8 * 255, 1.5);
    // Blending is turned back on because later tests, and the fixed-state check, expect GL_BLEND
    // enabled.
    ovk::set_blending(true);
}

TEST_F(Draw, RenderTargetKeepsTheTopRowFirst)
{
    auto target_texture = banded_texture(16, 8, {black});
    ovk::render_target target = ovk::create_render_target(*target_texture);
    EXPECT_NE(target.valid, 0);
    EXPECT_EQ(target.width, 16);
    EXPECT_EQ(target.height, 8);

    // Both entries start invalid and must be replaced by the target's 16x8.
    int size[2] = {-1, 12345};
    ovk::bind_render_target(&target, size);
    EXPECT_EQ(size[0], 16);
    EXPECT_EQ(size[1], 8);
    ovk::set_blend_mode(ovk::blend_replace);
    ovk::color(1, 0, 0, 1);
    ovk::fill_rect({0, 0}, {16, 2});          // the top two rows, in window orientation
    ovk::color(0, 1, 0, 1);
    ovk::fill_rect({0, 2}, {4, 8});           // the left quarter of the rest
    ovk::bind_render_target(nullptr, size);
    ovk::set_blend_mode(ovk::blend_alpha);

    std::vector<unsigned char> texels(16 * 8 * 4);
    glBindTexture(GL_TEXTURE_2D, target_texture->gl_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Pack alignment 1 keeps the read rows tightly packed, matching the indexing in pixel.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(pixel(texels, 16, 0, 0), red);         // memory row 0 is the window's top row
    EXPECT_EQ(pixel(texels, 16, 15, 1), red);
    EXPECT_EQ(pixel(texels, 16, 0, 2), green);
    EXPECT_EQ(pixel(texels, 16, 3, 7), green);
    // Column 4 is past the green quarter (x 0-3), so it keeps the texture's black.
    EXPECT_EQ(pixel(texels, 16, 4, 7), black);

    // Everything pushed came off again: the window draws as before.
    GLint viewport[4] = {}, modelview_depth = 0, projection_depth = 0, mode = 0, framebuffer = -1;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview_depth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection_depth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(viewport[2], window_w);
    EXPECT_EQ(viewport[3], window_h);
    EXPECT_EQ(modelview_depth, 1);
    EXPECT_EQ(projection_depth, 1);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(framebuffer, 0);

    // A size given explicitly is kept.
    int explicit_size[2] = {8, 4};
    // Here the given 8x4 must survive binding and unbinding.
    ovk::bind_render_target(&target, explicit_size);
    ovk::bind_render_target(nullptr, explicit_size);
    EXPECT_EQ(explicit_size[0], 8);
    EXPECT_EQ(explicit_size[1], 4);

    ovk::destroy_render_target(target);
    // After destroy, the framebuffer name must no longer be a framebuffer.
    EXPECT_FALSE(glIsFramebuffer(target.framebuffer));
    ovk::render_target never_created;
    // Destroying a target that was never created must raise no GL error.
    ovk::destroy_render_target(never_created);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Draw, ViewportFollowsTheWindowWithTheOriginTopLeft)
{
    // The fixed state the rest of the layer relies on.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    gl_window& w = test_gl_window(1024, 768);
    // Mesa takes the new drawable size at the next buffer swap.
    glfwSwapBuffers(w.window);
    // The viewport is set only after the swap has applied the new 1024x768 size.
    ovk::set_viewport(1024, 768);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    ovk::clear();
    // Lighting (0, 0) and (1023, 767) shows the origin is at the top left and the whole window is
    // covered.
    ovk::fill_rect({0, 0}, {1, 1});
    ovk::fill_rect({1023, 767}, {1024, 768});
    auto rows = read_pixels(1024, 768);
    EXPECT_EQ(pixel(rows, 1024, 0, 0), white);
    EXPECT_EQ(pixel(rows, 1024, 1, 1), black);
    EXPECT_EQ(pixel(rows, 1024, 1023, 767), white);
    EXPECT_EQ(pixel(rows, 1024, 1022, 766), black);
    // Puts the window back to 800x600 for the tests after this one.
    test_gl_window(window_w, window_h);
}

}
