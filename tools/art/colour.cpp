// tools/art/colour.cpp — mixing colours and the gradients built on it.
#include "tools/art/colour.h"

namespace art {

// Interpolates each channel, alpha included, with t unclamped. t = 0 gives a and t = 1 gives b.
colour mix(colour a, colour b, double t)
{
    float u = float(t);
    return { a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u,
             a.a + (b.a - a.a) * u };
}

colour with_alpha(colour c, double alpha) { return { c.r, c.g, c.b, float(alpha) }; }

colour tint(colour c, double k)
{
    // The target carries c's own alpha, so only the colour moves. k = 0.25 goes a quarter of the
    // way to white, and k = 0 returns c.
    colour target = k > 0 ? colour{ 1, 1, 1, c.a } : colour{ 0, 0, 0, c.a };
    return mix(c, target, std::fabs(k));
}

paint solid(colour c)
{
    return [c](point) { return c; };
}

paint linear(point a, colour ca, point b, colour cb)
{
    point ab = b - a;
    double l2 = dot(ab, ab);
    // Projects p onto ab and divides by |ab|². With a = (0, 40) and b = (0, 150), a point at y =
    // 95 gets t = 0.5.
    return [a, ab, l2, ca, cb](point p) { return mix(ca, cb, clamp01(dot(p - a, ab) / l2)); };
}

paint radial(point c, double r, colour inner, colour outer)
{
    // The distance is divided by r and clamped, so everything past r is outer.
    return [c, r, inner, outer](point p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}

}
