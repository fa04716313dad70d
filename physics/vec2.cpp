// physics/vec2.cpp — the numeric helpers whose edge behaviour the simulation relies on.
#include "physics/vec2.h"

#include <cmath>

double guarded_sqrt(double x)
{
    if (x < 0)
        return -1;
    double r = std::sqrt(x);
    if (r == 0)
        return 0;
    // One Newton step: the result must not depend on how the platform rounds its square root.
    return (r + x / r) * 0.5;
}

bool nearly_equal(double a, double b)
{
    return std::fabs(a - b) <= std::fmin(std::fabs(a), std::fabs(b)) * 1e-12;
}

double length(vec2 v)
{
    return guarded_sqrt(v.x * v.x + v.y * v.y);
}

vec2 normalize(vec2 v)
{
    double l = length(v);
    if (nearly_equal(1, l + 1))
        return { 0, 0 };
    double inv = 1 / l;
    return { v.x * inv, v.y * inv };
}
