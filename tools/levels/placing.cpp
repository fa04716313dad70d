// tools/levels/placing.cpp — objects, names and heights for the level makers.
#include "tools/levels/placing.h"

#include <algorithm>
#include <cstring>

level_object place(object_kind kind, double x, double y, int32_t effect)
{
    level_object o;
    o.x = x;
    o.y = y;
    o.kind = kind;
    o.effect = effect;
    return o;
}

void name_level(level& lev, int32_t id, const char* name)
{
    lev.level_id = id;
    std::strncpy(lev.level_name, name, sizeof lev.level_name - 1);
    std::strncpy(lev.set_name, "default", sizeof lev.set_name - 1);
    std::memcpy(lev.ground_name, "ground", 6);
    std::memcpy(lev.sky_name, "sky", 3);
}

double height_at(const std::vector<vec2>& points, size_t count, double x)
{
    // Only the first `count` points are searched, so stretches drawn after them are never matched.
    for (size_t i = 0; i + 1 < count && i + 1 < points.size(); ++i)
    {
        vec2 a = points[i], b = points[i + 1];
        // Either direction of travel counts, so outlines drawn towards −x match as well as towards
        // +x.
        if ((a.x >= x && b.x <= x) || (a.x <= x && b.x >= x))
        {
            // A vertical stretch gives its higher end.
            if (a.x == b.x)
                return std::max(a.y, b.y);
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    // No stretch spans x, so 0 is returned.
    return 0;
}
