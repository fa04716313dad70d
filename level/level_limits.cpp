// level/level_limits.cpp — the crossing count (a sweep over the edges sorted by x) and the extent.
#include "level/level_limits.h"

#include <algorithm>
#include <vector>

namespace {

struct segment
{
    vec2 a, b;
    double min_x, max_x, min_y, max_y;
};

// The sign of the turn a → b → c: +1 left, −1 right, 0 in line (or not finite).
int turn(vec2 a, vec2 b, vec2 c)
{
    const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Each segment's ends lie strictly on both sides of the other's line.
bool cross(const segment& s, const segment& t)
{
    const int d1 = turn(s.a, s.b, t.a), d2 = turn(s.a, s.b, t.b);
    const int d3 = turn(t.a, t.b, s.a), d4 = turn(t.a, t.b, s.b);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

} // namespace

const char* level_limit_text(level_limit limit)
{
    switch (limit)
    {
    case level_limit::none: return "within limits";
    case level_limit::crossings: return "too many outline crossings";
    case level_limit::extent: return "too large for the collision grid";
    }
    return "unknown limit";
}

int64_t count_outline_crossings(const level& lev, int64_t stop_after)
{
    std::vector<segment> segments;
    for (const polygon& p : lev.polygons)
    {
        if (p.passive != 0)
            continue;
        const size_t n = p.vertices.size();
        for (size_t i = 0; i < n; ++i)
        {
            const vec2 a = p.vertices[i], b = p.vertices[i + 1 < n ? i + 1 : 0];
            segments.push_back({ a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                 std::max(a.y, b.y) });
        }
    }
    std::sort(segments.begin(), segments.end(),
              [](const segment& s, const segment& t) { return s.min_x < t.min_x; });
    int64_t crossings = 0;
    for (size_t i = 0; i < segments.size() && crossings < stop_after; ++i)
    {
        const segment& s = segments[i];
        for (size_t j = i + 1; j < segments.size() && segments[j].min_x <= s.max_x; ++j)
        {
            const segment& t = segments[j];
            if (t.max_y < s.min_y || t.min_y > s.max_y || !cross(s, t))
                continue;
            if (++crossings >= stop_after)
                break;
        }
    }
    return crossings;
}

level_limit check_level_limits(const level& lev)
{
    // As the grid build measures it: the bounding box of every solid vertex, widened by the
    // margin, plus one cell. Written so that NaN and infinities fail the test.
    bool any = false;
    vec2 lo = { 0, 0 }, hi = { 0, 0 };
    for (const polygon& p : lev.polygons)
    {
        if (p.passive != 0)
            continue;
        for (const vec2& v : p.vertices)
        {
            if (!any)
                lo = hi = v;
            any = true;
            lo = { std::min(lo.x, v.x), std::min(lo.y, v.y) };
            hi = { std::max(hi.x, v.x), std::max(hi.y, v.y) };
        }
    }
    if (any)
    {
        const double width = (hi.x + grid_margin) - (lo.x - grid_margin) + 1;
        const double height = (hi.y + grid_margin) - (lo.y - grid_margin) + 1;
        if (!(width < max_grid_cells + 1) || !(height < max_grid_cells + 1))
            return level_limit::extent;
    }
    if (count_outline_crossings(lev, max_outline_crossings + 1) > max_outline_crossings)
        return level_limit::crossings;
    return level_limit::none;
}
