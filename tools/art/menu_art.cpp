// tools/art/menu_art.cpp — the menu's background, title logo and helmet cursor.
#include "tools/art/menu_art.h"

#include "tools/art/bike_art.h"
#include "tools/art/font_design.h"
#include "tools/art/noise.h"
#include "tools/art/palette.h"
#include "tools/art/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace art {

namespace {

// An arc of radius `radius` about `centre` from angle a0 to a1 (radians, a0 < a1, y up), stroked
// with round ends of half-width w.
shape arc(point centre, double radius, double a0, double a1, double w)
{
    double mid = (a0 + a1) / 2, half = (a1 - a0) / 2;
    point end0 = centre + polar(radius, a0), end1 = centre + polar(radius, a1);
    return { [=](point p) {
                 point q = rotated(p - centre, -mid);
                 double angle = std::atan2(q.y, q.x);
                 if (std::fabs(angle) <= half) return std::fabs(length(q) - radius) - w;
                 return std::min(length(p - end0), length(p - end1)) - w;
             },
             grow({ centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius }, w) };
}

// The title's letters as round strokes in letter units: baseline y = 0, capitals 1 high, y up.
// Returns the letter's shape placed at x = pen and advances the pen.
shape title_letter(char letter, double& pen, double w)
{
    auto at = [&pen](double x, double y) { return point{ pen + x, y }; };
    shape s = circle({ 0, 0 }, 0);
    double advance = 0;
    switch (letter)
    {
    case 'R':
        s = unite({ capsule(at(0, 0), at(0, 1), w), capsule(at(0, 1), at(0.33, 1), w),
                    arc(at(0.33, 0.745), 0.255, -pi / 2, pi / 2, w),
                    capsule(at(0.33, 0.49), at(0, 0.49), w), capsule(at(0.28, 0.49), at(0.6, 0), w) });
        advance = 0.6;
        break;
    case 'A':
        s = unite({ capsule(at(0, 0), at(0.32, 1), w), capsule(at(0.32, 1), at(0.64, 0), w),
                    capsule(at(0.14, 0.34), at(0.5, 0.34), w) });
        advance = 0.64;
        break;
    case 'D':
        s = unite({ capsule(at(0, 0), at(0, 1), w), capsule(at(0, 1), at(0.22, 1), w),
                    arc(at(0.22, 0.5), 0.5, -pi / 2, pi / 2, w), capsule(at(0.22, 0), at(0, 0), w) });
        advance = 0.72;
        break;
    case 'I':
        s = unite({ capsule(at(0.2, 0), at(0.2, 1), w), capsule(at(0, 1), at(0.4, 1), w),
                    capsule(at(0, 0), at(0.4, 0), w) });
        advance = 0.4;
        break;
    case 'r':
        s = unite(capsule(at(0, 0), at(0, 0.66), w), arc(at(0.3, 0.36), 0.3, 0.45 * pi, pi, w));
        advance = 0.42;
        break;
    case 'a':
        s = unite(arc(at(0.29, 0.33), 0.29, -pi, pi, w), capsule(at(0.58, 0), at(0.58, 0.66), w));
        advance = 0.58;
        break;
    case 'v':
        s = unite(capsule(at(0, 0.66), at(0.3, 0), w), capsule(at(0.3, 0), at(0.6, 0.66), w));
        advance = 0.6;
        break;
    default:
        advance = 0.3;
        break;
    }
    pen += advance + 2 * w + 0.16;
    return s;
}

// Text in letter units placed on the picture: letter unit 1 = `height` pixels, baseline-left at
// `origin`, slanted forward by `slant`.
shape title_text(const char* text, point origin, double height, double slant)
{
    const double w = 0.12;
    double pen = w;
    std::vector<shape> letters;
    for (const char* p = text; *p; ++p)
        if (*p != ' ')
            letters.push_back(title_letter(*p, pen, w));
        else
            pen += 0.3;
    shape s = unite(letters);
    auto d = std::move(s.distance);
    // Letter -> pixel is height * [[1, slant], [0, -1]]; its smaller singular value keeps the
    // distance a lower bound.
    double sigma = std::sqrt((2 + slant * slant - std::fabs(slant) * std::sqrt(4 + slant * slant)) / 2);
    box lb = s.bounds;
    box pb = { origin.x + height * (lb.x0 + slant * std::min(lb.y0, 0.0)) - 2,
               origin.y - height * lb.y1 - 2,
               origin.x + height * (lb.x1 + slant * lb.y1) + 2, origin.y - height * lb.y0 + 2 };
    return { [=](point p) {
                 double ly = (origin.y - p.y) / height;
                 double lx = (p.x - origin.x) / height - slant * ly;
                 return d({ lx, ly }) * height * sigma;
             },
             pb };
}

// Draws text with the game's own bitmap font, each font pixel `scale` picture pixels, the cell's
// top-left at `at`.
void bitmap_text(canvas& c, const char* text, point at, double scale, colour col)
{
    std::vector<bitmap_glyph> glyphs = font_glyphs();
    double pen = at.x;
    for (const char* p = text; *p; ++p)
        for (const bitmap_glyph& g : glyphs)
            if (g.code == *p)
            {
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x)
                        if (g.pixels[size_t(y) * g.width + x])
                        {
                            point o = { pen + x * scale, at.y + y * scale };
                            c.fill(polygon({ o, o + point{ scale, 0 }, o + point{ scale, scale },
                                             o + point{ 0, scale } }),
                                   col);
                        }
                pen += (g.width + 1) * scale;
                break;
            }
}

double bitmap_text_width(const char* text, double scale)
{
    std::vector<bitmap_glyph> glyphs = font_glyphs();
    double width = 0;
    for (const char* p = text; *p; ++p)
        for (const bitmap_glyph& g : glyphs)
            if (g.code == *p) width += (g.width + 1) * scale;
    return width - scale;
}

// A bike and rider in one colour heading left, for the logo's skyline; `at` is the frame centre
// in pixels, `size` pixels per level unit, tilted by `tilt` radians (nose up).
shape bike_silhouette(point at, double size, double tilt)
{
    auto p = [&](double x, double y) { return at + size * rotated({ x, -y }, tilt); };
    double s = size;
    std::vector<shape> parts = {
        band(circle(p(-0.85, -0.6), 0.25 * s), 0.055 * s), band(circle(p(0.85, -0.6), 0.25 * s), 0.055 * s),
        capsule(p(-0.85, -0.6), p(-0.42, 0.4), 0.04 * s), capsule(p(0.85, -0.6), p(0.15, -0.42), 0.045 * s),
        polygon({ p(-0.42, 0.32), p(0.2, 0.34), p(1.1, 0.16), p(0.9, 0.06), p(0.3, -0.05),
                  p(0.1, -0.42), p(-0.25, -0.38), p(-0.36, 0.1) }),
        // Rider: head, torso, thigh, shin, arm.
        circle(p(0.1, 0.97), 0.14 * s), tapered(p(0.1, 0.75), 0.12 * s, p(0.46, 0.38), 0.09 * s),
        capsule(p(0.5, 0.36), p(-0.07, 0.02), 0.07 * s), capsule(p(-0.07, 0.02), p(0.08, -0.45), 0.055 * s),
        capsule(p(0.15, 0.7), p(-0.12, 0.26), 0.05 * s), capsule(p(-0.12, 0.26), p(-0.46, 0.4), 0.045 * s),
    };
    return unite(parts);
}

}

canvas menu_background_canvas()
{
    const int size = 64;
    canvas c(size, size, identity_map());
    colour a = hex(0x1a1d3b), b = hex(0x222650);
    c.fill_all([&](point p) {
        // Diamonds of a checker turned by 45 degrees, 32 pixels across.
        double u = (p.x + p.y) / 32, v = (p.x - p.y) / 32;
        bool odd = (int(std::floor(u)) + int(std::floor(v))) % 2 != 0;
        double grain = tile_noise(p.x, p.y, size, size, 8, 2, 5) - 0.5;
        return tint(odd ? b : a, 0.06 * grain);
    });
    // A faint dot at every diamond's corner.
    for (int y = 0; y <= size; y += 32)
        for (int x = 0; x <= size; x += 32)
            c.fill_wrapped(circle({ double(x), double(y) }, 2), with_alpha(hex(0x3a3f78), 0.8), 0.5);
    return c;
}

canvas logo_canvas()
{
    const int width = 500, height = 400;
    canvas c(width, height, identity_map());
    colour top = hex(0x24164a), middle = hex(0xa8437a), low = hex(0xffb35c);
    c.fill_all([&](point p) {
        double t = p.y / 300;
        colour sky = t < 0.55 ? mix(top, middle, smoothstep(0, 0.55, t))
                              : mix(middle, low, smoothstep(0.55, 1, t));
        return sky;
    });
    // A few stars high up.
    random_stream r{ 31 };
    for (int i = 0; i < 40; ++i)
    {
        point at = { r.range(0, width), r.range(0, 120) };
        c.fill_soft(circle(at, r.range(0.4, 1.1)), with_alpha(hex(0xfff6e0), r.range(0.4, 0.9)), 0.6);
    }
    // The sun, its lower half cut by stripes.
    point sun = { 250, 262 };
    c.fill_soft(circle(sun, 96), with_alpha(hex(0xffd27a), 0.35), 30);
    shape disc = circle(sun, 84);
    for (int i = 0; i < 5; ++i)
    {
        double y = sun.y + 8 + i * 15;
        disc = cut(disc, rectangle({ sun.x, y + 3 }, 100, 1.5 + i * 1.1));
    }
    c.fill(disc, linear({ 0, 180 }, hex(0xfff07a), { 0, 330 }, hex(0xff6f3c)));
    // Far hills, then the near ground with a take-off ramp.
    colour far_hill = hex(0x7a2f6e), near_ground = hex(0x2a1638);
    c.fill(polygon([&] {
               std::vector<point> pts = { { 0, 400 } };
               for (int x = 0; x <= width; x += 5)
                   pts.push_back({ double(x), 292 - 18 * std::sin(x * 0.012 + 0.8) - 10 * std::sin(x * 0.031) });
               pts.push_back({ double(width), 400 });
               return pts;
           }()),
           linear({ 0, 270 }, far_hill, { 0, 330 }, tint(far_hill, -0.3)));
    c.fill(polygon([&] {
               std::vector<point> pts = { { 0, 400 } };
               for (int x = 0; x <= width; x += 5)
                   pts.push_back({ double(x), 334 - 8 * std::sin(x * 0.02 + 2) });
               pts.push_back({ double(width), 400 });
               return pts;
           }()),
           near_ground);
    c.fill(polygon({ { 450, 340 }, { 340, 340 }, { 340, 292 } }), near_ground);
    c.fill(bike_silhouette({ 100, 262 }, 30, 0.3), near_ground);
    // Title: shadow, outline, gradient fill, gloss.
    shape rad = title_text("RAD", { 92, 150 }, 112, 0.2);
    shape irav = title_text("Irav", { 170, 236 }, 74, 0.2);
    shape title = unite(rad, irav);
    c.fill(moved(rounded(title, 9), { 7, 8 }), with_alpha(hex(0x12091f), 0.55));
    c.fill(rounded(title, 9), ink);
    c.fill(rounded(title, 5.5), hex(0xfff3c4));
    c.fill(title, linear({ 0, 40 }, sun_yellow, { 0, 150 }, sun_orange));
    c.fill(intersect(irav, title), linear({ 0, 180 }, sun_yellow, { 0, 240 }, sun_orange));
    c.fill(intersect(title, unite(half_plane({ 0, 92 }, { 0, -1 }), intersect(half_plane({ 0, 196 }, { 0, -1 }),
                                                                        half_plane({ 0, 160 }, { 0, 1 })))),
           with_alpha(hex(0xffffff), 0.28));
    // The key that leaves this page.
    const char* hint = "press Enter";
    double scale = 2;
    double hint_width = bitmap_text_width(hint, scale);
    bitmap_text(c, hint, { std::floor((width - hint_width) / 2) + 1, 366 + 1 }, scale, ink);
    bitmap_text(c, hint, { std::floor((width - hint_width) / 2), 366 }, scale, hex(0xffe9a8));
    return c;
}

canvas helmet_sheet()
{
    const int frames = 32, cell = 40;
    canvas sheet(cell * frames, cell, identity_map());
    const colour shimmer[] = { visor_glass, hex(0x6a3fa0), hex(0xd0467a), hex(0xf08a3c), hex(0x3f8fd0) };
    for (int i = 0; i < frames; ++i)
    {
        double t = double(i) / frames * 5;
        int k = int(t);
        colour glass = mix(shimmer[k % 5], shimmer[(k + 1) % 5], t - k);
        canvas one(cell, cell, centred_map({ 20, 20 }, 0.316 / cell));
        draw_helmet(one, glass, 0.016);
        sheet.paste(one, i * cell);
    }
    return sheet;
}

}
