// tools/art/geometry.cpp — the points' turns and the boxes' unions.
#include "tools/art/geometry.h"

#include <algorithm>

namespace art {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// For e0 = 0, e1 = 0.55 and v = 0.275, t is 0.5 and so is the result. The cubic's slope is 0 at
// both ends.
double smoothstep(double e0, double e1, double v)
{
    double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

point rotated(point a, double radians)
{
    double c = std::cos(radians), s = std::sin(radians);
    return { a.x * c - a.y * s, a.x * s + a.y * c };
}

point polar(double radius, double radians)
{
    return { radius * std::cos(radians), radius * std::sin(radians) };
}

// The smallest box holding both boxes.
box merge(box a, box b)
{
    return { std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1) };
}

// Moves every side outward by r; a negative r shrinks the box.
box grow(box a, double r) { return { a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r }; }

}
