// tools/art/canvas.h — the rasteriser: shapes painted in order onto a float canvas of
// premultiplied RGBA, their edges anti-aliased by 4 × 4 samples per pixel or faded softly.
#pragma once

#include "tools/art/colour.h"
#include "tools/art/geometry.h"
#include "tools/art/shapes.h"

#include <cstdint>
#include <vector>

namespace art {

// Maps pixel positions (x right, y down, a pixel's centre at +0.5) to drawing units and back.
struct pixel_map
{
    // unit = origin + px * x_step + py * y_step
    point origin, x_step, y_step;

    point to_units(double px, double py) const;
    point to_pixels(point u) const;
};

// Drawing units are pixels.
pixel_map identity_map();
// Drawing units are y-up with `units_per_pixel`; pixel `pivot` (x, y from the top-left) is (0, 0).
pixel_map centred_map(point pivot, double units_per_pixel);

// Cleared to transparent; `map` places the drawing units.
class canvas
{
public:
    canvas(int w, int h, pixel_map m);

    // Paints s with p, its edge anti-aliased by 4 x 4 samples per pixel.
    void fill(const shape& s, const paint& p);
    void fill(const shape& s, colour c);
    // Paints s with an edge that fades over `softness` drawing units on each side (glows,
    // shadows, clouds).
    void fill_soft(const shape& s, const paint& p, double softness);
    void fill_soft(const shape& s, colour c, double softness);
    // For seamless tiles: draws s at every copy shifted by whole canvas sizes (drawing units are
    // expected to be pixels).
    void fill_wrapped(const shape& s, colour c, double softness = 0);
    // Sets every pixel from a function of its centre (backgrounds), opaque or not.
    void fill_all(const paint& p);
    // Copies `cell` as it is, no blending, with its left edge at column x0 (sprite sheets); the
    // cell must fit inside this canvas.
    void paste(const canvas& cell, int x0);

    int width, height;
    pixel_map map;
    std::vector<float> rgba;    // premultiplied, 4 floats a pixel, top row first

private:
    void blend(int x, int y, colour c, double coverage);
    void draw(const shape& s, const paint& p, double softness);
};

}
