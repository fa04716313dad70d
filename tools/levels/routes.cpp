// tools/levels/routes.cpp — the solver's routes through the five built-in levels.
#include "tools/levels/routes.h"

namespace {

// The height of the floor at x: the lowest point of the first polygon's outline there (physics
// coordinates). Exact on a level stretch.
double floor_at(const level& lev, double x)
{
    const std::vector<vec2>& v = lev.polygons.front().vertices;
    double lowest = 1e300;
    for (size_t i = 0; i < v.size(); ++i)
    {
        vec2 a = v[i], b = v[(i + 1) % v.size()];
        if ((a.x <= x && x <= b.x) || (b.x <= x && x <= a.x))
        {
            double y = a.x == b.x ? (a.y > b.y ? a.y : b.y) : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            if (-y < lowest)
                lowest = -y;
        }
    }
    return lowest;
}

} // namespace

route_legs builtin_route(int index, const level& lev)
{
    switch (index)
    {
    case 0:
        return { { { 1, 1 }, { -16, 2.2 }, { -30, 0 }, { -44, 2 }, { -58, -0.5 }, { -63, -0.5 },
                   { -68, 0.1 }, { -76, -1.5 }, { -90, 0 }, { -104, 1.5 }, { -120, 1 } } };
    case 1:
        return { { { 1, 1 }, { -14, 2 }, { -36, 1 }, { -41.4, 0 }, { -50, -1 }, { -58, 0.5 },
                   { -72, -3.5 }, { -78, -3.5 }, { -92, -0.5 }, { -104, 1 }, { -126, 1 } } };
    case 2:
    {
        // Up onto the shelf and down in two steps to the floor of the run-out.
        const double top = floor_at(lev, -80), bottom = floor_at(lev, -135);
        return { { { 1, 1 }, { -12, 1.8 }, { -20, 1 }, { -58, 1 }, { -75, top + 1 }, { -92, top + 1 },
                   { -104, top - 2 }, { -110, top - 2 }, { -118, top - 1 }, { -130, bottom + 1 },
                   { -141, bottom + 1 } } };
    }
    case 3:
        // Two legs, so that the solver may turn: the first is the turn on the spot.
        return { { { 1, 1 }, { -1, 1 } },
                 { { -1, 1 }, { 14, 1 }, { 26, 2.2 }, { 38, 1 }, { 50, 2 }, { 60, 1 }, { 76, 1 },
                   { 81, 1 }, { 94, 1.8 }, { 106, 1 }, { 132, 1 } } };
    default:
        // The way back starts beyond the wall, so that braking after the food and coming back
        // both count as progress.
        return { { { 1, 1 }, { -4, 1 }, { -17, 0.5 }, { -21, -2 }, { -24, -5 }, { -60, -5 } },
                 { { -60, -5 }, { -24, -5 }, { 10, -5 }, { 34, -5 }, { 40.5, -2.5 } } };
    }
}
