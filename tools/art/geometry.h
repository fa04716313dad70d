// tools/art/geometry.h — points and boxes in a picture's drawing units, and the few scalar
// helpers the generators share. Everything in tools/art is deterministic: no clock, no unseeded
// randomness, so the same program draws the same bytes.
#pragma once

#include <cmath>

namespace art {

const double pi = 3.14159265358979323846;

double clamp01(double v);
// 0 below e0, 1 above e1, a smooth cubic between (e0 > e1 runs the other way).
double smoothstep(double e0, double e1, double v);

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
point rotated(point a, double radians);
point polar(double radius, double radians);

// Axis-aligned bounds in drawing units.
struct box
{
    double x0, y0, x1, y1;
};
box merge(box a, box b);
box grow(box a, double r);

}
