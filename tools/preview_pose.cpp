// tools/preview_pose.cpp — poses the bike and rider with the game's own pose code and composites
// the ten pictures with the same transforms the game's drawing uses (sprite pivots, scales, base
// angles, suspension stretch, facing mirror, turn squash) into one PNG of several poses, to check
// by eye that the rider sits on the bike with hands on the bars and feet on the pegs. A software
// rasteriser stands in for GL, so no window is needed.
// Usage: preview_pose [out.png [first_panel [panel_count]]]
#include "framework/png_image.h"
#include "framework/texture.h"
#include "game/bike_pose.h"
#include "level/asset_set.h"
#include "level/bike_parts.h"
#include "physics/physics_world.h"
#include "tools/art/bike_art.h"
#include "tools/art/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const double degree = 0.017453292519943295;  // π/180

struct affine
{
    // x' = a x + b y + c, y' = d x + e y + f
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};
affine operator*(const affine& m, const affine& n)
{
    return { m.a * n.a + m.b * n.d, m.a * n.b + m.b * n.e, m.a * n.c + m.b * n.f + m.c,
             m.d * n.a + m.e * n.d, m.d * n.b + m.e * n.e, m.d * n.c + m.e * n.f + m.f };
}
affine translation(double x, double y) { return { 1, 0, x, 0, 1, y }; }
affine scaling(double x, double y) { return { x, 0, 0, 0, y, 0 }; }
// As glRotatef about z: counter-clockwise in a y-up frame, clockwise on a y-down screen.
affine rotation(double degrees)
{
    double r = float(degrees) * degree;
    double c = std::cos(r), s = std::sin(r);
    return { c, -s, 0, s, c, 0 };
}
affine inverse(const affine& m)
{
    double det = m.a * m.e - m.b * m.d;
    affine r = { m.e / det, -m.b / det, 0, -m.d / det, m.a / det, 0 };
    r.c = -(r.a * m.c + r.b * m.f);
    r.f = -(r.d * m.c + r.e * m.f);
    return r;
}

struct panel
{
    int width, height;
    std::vector<float> rgb;
};

// Draws one RGBA texture quad under matrix m (texture pixels -> panel pixels) with nearest
// sampling, as the game's textures do.
void draw_quad(panel& out, const ovk::texture& t, const affine& m)
{
    affine inv = inverse(m);
    double xs[4], ys[4];
    int k = 0;
    for (double u : { 0.0, double(t.width) })
        for (double v : { 0.0, double(t.height) })
        {
            xs[k] = m.a * u + m.b * v + m.c;
            ys[k] = m.d * u + m.e * v + m.f;
            ++k;
        }
    int x0 = std::max(0, int(std::floor(*std::min_element(xs, xs + 4))));
    int x1 = std::min(out.width - 1, int(std::ceil(*std::max_element(xs, xs + 4))));
    int y0 = std::max(0, int(std::floor(*std::min_element(ys, ys + 4))));
    int y1 = std::min(out.height - 1, int(std::ceil(*std::max_element(ys, ys + 4))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            double px = x + 0.5, py = y + 0.5;
            double u = inv.a * px + inv.b * py + inv.c, v = inv.d * px + inv.e * py + inv.f;
            if (u < 0 || v < 0 || u >= t.width || v >= t.height) continue;
            const unsigned char* s = &t.pixels[(size_t(v) * t.width + size_t(u)) * 4];
            float a = s[3] / 255.0f;
            float* o = &out.rgb[(size_t(y) * out.width + x) * 3];
            for (int c = 0; c < 3; ++c) o[c] = s[c] / 255.0f * a + o[c] * (1 - a);
        }
}

// The game's draw (game/bike_pose.cpp) with a matrix stack of its own.
struct renderer
{
    panel* out;
    affine view;                  // drawing units (x right, y down) -> panel pixels
    std::vector<affine> stack;
    affine current;

    void push() { stack.push_back(current); }
    void pop()
    {
        current = stack.back();
        stack.pop_back();
    }

    void part(const bike_sprite& s, bool mirror)
    {
        if (!s.texture)
            return;
        affine m = current * translation(s.x, -s.y) * rotation(s.angle);
        if (mirror) m = m * scaling(-1, 1);
        m = m * rotation(s.base_angle) *
            scaling(float(s.scale_x * s.stretch_x), float(s.scale_y * s.stretch_y)) *
            translation(float(-s.texture->pivot_x), float(-s.texture->pivot_y));
        draw_quad(*out, *s.texture, view * m);
    }

    void push_squash(const bike_pose& p, float q)
    {
        push();
        current = current * translation(p.bike.x, -p.bike.y) * rotation(p.bike.angle) *
                  scaling(q, 1) * rotation(-p.bike.angle) * translation(-p.bike.x, p.bike.y);
    }

    void draw(const bike_pose& p)
    {
        float q = float(std::sin(double(float((2.0f * p.turn - 1.0f) * 90.0f * degree))));
        if (p.turn >= 1)
        {
            part(p.wheel1, false);
            part(p.wheel2, false);
        }
        push_squash(p, q);
        part(p.susp1, p.facing);
        if (p.turn < 1)
        {
            pop();
            part(p.wheel1, false);
            part(p.wheel2, false);
            push_squash(p, q);
        }
        part(p.susp2, p.facing);
        part(p.bike, p.facing);
        for (const bike_sprite* s : { &p.head, &p.thigh, &p.leg, &p.body, &p.upper_arm, &p.forearm })
            part(*s, p.facing);
        pop();
    }
};

// A bike at rest at frame position (x, y), turned by `angle`, with the rider where the first step
// leaves it; `sag` moves both wheels towards the frame along its normal.
bike_state resting_bike(double x, double y, double angle, bool facing, double sag)
{
    double c = std::cos(angle), s = std::sin(angle);
    auto at = [&](double along, double up) { return vec2{ x + along * c - up * s, y + along * s + up * c }; };
    bike_state b = {};
    b.frame.pos = { x, y };
    b.frame.angle = angle;
    b.wheel1.pos = at(-0.8500000000000001, -0.6000000000000001 + sag);
    b.wheel2.pos = at(0.8500000000000001, -0.6000000000000001 + sag);
    b.wheel1.angle = 0.3, b.wheel2.angle = 1.1;
    double side = facing ? -1 : 1;
    vec2 rider = at(side * 0.18384776310850234, 0.3394112549695428);
    b.head.x = rider.x + (facing ? 0.09 : -0.09) * c - 0.63 * s;
    b.head.y = rider.y + (facing ? 0.09 : -0.09) * s + 0.63 * c;
    b.facing = facing;
    b.turn_anim.progress = 1;
    b.kick_fade = 0;
    return b;
}

void render(panel& out, const bike_texture_set& textures, const bike_state& b,
            double pixels_per_unit, double look_x, double look_y)
{
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            float* o = &out.rgb[(size_t(y) * out.width + x) * 3];
            float t = float(y) / out.height;
            o[0] = 0.72f + 0.1f * t, o[1] = 0.85f + 0.05f * t, o[2] = 0.95f;
        }
    bike_pose p;
    init(p, textures);
    update(p, b);
    solve(p, true, true);
    renderer r;
    r.out = &out;
    r.view = translation(out.width / 2.0, out.height / 2.0) * scaling(pixels_per_unit, pixels_per_unit) *
             translation(-(b.frame.pos.x + look_x), b.frame.pos.y + look_y);
    r.draw(p);
}

// Prints where a part's drawing lies in its picture: a part whose drawing reaches the picture's
// edge is cut off there in the game.
void print_extent(const char* file, const art::picture& pic)
{
    int touching = 0, x0 = pic.width, y0 = pic.height, x1 = -1, y1 = -1;
    int ink_x0 = pic.width, ink_y0 = pic.height, ink_x1 = -1, ink_y1 = -1;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
        {
            if (pic.bytes[(size_t(y) * pic.width + x) * 4 + 3] == 0) continue;
            ink_x0 = std::min(ink_x0, x), ink_y0 = std::min(ink_y0, y);
            ink_x1 = std::max(ink_x1, x), ink_y1 = std::max(ink_y1, y);
            if (x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1)
            {
                ++touching;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    std::printf("%-11s %3d x %3d  drawn (%d,%d)-(%d,%d)  edge pixels drawn: %d", file, pic.width,
                pic.height, ink_x0, ink_y0, ink_x1, ink_y1, touching);
    if (touching) std::printf(" in (%d,%d)-(%d,%d)", x0, y0, x1, y1);
    std::printf("\n");
}

}

int main(int argc, char** argv)
{
    const char* out_path = argc > 1 ? argv[1] : "/tmp/preview_pose.png";
    // The pictures as make_assets writes them, held as the game's textures (never uploaded) with
    // the pivots the asset set gives them.
    std::array<ovk::texture, bike_texture_count> pictures;
    bike_texture_set textures = {};
    const std::vector<art::canvas> canvases = art::bike_part_canvases();
    for (int i = 0; i < bike_texture_count; ++i)
    {
        art::picture pic = art::finish(canvases[i], true);
        print_extent(bike_parts[i].file, pic);
        ovk::texture& t = pictures[i];
        t.width = pic.width;
        t.height = pic.height;
        t.pixels.reset(new unsigned char[pic.bytes.size()]);
        std::memcpy(t.pixels.get(), pic.bytes.data(), pic.bytes.size());
        textures[i] = &t;
    }
    pin_bike_textures(textures);

    struct shot
    {
        bike_state bike;
        double zoom;
        double look_x = 0, look_y = 0.2;  // panel centre relative to the frame
    };
    bike_state swinging = resting_bike(0, 0, 0, false, 0);
    swinging.kick_fade = 0.8;
    bike_state swinging_other = resting_bike(0, 0, 0, true, 0);
    swinging_other.kick_fade = 0.8;
    swinging_other.last_kick_cw = false;
    bike_state stretched = resting_bike(0, 0, 0, false, 0);
    stretched.head.y += 0.35;
    bike_state turning = resting_bike(0, 0, 0, false, 0);
    turning.turn_anim.progress = 0.25;
    const shot shots[] = {
        { resting_bike(0, 0, 0, false, 0), 170 },  { resting_bike(0, 0, 0, true, 0), 170 },
        { resting_bike(0, 0, 0.45, false, 0.12), 150 }, { resting_bike(0, 0, -0.5, true, 0.1), 150 },
        { swinging, 150 },                          { swinging_other, 150 },
        { stretched, 150 },                         { turning, 150 },
        { resting_bike(0, 0, 0, false, 0), 72 },    { resting_bike(0, 0, 0, true, 0), 72 },
        { resting_bike(0, 0, 0, false, 0), 420, 0.25, 0.55 },
        { resting_bike(0, 0, 0, false, 0), 420, -0.45, 0.1 },
    };
    size_t first = argc > 2 ? size_t(std::atoi(argv[2])) : 0;
    size_t count = argc > 3 ? size_t(std::atoi(argv[3])) : std::size(shots);
    first = std::min(first, std::size(shots) - 1);
    count = std::min(count, std::size(shots) - first);
    const int pw = 520, ph = 420, columns = count > 1 ? 2 : 1;
    int rows = int(count + columns - 1) / columns;
    std::vector<uint8_t> image(size_t(pw * columns) * ph * rows * 3, 40);
    for (size_t i = 0; i < count; ++i)
    {
        const shot& sh = shots[first + i];
        panel p{ pw, ph, std::vector<float>(size_t(pw) * ph * 3) };
        render(p, textures, sh.bike, sh.zoom, sh.look_x, sh.look_y);
        int ox = int(i % columns) * pw, oy = int(i / columns) * ph;
        for (int y = 0; y < ph - 2; ++y)
            for (int x = 0; x < pw - 2; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float v = p.rgb[(size_t(y) * pw + x) * 3 + c];
                    image[((size_t(oy + y) * pw * columns) + ox + x) * 3 + c] =
                        uint8_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255));
                }
    }
    if (!ovk::write_png(out_path, image.data(), pw * columns, ph * rows, false))
    {
        std::printf("cannot write %s\n", out_path);
        return 1;
    }
    std::printf("wrote %s\n", out_path);
    return 0;
}
