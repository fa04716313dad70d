// tools/levels/outline.cpp — the outline builder and the rock.
#include "tools/levels/outline.h"

#include <cmath>
#include <cstdint>

void outline_builder::ease_to(double x, double y, double spacing)
{
    vec2 from = pen();
    // One point per `spacing` along x, at least one even for a step with no width: from x −3 to
    // −16 at 0.5 that is 26 points.
    int n = int(std::ceil(std::fabs(x - from.x) / spacing));
    if (n < 1)
        n = 1;
    for (int i = 1; i <= n; ++i)
    {
        double t = double(i) / n;
        // x moves evenly with t while the height follows s, which runs from 0 to 1 along half a
        // cosine, so both ends are flat.
        double s = (1 - std::cos(t * 3.141592653589793)) * 0.5;
        points.push_back({ from.x + (x - from.x) * t, from.y + (y - from.y) * s });
    }
}

void outline_builder::bend(double dx, double degrees, double spacing)
{
    // Needs at least two points; fabs makes the starting slope the rise in the direction of
    // travel, whether x runs up or down.
    vec2 a = points[points.size() - 2], b = pen();
    double from = std::atan2(b.y - a.y, std::fabs(b.x - a.x));
    double to = degrees * (3.141592653589793 / 180);
    int n = int(std::ceil(std::fabs(dx) / spacing));
    if (n < 1)
        n = 1;
    double step = dx / n;
    for (int i = 1; i <= n; ++i)
    {
        // Each step takes the slope at its midpoint, so the turn from the old slope to the new is
        // spread evenly over the n steps.
        double slope = from + (to - from) * ((i - 0.5) / n);
        vec2 p = pen();
        points.push_back({ p.x + step, p.y + std::tan(slope) * std::fabs(step) });
    }
}

void outline_builder::arc(vec2 centre, double radius, double a0, double a1, double spacing)
{
    // Point count is the arc length over `spacing`: a quarter circle of radius 10 at 0.4 gives 40;
    // the arc's first point is never pushed.
    int n = int(std::ceil(std::fabs(a1 - a0) * radius / spacing));
    if (n < 1)
        n = 1;
    for (int i = 1; i <= n; ++i)
    {
        double a = a0 + (a1 - a0) * (double(i) / n);
        points.push_back({ centre.x + radius * std::cos(a), centre.y + radius * std::sin(a) });
    }
}

polygon outline_builder::finish() const
{
    polygon p;
    for (vec2 v : points)
        p.vertices.push_back({ v.x, -v.y });
    p.vertex_count = uint32_t(p.vertices.size());
    return p;
}

polygon rock(vec2 centre, double rx, double ry, double wobble, int points)
{
    polygon p;
    for (int i = 0; i < points; ++i)
    {
        double a = 6.283185307179586 * i / points;
        double w = 1 + wobble * (0.6 * std::sin(3 * a + 0.7) + 0.4 * std::sin(5 * a + 1.9));
        // The rock's y is negated too, so rocks also come out y-down.
        p.vertices.push_back({ centre.x + rx * w * std::cos(a), -(centre.y + ry * w * std::sin(a)) });
    }
    p.vertex_count = uint32_t(p.vertices.size());
    return p;
}
