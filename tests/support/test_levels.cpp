// tests/support/test_levels.cpp — level pieces and the long level.
#include "tests/support/test_levels.h"

#include <cmath>
#include <cstdio>
#include <utility>

level named_level(int32_t id, const char* name)
{
    level lev;
    lev.level_id = id;
    // snprintf with "%s" cuts a name longer than the fixed field and always ends it with a NUL.
    std::snprintf(lev.level_name, sizeof lev.level_name, "%s", name);
    std::snprintf(lev.set_name, sizeof lev.set_name, "default");
    std::snprintf(lev.ground_name, sizeof lev.ground_name, "ground");
    std::snprintf(lev.sky_name, sizeof lev.sky_name, "sky");
    return lev;
}

polygon stored_polygon(std::vector<vec2> points, int32_t passive)
{
    polygon p;
    p.vertices = std::move(points);
    // vertex_count is taken from the vector, so the two agree.
    p.vertex_count = uint32_t(p.vertices.size());
    p.passive = passive;
    return p;
}

polygon ground_polygon(const std::vector<vec2>& points, int32_t passive)
{
    std::vector<vec2> stored;
    for (vec2 v : points)
        stored.push_back({ v.x, -v.y });
    return stored_polygon(std::move(stored), passive);
}

std::vector<polygon> crossing_zigzags()
{
    std::vector<polygon> both;
    for (int along_y = 0; along_y < 2; ++along_y)
    {
        std::vector<vec2> zigzag;
        for (int i = 0; i < 1000; ++i)
        {
            // Each vertex moves 0.1 along and alternates between 0 and 50 across, so in physics
            // coordinates the first outline runs x from −49.963 to 49.937 with y at −25 or 25; the
            // second swaps the axes, so the two outlines cross over and over.
            const double run = i * 0.1 + 0.037, rise = i % 2 ? 50 : 0;
            zigzag.push_back(along_y ? vec2{ rise - 25, run - 50 } : vec2{ run - 50, rise - 25 });
        }
        both.push_back(ground_polygon(zigzag));
    }
    return both;
}

level_object make_object(object_kind kind, vec2 at, int32_t effect)
{
    level_object o;
    o.x = at.x;
    o.y = at.y;
    o.kind = kind;
    o.effect = effect;
    return o;
}

level large_level(double object_y)
{
    level lev;
    polygon outline;
    // Stored y down, so y = −40 here is the ceiling above the floor that follows, spanning x 0 to
    // 400.
    outline.vertices.push_back({ 0, -40 });
    outline.vertices.push_back({ 400, -40 });
    const int floor_points = 998;
    for (int i = 0; i < floor_points; ++i)
    {
        // Walks back from x = 400 (i = 0) to x = 0 (i = 997), closing the outline: 2 + 998 = 1000
        // vertices.
        double x = 400.0 - 400.0 * i / (floor_points - 1);
        outline.vertices.push_back({ x, 2 * std::sin(x * 0.3) + std::sin(x * 1.7) * 0.5 });
    }
    outline.vertex_count = uint32_t(outline.vertices.size());
    lev.polygons.push_back(outline);
    for (int i = 0; i < 300; ++i)
    {
        // Rocks on a 60 × 5 grid, centres x from 5 to 388.5 and y from −30 to −8.
        double cx = 5 + (i % 60) * 6.5, cy = -30 + (i / 60) * 5.5;
        polygon rock;
        for (int k = 0; k < 16; ++k)
        {
            // Sixteen points evenly round an ellipse 0.9 wide and 0.7 high about the centre.
            double a = k * 6.283185307179586 / 16;
            rock.vertices.push_back({ cx + 0.9 * std::cos(a), cy + 0.7 * std::sin(a) });
        }
        rock.vertex_count = 16;
        lev.polygons.push_back(rock);
    }
    for (int i = 0; i < 120; ++i)
    {
        level_object o;
        o.x = 3 + i * 3.3;
        o.y = object_y;
        // Objects run from x = 3 to 395.7; of the 118 between start and exit, the multiples of 7
        // (7 to 112) give 16 killers and the other 102 are food.
        o.kind = i == 0 ? object_start : i == 119 ? object_exit : (i % 7 == 0 ? object_killer : object_food);
        lev.objects.push_back(o);
    }
    return lev;
}
