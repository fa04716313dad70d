// tools/art/canvas.cpp — coverage by distance: pixels beyond half a diagonal from the edge are
// wholly in or out, only those near it are sampled.
#include "tools/art/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

// Applies the affine map directly, so pixel (0.5, 0.5) lands on the first pixel's centre in
// drawing units.
point pixel_map::to_units(double px, double py) const { return origin + px * x_step + py * y_step; }

// Inverts the map by Cramer's rule on the 2 × 2 step matrix, which needs x_step and y_step not to
// be parallel so that det is nonzero.
point pixel_map::to_pixels(point u) const
{
    double det = cross(x_step, y_step);
    point d = u - origin;
    return { cross(d, y_step) / det, cross(x_step, d) / det };
}

pixel_map identity_map() { return { { 0, 0 }, { 1, 0 }, { 0, 1 } }; }

// With pivot (20, 20) and 0.01 units a pixel, origin is (-0.2, 0.2), so pixel (20, 20) maps to (0,
// 0). The negative y step turns the y-down pixel rows into y-up units.
pixel_map centred_map(point pivot, double units_per_pixel)
{
    return { { -pivot.x * units_per_pixel, pivot.y * units_per_pixel },
             { units_per_pixel, 0 },
             { 0, -units_per_pixel } };
}

// The buffer starts as w × h × 4 zero floats, which is fully transparent. The size_t cast comes
// before the multiply so the product is not computed in int.
canvas::canvas(int w, int h, pixel_map m) : width(w), height(h), map(m), rgba(size_t(w) * h * 4, 0.0f)
{
}

void canvas::fill(const shape& s, const paint& p) { draw(s, p, 0); }
void canvas::fill(const shape& s, colour c) { draw(s, solid(c), 0); }
void canvas::fill_soft(const shape& s, const paint& p, double softness) { draw(s, p, softness); }
void canvas::fill_soft(const shape& s, colour c, double softness) { draw(s, solid(c), softness); }

void canvas::fill_wrapped(const shape& s, colour c, double softness)
{
    // Tries the shape at all nine shifts of -1, 0 and +1 canvas sizes, so a shape crossing any
    // edge or corner also appears on the opposite side. The bounds test below compares drawing
    // units with pixel counts, which only matches under an identity map.
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox)
        {
            point by = { double(ox * width), double(oy * height) };
            box b = s.bounds;
            if (b.x1 + by.x < 0 || b.x0 + by.x > width || b.y1 + by.y < 0 || b.y0 + by.y > height)
                continue;
            draw(moved(s, by), solid(c), softness);
        }
}

void canvas::fill_all(const paint& p)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) blend(x, y, p(map.to_units(x + 0.5, y + 0.5)), 1);
}

// Rows are copied whole and unblended, so transparent cell pixels overwrite what was there. Cell
// row y lands on row y of this canvas.
void canvas::paste(const canvas& cell, int x0)
{
    for (int y = 0; y < cell.height; ++y)
        std::copy_n(&cell.rgba[size_t(y) * cell.width * 4], size_t(cell.width) * 4,
                    &rgba[(size_t(y) * width + x0) * 4]);
}

// Source-over onto premultiplied storage: the straight colour is multiplied by its alpha times
// coverage. For example, alpha 1 at coverage 0.25 keeps 0.75 of the old pixel.
void canvas::blend(int x, int y, colour c, double coverage)
{
    float a = float(c.a * coverage);
    // Zero or negative coverage leaves the pixel untouched.
    if (a <= 0) return;
    float* px = &rgba[(size_t(y) * width + x) * 4];
    float keep = 1 - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void canvas::draw(const shape& s, const paint& p, double softness)
{
    // Pixel bounds of the shape's bounds.
    box b = grow(s.bounds, softness);
    // All four corners are mapped because a flipped or rotated map can turn any corner into the
    // pixel minimum.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (point corner : { point{ b.x0, b.y0 }, point{ b.x1, b.y0 }, point{ b.x0, b.y1 },
                          point{ b.x1, b.y1 } })
    {
        point q = map.to_pixels(corner);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // A one-pixel margin beyond the mapped bounds, then clamped to the canvas.
    int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    int ix1 = std::min(width - 1, int(std::ceil(x1)) + 1);
    int iy1 = std::min(height - 1, int(std::ceil(y1)) + 1);
    // Half the pixel's diagonal in drawing units: beyond it every sample agrees.
    double reach = 0.5 * std::max(length(map.x_step + map.y_step), length(map.x_step - map.y_step));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x)
        {
            point centre = map.to_units(x + 0.5, y + 0.5);
            double d = s.distance(centre);
            double coverage;
            // The edges are reversed, so coverage is 1 at d = -softness, 0.5 on the edge and 0 at
            // d = +softness.
            if (softness > 0)
                coverage = smoothstep(softness, -softness, d);
            else if (d >= reach)
                continue;
            else if (d <= -reach)
                coverage = 1;
            else
            {
                // The 16 sample points sit at offsets 0.125, 0.375, 0.625 and 0.875 in each
                // direction. For example, 6 samples inside gives coverage 0.375.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (s.distance(map.to_units(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) < 0)
                            ++inside;
                coverage = inside / 16.0;
            }
            // The paint is read once, at the pixel centre, whatever the coverage.
            if (coverage > 0) blend(x, y, p(centre), coverage);
        }
}

}
