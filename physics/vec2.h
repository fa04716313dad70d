// physics/vec2.h — two-component vectors of doubles and the few functions the simulation names.
// Physics coordinates: x right, y up, angles in radians, counter-clockwise positive.
#pragma once

#include <cmath>

struct vec2
{
    double x, y;
};

#if defined(__GNUC__)
// Both components in one register: each lane is the same IEEE operation on the same doubles as
// the written scalar form, so results are identical, with half the arithmetic instructions.
typedef double vec2_lanes __attribute__((vector_size(16)));
inline vec2_lanes lanes(vec2 v) { vec2_lanes l; __builtin_memcpy(&l, &v, sizeof l); return l; }
inline vec2 from_lanes(vec2_lanes l) { vec2 v; __builtin_memcpy(&v, &l, sizeof v); return v; }

inline vec2 operator+(vec2 a, vec2 b) { return from_lanes(lanes(a) + lanes(b)); }
inline vec2 operator-(vec2 a, vec2 b) { return from_lanes(lanes(a) - lanes(b)); }
inline vec2 operator-(vec2 a) { return from_lanes(-lanes(a)); }
// Scalar on the left: s · v is formed as (s · v.x, s · v.y), the same double products either way.
inline vec2 operator*(double s, vec2 v) { return from_lanes(s * lanes(v)); }
inline vec2 operator*(vec2 v, double s) { return from_lanes(lanes(v) * s); }
inline vec2 operator/(vec2 v, double s) { return from_lanes(lanes(v) / s); }
inline double dot(vec2 a, vec2 b)
{
    vec2_lanes p = lanes(a) * lanes(b);
    return p[0] + p[1];
}
#else
inline vec2 operator+(vec2 a, vec2 b) { return { a.x + b.x, a.y + b.y }; }
inline vec2 operator-(vec2 a, vec2 b) { return { a.x - b.x, a.y - b.y }; }
inline vec2 operator-(vec2 a) { return { -a.x, -a.y }; }
inline vec2 operator*(double s, vec2 v) { return { s * v.x, s * v.y }; }
inline vec2 operator*(vec2 v, double s) { return { v.x * s, v.y * s }; }
inline vec2 operator/(vec2 v, double s) { return { v.x / s, v.y / s }; }
inline double dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }
#endif
inline vec2& operator+=(vec2& a, vec2 b) { return a = a + b; }
inline vec2& operator-=(vec2& a, vec2 b) { return a = a - b; }
inline bool operator==(vec2 a, vec2 b) { return a.x == b.x && a.y == b.y; }

// Inline: the step calls these a few dozen times, and a call costs more than the arithmetic.

// Square root with one Newton refinement. -1 for a negative x (callers pass sums of squares);
// NaN for NaN.
inline double guarded_sqrt(double x)
{
    if (x < 0)
        return -1;
    double r = std::sqrt(x);
    if (r == 0)
        return 0;
    // One Newton step: the result must not depend on how the platform rounds its square root.
    return (r + x / r) * 0.5;
}

// |a − b| ≤ 1e-12 · min(|a|, |b|): relative, so 0 equals only 0.
inline bool nearly_equal(double a, double b)
{
    return std::fabs(a - b) <= std::fmin(std::fabs(a), std::fabs(b)) * 1e-12;
}

inline double length_squared(vec2 v) { return v.x * v.x + v.y * v.y; }
inline double length(vec2 v) { return guarded_sqrt(v.x * v.x + v.y * v.y); }

// A squared length above which length() is certainly not below r: length() is within a few ulps
// of the true root, far inside the 1e-9 margin. Infinite (no shortcut) for r below 1e-150, NaN
// or negative, where r² may round badly or not be meaningful.
inline double certainly_beyond_squared(double r)
{
    return r >= 1e-150 ? (r * r) * (1 + 1e-9) : HUGE_VAL;
}

// Exactly length(v) < r, skipping the square root when v's squared length is above `beyond`,
// certainly_beyond_squared(r): the walk over a cell's edges asks this of every far end point.
inline bool shorter_than(vec2 v, double r, double beyond)
{
    double x = v.x * v.x + v.y * v.y;
    if (x > beyond)
        return false;
    return guarded_sqrt(x) < r;
}

// v scaled to length 1 (by the reciprocal of its length, formed once); the zero vector when v is
// shorter than about 1e-12, never NaN.
inline vec2 normalize(vec2 v)
{
    double l = length(v);
    if (nearly_equal(1, l + 1))
        return { 0, 0 };
    double inv = 1 / l;
    return { v.x * inv, v.y * inv };
}

// A quarter turn counter-clockwise.
inline vec2 perp(vec2 v) { return { -v.y, v.x }; }

// The gravity direction table, indexed by bike_state::gravity.
inline constexpr vec2 unit_up = { 0, 1 };
inline constexpr vec2 unit_down = { 0, -1 };
inline constexpr vec2 unit_left = { -1, 0 };
inline constexpr vec2 unit_right = { 1, 0 };
inline constexpr vec2 gravity_directions[4] = { unit_up, unit_down, unit_left, unit_right };
