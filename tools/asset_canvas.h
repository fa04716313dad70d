// tools/asset_canvas.h — the small rasteriser the content generators draw with: shapes given as
// signed distance functions in a picture's own units, painted in order onto a float canvas with
// 4 × 4 supersampling at their edges. Header-only because every tools/*.cpp is an executable of its
// own. Everything here is deterministic: no clock, no unseeded randomness.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace art {

const double pi = 3.14159265358979323846;

struct point
{
    double x, y;
};

inline point operator+(point a, point b) { return { a.x + b.x, a.y + b.y }; }
inline point operator-(point a, point b) { return { a.x - b.x, a.y - b.y }; }
inline point operator*(double s, point a) { return { s * a.x, s * a.y }; }
inline double dot(point a, point b) { return a.x * b.x + a.y * b.y; }
inline double cross(point a, point b) { return a.x * b.y - a.y * b.x; }
inline double length(point a) { return std::sqrt(dot(a, a)); }
inline point lerp(point a, point b, double t) { return a + t * (b - a); }
// Counter-clockwise in a y-up drawing, clockwise in a y-down one.
inline point rotated(point a, double radians)
{
    double c = std::cos(radians), s = std::sin(radians);
    return { a.x * c - a.y * s, a.x * s + a.y * c };
}
inline point polar(double radius, double radians)
{
    return { radius * std::cos(radians), radius * std::sin(radians) };
}

// Straight (not premultiplied) colour, every channel 0..1.
struct colour
{
    float r, g, b, a;
};

// A colour from 0xRRGGBB.
inline colour hex(uint32_t rgb, float alpha = 1)
{
    return { ((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
             alpha };
}
inline colour mix(colour a, colour b, double t)
{
    float u = float(t);
    return { a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
             a.a + (b.a - a.a) * u };
}
inline colour with_alpha(colour c, double alpha) { return { c.r, c.g, c.b, float(alpha) }; }
// Towards white for k > 0, towards black for k < 0; alpha kept.
inline colour tint(colour c, double k)
{
    colour target = k > 0 ? colour{ 1, 1, 1, c.a } : colour{ 0, 0, 0, c.a };
    return mix(c, target, std::fabs(k));
}

inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double smoothstep(double e0, double e1, double v)
{
    double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Axis-aligned bounds in drawing units.
struct box
{
    double x0, y0, x1, y1;
};
inline box merge(box a, box b)
{
    return { std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1) };
}
inline box grow(box a, double r) { return { a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r }; }

// Negative inside, positive outside. The magnitude never exceeds the true distance to the edge
// (the rasteriser relies on that to skip pixels far from any edge).
struct shape
{
    std::function<double(point)> distance;
    box bounds;
};

inline shape circle(point c, double r)
{
    return { [c, r](point p) { return length(p - c) - r; }, { c.x - r, c.y - r, c.x + r, c.y + r } };
}

// Inside test exact; the distance is a lower bound scaled by the smaller radius.
inline shape ellipse(point c, double rx, double ry)
{
    double m = std::min(rx, ry);
    return { [c, rx, ry, m](point p) {
                 double u = (p.x - c.x) / rx, v = (p.y - c.y) / ry;
                 return (std::sqrt(u * u + v * v) - 1) * m;
             },
             { c.x - rx, c.y - ry, c.x + rx, c.y + ry } };
}

inline double segment_distance(point p, point a, point b)
{
    point ab = b - a;
    double l2 = dot(ab, ab);
    double t = l2 > 0 ? clamp01(dot(p - a, ab) / l2) : 0;
    return length(p - (a + t * ab));
}

inline shape capsule(point a, point b, double r)
{
    return { [a, b, r](point p) { return segment_distance(p, a, b) - r; },
             grow({ std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                    std::max(a.y, b.y) },
                  r) };
}

// A capsule whose radius changes from ra at a to rb at b: the hull of the two end circles.
inline shape tapered(point a, double ra, point b, double rb)
{
    return { [a, ra, b, rb](point p) {
                 point ab = b - a;
                 double l = length(ab);
                 if (l <= std::fabs(ra - rb))
                     return std::min(length(p - a) - ra, length(p - b) - rb);
                 point u = (1 / l) * ab;
                 point q = p - a;
                 double along = dot(q, u), across = std::fabs(cross(u, q));
                 // The flanks lean by asin((ra - rb) / l); k says which part of the hull is nearest.
                 double s = (ra - rb) / l, c = std::sqrt(1 - s * s);
                 double k = -s * across + c * along;
                 if (k < 0) return length(q) - ra;
                 if (k > c * l) return length(p - b) - rb;
                 return c * across + s * along - ra;
             },
             { std::min(a.x - ra, b.x - rb), std::min(a.y - ra, b.y - rb),
               std::max(a.x + ra, b.x + rb), std::max(a.y + ra, b.y + rb) } };
}

// A simple polygon (either winding); exact distance to its edges, inside by the even-odd rule.
inline shape polygon(std::vector<point> pts)
{
    box b = { 1e300, 1e300, -1e300, -1e300 };
    for (point p : pts) b = merge(b, { p.x, p.y, p.x, p.y });
    return { [pts = std::move(pts)](point p) {
                 double d = 1e300;
                 bool inside = false;
                 size_t n = pts.size();
                 for (size_t i = 0, j = n - 1; i < n; j = i++)
                 {
                     point a = pts[j], c = pts[i];
                     d = std::min(d, segment_distance(p, a, c));
                     if ((c.y > p.y) != (a.y > p.y) &&
                         p.x < (a.x - c.x) * (p.y - c.y) / (a.y - c.y) + c.x)
                         inside = !inside;
                 }
                 return inside ? -d : d;
             },
             b };
}

// A rectangle turned by `radians` about its centre.
inline shape rectangle(point centre, double half_w, double half_h, double radians = 0)
{
    std::vector<point> pts;
    for (point corner : { point{ -half_w, -half_h }, point{ half_w, -half_h },
                          point{ half_w, half_h }, point{ -half_w, half_h } })
        pts.push_back(centre + rotated(corner, radians));
    return polygon(std::move(pts));
}

// Everything on the side of the line through `on` that `normal` points to.
inline shape half_plane(point on, point normal)
{
    point n = (1 / length(normal)) * normal;
    return { [on, n](point p) { return -dot(p - on, n); }, { -1e9, -1e9, 1e9, 1e9 } };
}

// Grown outwards by r, corners rounded.
inline shape rounded(shape s, double r)
{
    auto d = std::move(s.distance);
    return { [d, r](point p) { return d(p) - r; }, grow(s.bounds, r) };
}

// The band of half-width w around the edge.
inline shape band(shape s, double w)
{
    auto d = std::move(s.distance);
    return { [d, w](point p) { return std::fabs(d(p)) - w; }, grow(s.bounds, w) };
}

inline shape unite(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    return { [da, db](point p) { return std::min(da(p), db(p)); }, merge(a.bounds, b.bounds) };
}
inline shape unite(std::vector<shape> parts)
{
    shape s = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) s = unite(s, parts[i]);
    return s;
}
inline shape intersect(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    box bb = { std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
               std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1) };
    return { [da, db](point p) { return std::max(da(p), db(p)); }, bb };
}
// a without b.
inline shape cut(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    return { [da, db](point p) { return std::max(da(p), -db(p)); }, a.bounds };
}
inline shape moved(shape s, point by)
{
    auto d = std::move(s.distance);
    return { [d, by](point p) { return d(p - by); },
             { s.bounds.x0 + by.x, s.bounds.y0 + by.y, s.bounds.x1 + by.x, s.bounds.y1 + by.y } };
}
// Turned by `radians` about `centre`.
inline shape turned(shape s, point centre, double radians)
{
    auto d = std::move(s.distance);
    double r = std::max({ length(point{ s.bounds.x0, s.bounds.y0 } - centre),
                          length(point{ s.bounds.x1, s.bounds.y0 } - centre),
                          length(point{ s.bounds.x0, s.bounds.y1 } - centre),
                          length(point{ s.bounds.x1, s.bounds.y1 } - centre) });
    return { [d, centre, radians](point p) { return d(centre + rotated(p - centre, -radians)); },
             { centre.x - r, centre.y - r, centre.x + r, centre.y + r } };
}

// Colour as a function of the position, in drawing units.
using paint = std::function<colour(point)>;

inline paint solid(colour c)
{
    return [c](point) { return c; };
}
// ca at a, cb at b, constant beyond them.
inline paint linear(point a, colour ca, point b, colour cb)
{
    point ab = b - a;
    double l2 = dot(ab, ab);
    return [a, ab, l2, ca, cb](point p) { return mix(ca, cb, clamp01(dot(p - a, ab) / l2)); };
}
inline paint radial(point c, double r, colour inner, colour outer)
{
    return [c, r, inner, outer](point p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}

// Maps pixel positions (x right, y down, a pixel's centre at +0.5) to drawing units and back.
struct pixel_map
{
    // unit = origin + px * x_step + py * y_step
    point origin, x_step, y_step;

    point to_units(double px, double py) const { return origin + px * x_step + py * y_step; }
    point to_pixels(point u) const
    {
        double det = cross(x_step, y_step);
        point d = u - origin;
        return { cross(d, y_step) / det, cross(x_step, d) / det };
    }
};

// Drawing units are pixels.
inline pixel_map identity_map() { return { { 0, 0 }, { 1, 0 }, { 0, 1 } }; }
// Drawing units are y-up with `units_per_pixel`; pixel `pivot` (x, y from the top-left) is (0, 0).
inline pixel_map centred_map(point pivot, double units_per_pixel)
{
    return { { -pivot.x * units_per_pixel, pivot.y * units_per_pixel },
             { units_per_pixel, 0 },
             { 0, -units_per_pixel } };
}

// A float canvas of premultiplied RGBA, cleared to transparent.
class canvas
{
public:
    canvas(int w, int h, pixel_map m) : width(w), height(h), map(m), rgba(size_t(w) * h * 4, 0.0f)
    {
    }

    // Paints s with p, its edge anti-aliased by 4 x 4 samples per pixel.
    void fill(const shape& s, const paint& p) { draw(s, p, 0); }
    void fill(const shape& s, colour c) { draw(s, solid(c), 0); }
    // Paints s with an edge that fades over `softness` drawing units on each side (glows,
    // shadows, clouds).
    void fill_soft(const shape& s, const paint& p, double softness) { draw(s, p, softness); }
    void fill_soft(const shape& s, colour c, double softness) { draw(s, solid(c), softness); }
    // For seamless tiles: draws s at every copy shifted by whole canvas sizes (drawing units are
    // expected to be pixels).
    void fill_wrapped(const shape& s, colour c, double softness = 0)
    {
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
            {
                point by = { double(ox * width), double(oy * height) };
                box b = s.bounds;
                if (b.x1 + by.x < 0 || b.x0 + by.x > width || b.y1 + by.y < 0 ||
                    b.y0 + by.y > height)
                    continue;
                draw(moved(s, by), solid(c), softness);
            }
    }
    // Sets every pixel from a function of its centre (backgrounds), opaque or not.
    void fill_all(const paint& p)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) blend(x, y, p(map.to_units(x + 0.5, y + 0.5)), 1);
    }
    // Copies `cell` as it is, no blending, with its left edge at column x0 (sprite sheets); the
    // cell must fit inside this canvas.
    void paste(const canvas& cell, int x0)
    {
        for (int y = 0; y < cell.height; ++y)
            std::copy_n(&cell.rgba[size_t(y) * cell.width * 4], size_t(cell.width) * 4,
                        &rgba[(size_t(y) * width + x0) * 4]);
    }

    // Straight-alpha 8-bit rows, top row first: 4 bytes per pixel, or 3 when `with_alpha` is false
    // (the picture is then taken as composited over black).
    std::vector<uint8_t> bytes(bool with_alpha) const
    {
        std::vector<uint8_t> out;
        out.reserve(size_t(width) * height * (with_alpha ? 4 : 3));
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            const float* px = &rgba[i * 4];
            float a = px[3];
            for (int c = 0; c < 3; ++c)
            {
                float v = with_alpha ? (a > 0 ? px[c] / a : 0.0f) : px[c];
                out.push_back(to_byte(v));
            }
            if (with_alpha) out.push_back(to_byte(a));
        }
        return out;
    }

    int width, height;
    pixel_map map;
    std::vector<float> rgba;

private:
    static uint8_t to_byte(float v)
    {
        float s = v * 255.0f + 0.5f;
        return uint8_t(s < 0 ? 0 : (s > 255 ? 255 : int(s)));
    }

    void blend(int x, int y, colour c, double coverage)
    {
        float a = float(c.a * coverage);
        if (a <= 0) return;
        float* px = &rgba[(size_t(y) * width + x) * 4];
        float keep = 1 - a;
        px[0] = c.r * a + px[0] * keep;
        px[1] = c.g * a + px[1] * keep;
        px[2] = c.b * a + px[2] * keep;
        px[3] = a + px[3] * keep;
    }

    void draw(const shape& s, const paint& p, double softness)
    {
        // Pixel bounds of the shape's bounds.
        box b = grow(s.bounds, softness);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (point corner : { point{ b.x0, b.y0 }, point{ b.x1, b.y0 }, point{ b.x0, b.y1 },
                              point{ b.x1, b.y1 } })
        {
            point q = map.to_pixels(corner);
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        int ix1 = std::min(width - 1, int(std::ceil(x1)) + 1);
        int iy1 = std::min(height - 1, int(std::ceil(y1)) + 1);
        // Half the pixel's diagonal in drawing units: beyond it every sample agrees.
        double reach = 0.5 * std::max(length(map.x_step + map.y_step),
                                      length(map.x_step - map.y_step));
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x)
            {
                point centre = map.to_units(x + 0.5, y + 0.5);
                double d = s.distance(centre);
                double coverage;
                if (softness > 0)
                    coverage = smoothstep(softness, -softness, d);
                else if (d >= reach)
                    continue;
                else if (d <= -reach)
                    coverage = 1;
                else
                {
                    int inside = 0;
                    for (int sy = 0; sy < 4; ++sy)
                        for (int sx = 0; sx < 4; ++sx)
                            if (s.distance(map.to_units(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) < 0)
                                ++inside;
                    coverage = inside / 16.0;
                }
                if (coverage > 0) blend(x, y, p(centre), coverage);
            }
    }
};

// A small deterministic generator (splitmix64); same seed, same pictures.
struct random_stream
{
    uint64_t state;

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// Smooth value noise in 0..1 that repeats every `period_x` by `period_y` lattice cells.
inline double lattice_value(int x, int y, uint32_t seed)
{
    uint64_t h = uint64_t(uint32_t(x)) * 0x8DA6B343u ^ uint64_t(uint32_t(y)) * 0xD8163841u ^
                 uint64_t(seed) * 0xCB1AB31Fu;
    random_stream r{ h };
    return r.unit();
}
inline double periodic_noise(double x, double y, int period_x, int period_y, uint32_t seed)
{
    double fx = std::floor(x), fy = std::floor(y);
    double tx = x - fx, ty = y - fy;
    int ix = int(fx), iy = int(fy);
    auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
    int x0 = wrap(ix, period_x), x1 = wrap(ix + 1, period_x);
    int y0 = wrap(iy, period_y), y1 = wrap(iy + 1, period_y);
    double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    double a = lattice_value(x0, y0, seed), b = lattice_value(x1, y0, seed);
    double c = lattice_value(x0, y1, seed), d = lattice_value(x1, y1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
// Several octaves of periodic noise over a tile of `width` x `height` pixels, `cells` lattice
// cells across the tile at the first octave; 0..1.
inline double tile_noise(double px, double py, int width, int height, int cells, int octaves,
                         uint32_t seed)
{
    double sum = 0, weight = 0, amplitude = 1;
    int n = cells;
    for (int o = 0; o < octaves; ++o)
    {
        int ny = std::max(1, n * height / width);
        sum += amplitude * periodic_noise(px * n / width, py * ny / height, n, ny, seed + o * 101);
        weight += amplitude;
        amplitude *= 0.5;
        n *= 2;
    }
    return sum / weight;
}

// A finished picture: straight-alpha 8-bit rows, top row first.
struct picture
{
    int width = 0, height = 0;
    bool with_alpha = true;
    std::vector<uint8_t> bytes;
};

inline picture finish(const canvas& c, bool with_alpha)
{
    return { c.width, c.height, with_alpha, c.bytes(with_alpha) };
}

}
