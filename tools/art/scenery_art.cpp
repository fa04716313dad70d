// tools/art/scenery_art.cpp — the sky and ground tiles and the object sheets.
#include "tools/art/scenery_art.h"

#include "tools/art/noise.h"
#include "tools/art/palette.h"
#include "tools/art/shapes.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

const int object_cell = 40;

// A sheet of `frames` cells of 40 x 40 in one row; `draw` paints frame i into c with the drawing
// units of a cell: pixels from the cell's centre, y down.
template <typename draw_frame>
canvas object_sheet(int frames, draw_frame draw)
{
    canvas sheet(object_cell * frames, object_cell, identity_map());
    for (int i = 0; i < frames; ++i)
    {
        canvas cell(object_cell, object_cell, { { -20, -20 }, { 1, 0 }, { 0, 1 } });
        // The phase i / frames runs from 0 up to but not including 1 (0, 0.0625 … 0.9375 for 16
        // frames). A sine over one full turn of phase therefore loops from the last cell to the
        // first without repeating a frame.
        draw(cell, i, double(i) / frames);
        // Cell i is placed i × 40 pixels across the sheet.
        sheet.paste(cell, i * object_cell);
    }
    return sheet;
}

// A four-pointed sparkle.
shape sparkle(point at, double size)
{
    std::vector<point> pts;
    // Points alternate every quarter-pi between the full size and 0.22 of it. The four even points
    // form the tips and the odd ones the narrow waist between them.
    for (int i = 0; i < 8; ++i)
        pts.push_back(at + polar(i % 2 ? size * 0.22 : size, i * pi / 4 - pi / 2));
    return polygon(pts);
}

}

canvas sky_canvas()
{
    const int size = 512;
    canvas c(size, size, identity_map());
    colour deep = hex(0x4f9ee6), pale = hex(0xd3effc);
    c.fill_all([&](point p) {
        double t = p.y / size;
        // Light rises from 0 at t = 0.08 to 1 at t = 0.86 and falls back beyond that. Rows with t
        // below 0.08 are shifted by one tile height, so the fall continues through t = 1.08, where
        // the rise starts again. Because t = 0 and t = 1 give the same value, the tile stays
        // seamless.
        double light = t >= 0.08 && t <= 0.86 ? smoothstep(0.08, 0.86, t)
                                              : 1 - smoothstep(0.86, 1.08, t < 0.08 ? t + 1 : t);
        // Grain is centred on zero (±0.5) and is scaled below to ±0.025 of the gradient.
        double grain = tile_noise(p.x, p.y, size, size, 4, 3, 7) - 0.5;
        return mix(deep, pale, clamp01(light + 0.05 * grain));
    });
    // Clouds: clusters of soft puffs with a bluish shade underneath.
    random_stream r{ 2024 };
    struct cloud { double x, y, width; };
    const cloud clouds[] = { { 60, 110, 150 }, { 300, 70, 110 }, { 400, 230, 170 },
                             { 150, 300, 120 }, { 470, 380, 90 }, { 250, 170, 60 } };
    for (const cloud& cl : clouds)
    {
        // Wider clouds get more puffs: width 150 gives 5 + 5 = 10, width 60 gives 7.
        int puffs = 5 + int(cl.width / 30);
        std::vector<shape> parts;
        for (int i = 0; i < puffs; ++i)
        {
            double u = (i + 0.5) / puffs;
            // The sine of the puff's position peaks in the middle, so the middle puffs are larger
            // and sit higher, giving a domed top.
            double bulge = std::sin(u * pi);
            double radius = cl.width * (0.12 + 0.14 * bulge) * r.range(0.8, 1.15);
            double px = cl.x + (u - 0.5) * cl.width;
            double py = cl.y - bulge * cl.width * 0.12 + r.range(-4, 4);
            parts.push_back(circle({ px, py }, radius));
        }
        shape body = unite(parts);
        // The half-plane keeps the side its normal points to, here lower y. Everything below cl.y
        // + 0.08 × width is cut away, which flattens the underside.
        shape base = intersect(body, half_plane({ 0, cl.y + cl.width * 0.08 }, { 0, -1 }));
        // Order matters here. The offset shade is drawn first and the white body over it. Then the
        // strip between 0.02 and 0.08 of the width below cl.y is tinted.
        c.fill_wrapped(moved(base, { 0, 5 }), with_alpha(hex(0x9fc7e8), 0.45), 5);
        c.fill_wrapped(base, with_alpha(hex(0xffffff), 0.92), 2.5);
        c.fill_wrapped(intersect(base, half_plane({ 0, cl.y + cl.width * 0.02 }, { 0, 1 })),
                       with_alpha(hex(0xc9def0), 0.6), 4);
    }
    return c;
}

canvas ground_canvas()
{
    const int size = 256;
    canvas c(size, size, identity_map());
    colour earth = hex(0x8a5a36), dark = hex(0x5e3a22), light = hex(0xa8744a);
    c.fill_all([&](point p) {
        // Broad noise sets the light and dark patches, mapped to 0.15..0.95 of the way from dark
        // to light. Fine noise then pulls each pixel 35 to 75 percent towards the plain earth
        // colour.
        double broad = tile_noise(p.x, p.y, size, size, 4, 3, 11);
        double fine = tile_noise(p.x, p.y, size, size, 32, 2, 23);
        colour base = mix(dark, light, clamp01(0.15 + 0.8 * broad));
        return mix(base, earth, 0.35 + 0.4 * fine);
    });
    // Specks and pebbles draw from one fixed-seed stream in order. Adding, removing or reordering
    // any draw moves every later speck and pebble.
    random_stream r{ 77 };
    // Specks of darker and lighter soil.
    for (int i = 0; i < 260; ++i)
    {
        point at = { r.range(0, size), r.range(0, size) };
        double radius = r.range(0.6, 1.6);
        // About 60 percent of the specks are dark.
        c.fill_wrapped(circle(at, radius),
                       r.unit() < 0.6 ? with_alpha(dark, 0.7) : with_alpha(light, 0.7));
    }
    // Pebbles: shadow, body, highlight.
    const colour stones[] = { hex(0xb79b7e), hex(0x9c8c7c), hex(0xc9a27a), hex(0x7f6a58) };
    for (int i = 0; i < 34; ++i)
    {
        point at = { r.range(0, size), r.range(0, size) };
        double rx = r.range(3, 8), ry = rx * r.range(0.55, 0.85);
        double turn = r.range(0, pi);
        colour stone = stones[i % 4];
        // Pebbles are ellipses 55 to 85 percent as tall as they are wide, each turned about its
        // own centre. The stone colour cycles through the four in order.
        shape pebble = turned(ellipse(at, rx, ry), at, turn);
        c.fill_wrapped(moved(pebble, { 1.2, 1.8 }), with_alpha(dark, 0.8), 1);
        c.fill_wrapped(pebble, stone);
        // The highlight is placed up and left of the centre and then turned about the pebble's
        // centre by the same angle. It therefore keeps its place on the pebble.
        c.fill_wrapped(turned(ellipse(at + point{ -rx * 0.25, -ry * 0.3 }, rx * 0.45, ry * 0.35),
                              at, turn),
                       with_alpha(tint(stone, 0.35), 0.8), 0.8);
    }
    return c;
}

canvas food_sheet()
{
    return object_sheet(16, [](canvas& c, int, double phase) {
        // The bob swings ±1.6 pixels over the cycle and moves the whole apple through o.
        double bob = 1.6 * std::sin(phase * 2 * pi);
        point o = { 0, 1 + bob };
        // The ground shadow's half-width moves against the bob, from 7.72 to 10.28.
        c.fill_soft(ellipse({ 0, 16.5 }, 9 - bob * 0.8, 2.2), with_alpha(ink, 0.25), 1.2);
        shape apple = unite({ circle(o + point{ -4.2, 0 }, 10.2), circle(o + point{ 4.2, 0 }, 10.2),
                              ellipse(o + point{ 0, 4 }, 10, 8) });
        apple = cut(apple, circle(o + point{ 0, -14.5 }, 3.5));
        shape stem = capsule(o + point{ 0, -7 }, o + point{ 1.5, -14 }, 1.3);
        shape leaf = turned(ellipse(o + point{ 6.5, -13 }, 5.5, 2.6), o + point{ 6.5, -13 }, -0.5);
        double w = 1.6;
        // The union grown by 1.6 is filled with ink first and the parts are painted over it, which
        // leaves an ink outline 1.6 wide.
        c.fill(rounded(unite({ apple, stem, leaf }), w), ink);
        c.fill(apple, radial(o + point{ -4, -4 }, 15, hex(0xff6a4a), hex(0xb81d1d)));
        c.fill(stem, hex(0x6b4226));
        c.fill(leaf, linear(o + point{ 2, -13 }, leaf_green, o + point{ 11, -13 }, leaf_green_dark));
        c.fill(turned(ellipse(o + point{ -6, -3 }, 2.2, 4), o + point{ -6, -3 }, 0.5),
               with_alpha(hex(0xffffff), 0.75));
        // The sparkle grows and fades over the first third of the cycle.
        if (phase < 0.35)
        {
            // s rises from 0 to 1 and back over phases below 0.35, which with 16 frames are frames
            // 0 to 5. At frame 0 the sparkle has size 0.
            double s = std::sin(phase / 0.35 * pi);
            c.fill_soft(sparkle(o + point{ 5, -5 }, 7 * s), with_alpha(hex(0xffffff), s), 0.5);
        }
    });
}

canvas exit_sheet()
{
    return object_sheet(16, [](canvas& c, int, double phase) {
        double pulse = 0.5 + 0.5 * std::sin(phase * 2 * pi);
        c.fill_soft(circle({ 0, 0 }, 13 + 2 * pulse), with_alpha(hex(0xfff3a0), 0.35 + 0.2 * pulse),
                    5);
        // Over one cycle the flower turns by 2π/8, one petal spacing, so its eightfold symmetry
        // carries the last frame into the first.
        double spin = phase * 2 * pi / 8;
        std::vector<shape> petals;
        for (int i = 0; i < 8; ++i)
        {
            double a = spin + i * 2 * pi / 8;
            point at = polar(9.5, a);
            petals.push_back(turned(ellipse(at, 7.5, 4), at, a));
        }
        shape flower = unite(petals);
        c.fill(rounded(flower, 1.5), ink);
        for (int i = 0; i < 8; ++i)
        {
            double a = spin + i * 2 * pi / 8;
            c.fill(petals[i], radial({ 0, 0 }, 16, hex(0xff8fc8), hex(0xfff4fb)));
            c.fill(capsule(polar(5, a), polar(13, a), 0.8), with_alpha(hex(0xd0589a), 0.5));
        }
        c.fill(circle({ 0, 0 }, 6.8), ink);
        c.fill(circle({ 0, 0 }, 5.3), radial({ -1.5, -1.5 }, 6, sun_yellow, sun_orange));
        for (int i = 0; i < 5; ++i)
            c.fill(circle(polar(2.6, i * 2 * pi / 5 - spin * 2), 0.9), hex(0xc86a10));
    });
}

canvas killer_sheet()
{
    return object_sheet(16, [](canvas& c, int, double phase) {
        double pulse = 0.5 + 0.5 * std::sin(phase * 2 * pi);
        // Twenty points alternate between 17.5 and 10.5 every π/10, making ten spikes 2π/10 apart.
        // Turning by 2π/10 per cycle moves the star by one spike.
        double spin = phase * 2 * pi / 10;
        std::vector<point> star;
        for (int i = 0; i < 20; ++i)
            star.push_back(polar(i % 2 ? 10.5 : 17.5, spin + i * pi / 10));
        shape spikes = polygon(star);
        c.fill(rounded(spikes, 1.4), ink);
        c.fill(spikes, radial({ -3, -3 }, 18, metal, metal_dark));
        // The ball's radius of 11.5 exceeds the 10.5 of the inner points, so it covers the star's
        // inner corners.
        shape ball = circle({ 0, 0 }, 11.5);
        c.fill(rounded(ball, 1.4), ink);
        c.fill(ball, radial({ -3.5, -3.5 }, 13, hex(0x5b3b78), hex(0x24163a)));
        // As pulse goes from 0 to 1, the core glow grows from radius 4 to 6.5 and its alpha from
        // 0.5 to 0.8.
        c.fill_soft(circle({ 0, 0 }, 4 + 2.5 * pulse), with_alpha(hex(0xff3b2e), 0.5 + 0.3 * pulse),
                    2.5);
        c.fill(circle({ 0, 0 }, 3.2), hex(0xffd0a0));
        c.fill(turned(ellipse({ -4.5, -5 }, 3, 1.6), { -4.5, -5 }, -0.7),
               with_alpha(hex(0xffffff), 0.45));
    });
}

}
