// tools/builtin_levels.h — the five built-in levels, made in code, and the route a rider takes
// through each: make_levels writes the levels, solve_level follows the routes. Header-only.
//
// Geometry is written in physics coordinates (y up) and flipped into the file's y-down form when a
// polygon is finished. The first polygon outlines the air the bike rides in; the polygons nested
// inside it are solid rocks (ground is where an even number of outlines overlap).
#pragma once

#include "level/builtin_level_table.h"
#include "level/level.h"
#include "physics/vec2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// A closed outline grown point by point, with the pen at the last point.
class outline_builder
{
public:
    explicit outline_builder(vec2 start) { points.push_back(start); }

    vec2 pen() const { return points.back(); }

    void line_to(double x, double y) { points.push_back({ x, y }); }

    // A smooth step from the pen to (x, y): the height follows half a cosine wave, so the slope is
    // zero at both ends and hills chain without kinks. One point every `spacing` units along x.
    void ease_to(double x, double y, double spacing = 0.5)
    {
        vec2 from = pen();
        int n = int(std::ceil(std::fabs(x - from.x) / spacing));
        if (n < 1)
            n = 1;
        for (int i = 1; i <= n; ++i)
        {
            double t = double(i) / n;
            double s = (1 - std::cos(t * 3.141592653589793)) * 0.5;
            points.push_back({ from.x + (x - from.x) * t, from.y + (y - from.y) * s });
        }
    }

    // An arc around `centre` from angle a0 to a1 (radians, counter-clockwise positive), one point
    // every `spacing` units along it; the pen should already stand at the arc's first point.
    void arc(vec2 centre, double radius, double a0, double a1, double spacing = 0.4)
    {
        int n = int(std::ceil(std::fabs(a1 - a0) * radius / spacing));
        if (n < 1)
            n = 1;
        for (int i = 1; i <= n; ++i)
        {
            double a = a0 + (a1 - a0) * (double(i) / n);
            points.push_back({ centre.x + radius * std::cos(a), centre.y + radius * std::sin(a) });
        }
    }

    // The finished polygon in file coordinates (y down).
    polygon finish() const
    {
        polygon p;
        for (vec2 v : points)
            p.vertices.push_back({ v.x, -v.y });
        p.vertex_count = uint32_t(p.vertices.size());
        return p;
    }

    std::vector<vec2> points;
};

// A rock: a closed blob around `centre` whose radius wobbles with a few fixed harmonics.
inline polygon rock(vec2 centre, double rx, double ry, double wobble, int points = 40)
{
    polygon p;
    for (int i = 0; i < points; ++i)
    {
        double a = 6.283185307179586 * i / points;
        double w = 1 + wobble * (0.6 * std::sin(3 * a + 0.7) + 0.4 * std::sin(5 * a + 1.9));
        p.vertices.push_back({ centre.x + rx * w * std::cos(a), -(centre.y + ry * w * std::sin(a)) });
    }
    p.vertex_count = uint32_t(p.vertices.size());
    return p;
}

inline level_object place(object_kind kind, double x, double y, int32_t effect = 0)
{
    level_object o;
    o.x = x;
    o.y = y;        // y up, as the writer takes it
    o.kind = kind;
    o.effect = effect;
    return o;
}

struct builtin_level
{
    level lev;
    // Waypoints a good ride passes, start first, physics coordinates, in legs: a ride moves on to
    // the next leg once it has taken all the food nearest to the legs before (a route that turns
    // back on itself is two legs).
    std::vector<std::vector<vec2>> route;
};

inline void name_level(level& lev, int32_t id, const char* name)
{
    lev.level_id = id;
    std::strncpy(lev.level_name, name, sizeof lev.level_name - 1);
    std::strncpy(lev.set_name, "default", sizeof lev.set_name - 1);
    std::memcpy(lev.ground_name, "ground", 6);
    std::memcpy(lev.sky_name, "sky", 3);
}

// Height of the first stretch of `points` (up to `count`) that spans x; for placing objects on
// the ground a builder has drawn.
inline double height_at(const std::vector<vec2>& points, size_t count, double x)
{
    for (size_t i = 0; i + 1 < count && i + 1 < points.size(); ++i)
    {
        vec2 a = points[i], b = points[i + 1];
        if ((a.x >= x && b.x <= x) || (a.x <= x && b.x >= x))
        {
            if (a.x == b.x)
                return std::max(a.y, b.y);
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    return 0;
}

// Food, exits and killers float this far above the ground under them, within reach of a wheel
// rolling by (wheel centre 0.3 up, reach 0.7).
const double object_lift = 0.85;

// 1: long, low rolling hills and one small kicker, food in the dips; no killers.
inline builtin_level first_ride()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[0], "Rolling Start");
    outline_builder o({ 10, 0 });
    o.line_to(-3, 0);
    o.ease_to(-16, 1.2);
    o.ease_to(-30, -1);
    o.ease_to(-44, 1);
    o.ease_to(-58, -1.5);
    o.ease_to(-63, -1.5);
    o.line_to(-67, -0.7);                   // a small kicker
    o.line_to(-67.5, -0.7);
    o.ease_to(-76, -2.5);
    o.ease_to(-90, -1);
    o.ease_to(-104, 0.5);
    o.ease_to(-112, 0);
    o.line_to(-128, 0);
    size_t floor = o.points.size();
    o.line_to(-128, 24);
    o.line_to(10, 24);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ -3.8, 4.9 }, 2.4, 0.8, 0.2));
    b.lev.polygons.push_back(rock({ -72, 14 }, 6, 2.5, 0.15));

    auto on_ground = [&](object_kind kind, double x) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -3.6);
    on_ground(object_food, -30);
    on_ground(object_food, -60);
    on_ground(object_food, -90);
    on_ground(object_exit, -120);
    b.route = { { { 1, 1 }, { -16, 2.2 }, { -30, 0 }, { -44, 2 }, { -58, -0.5 }, { -63, -0.5 },
                { -67.5, 0.5 }, { -76, -1.5 }, { -90, 0 }, { -104, 1.5 }, { -120, 1 } } };
    return b;
}

// 2: a fast descent into a kicker over a pit of killers, a second smaller pit, a tall hill.
inline builtin_level pit_jumps()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[1], "Mind the Gap");
    outline_builder o({ 10, 0 });
    o.line_to(-1.5, 0);
    o.ease_to(-15, -4);
    o.ease_to(-20, -4);
    o.line_to(-24, -3);
    o.line_to(-26.5, -1.6);                 // the lip: about 30 degrees
    o.line_to(-27, -1.6);
    o.line_to(-27.6, -7);
    o.ease_to(-35, -7, 0.8);
    o.line_to(-35.4, -2.4);
    o.ease_to(-44, -4.5);
    o.ease_to(-52, -1.5);
    o.ease_to(-60, -5);
    o.ease_to(-68, -5);
    o.line_to(-72, -4);
    o.line_to(-74, -3.2);
    o.line_to(-74.4, -3.2);
    o.line_to(-74.8, -8);
    o.ease_to(-79.5, -8, 0.8);
    o.line_to(-79.9, -4.6);
    o.ease_to(-88, -5.5);
    o.ease_to(-98, 2);
    o.ease_to(-108, -3);
    o.ease_to(-118, -3);
    o.ease_to(-126, -1);
    o.line_to(-140, -1);
    size_t floor = o.points.size();
    o.line_to(-140, 20);
    o.line_to(10, 20);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ -40, 11 }, 5, 2, 0.2));
    b.lev.polygons.push_back(rock({ -110, 12 }, 7, 2.5, 0.12));

    auto on_ground = [&](object_kind kind, double x) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -3.8);
    on_ground(object_food, -19);
    b.lev.objects.push_back(place(object_killer, -29.5, -6.2));
    b.lev.objects.push_back(place(object_killer, -33, -6.2));
    on_ground(object_food, -52);
    b.lev.objects.push_back(place(object_killer, -77.2, -7.2));
    on_ground(object_food, -98);
    on_ground(object_exit, -133);
    b.route = { { { 1, 1 }, { -15, -3 }, { -26, -0.5 }, { -31, 1 }, { -38, -2 }, { -52, -0.5 },
                { -68, -4 }, { -74, -2 }, { -80, -2.5 }, { -88, -4.5 }, { -98, 3 },
                { -118, -2 }, { -133, 0 } } };
    return b;
}

// 3: a long low tunnel whose roof carries killers, out over a bowl, a plateau and two drops.
inline builtin_level low_roof()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[2], "Low Roof");
    outline_builder o({ 10, 0 });
    o.line_to(-4, 0);
    o.ease_to(-14, -4);
    o.ease_to(-22, -2);
    o.ease_to(-32, -5);
    o.ease_to(-40, -5);
    o.ease_to(-46, -4.4);
    o.ease_to(-52, -5);
    o.ease_to(-58, -4.3);
    o.ease_to(-64, -5);
    o.ease_to(-70, -5);
    o.ease_to(-80, 0);
    o.ease_to(-92, -6);
    o.ease_to(-104, 2);
    o.line_to(-113, 2);
    o.line_to(-113.4, -1);
    o.ease_to(-121, -1.5);
    o.line_to(-121.4, -4);
    o.ease_to(-130, -4);
    o.line_to(-146, -4);
    size_t floor = o.points.size();
    o.line_to(-146, 20);
    o.line_to(-78, 20);
    o.ease_to(-72, -1.2, 0.4);              // the tunnel's far mouth
    o.ease_to(-64, -1.2);
    o.ease_to(-61, -1.8, 0.3);
    o.ease_to(-58, -1.2, 0.3);
    o.ease_to(-52, -1.2);
    o.ease_to(-49, -1.8, 0.3);
    o.ease_to(-46, -1.2, 0.3);
    o.ease_to(-38, -1.2);
    o.ease_to(-34, 20, 0.4);                // the near mouth
    o.line_to(10, 20);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ -10, 12 }, 6, 2.5, 0.18));
    b.lev.polygons.push_back(rock({ -2.5, 5.3 }, 2.4, 0.9, 0.2));
    b.lev.polygons.push_back(rock({ -112, 11 }, 5, 3, 0.15));

    auto on_ground = [&](object_kind kind, double x) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -22);
    on_ground(object_food, -52);
    b.lev.objects.push_back(place(object_killer, -49, -2.3));
    b.lev.objects.push_back(place(object_killer, -61, -2.3));
    on_ground(object_food, -67);
    on_ground(object_food, -92);
    on_ground(object_food, -127);
    on_ground(object_exit, -140);
    b.route = { { { 1, 1 }, { -14, -3 }, { -22, -1 }, { -32, -4 }, { -40, -4 }, { -70, -4 },
                { -80, 1 }, { -92, -5 }, { -104, 3 }, { -113, 3 }, { -121, -0.5 }, { -130, -3 },
                { -140, -3 } } };
    return b;
}

// 4: hills, a kicker over a killer, then a killer pit too wide to jump, crossed by food that turns
// gravity to the left (the bike falls along the runway instead of into the pit) and food on the
// far side that turns it back down; the speed the fall gave carries it down the long run-out.
inline builtin_level sideways_fall()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[3], "Sideways");
    outline_builder o({ 10, 0 });
    o.line_to(-3, 0);
    o.ease_to(-12, 1.5);
    o.ease_to(-22, -2);
    o.ease_to(-28, -1);
    o.ease_to(-34, -2);
    o.line_to(-38, -1.2);
    o.line_to(-40, -0.4);
    o.line_to(-40.4, -0.4);
    o.line_to(-40.8, -5);
    o.ease_to(-45, -5, 0.8);
    o.line_to(-45.4, -1.5);
    o.ease_to(-54, -2.5);
    o.ease_to(-64, 1.5);
    o.ease_to(-74, -2);
    o.line_to(-84, -2);
    o.line_to(-84.4, -5.5);
    o.ease_to(-96, -5.5, 0.8);
    o.line_to(-96.4, -2);
    o.line_to(-148, -2);
    size_t floor = o.points.size();
    o.line_to(-148, 22);
    o.line_to(10, 22);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ -90, 8 }, 5, 2, 0.2));
    b.lev.polygons.push_back(rock({ -125, 16 }, 6, 2.2, 0.15));

    auto on_ground = [&](object_kind kind, double x, int32_t effect = 0) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift, effect));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -4);
    on_ground(object_food, -12);
    b.lev.objects.push_back(place(object_killer, -43, -4.2));
    on_ground(object_food, -74);
    on_ground(object_food, -82, 3);         // gravity to the left
    for (double x : { -87.0, -90.0, -93.0 })
        b.lev.objects.push_back(place(object_killer, x, -4.7));
    on_ground(object_food, -99, 2);         // gravity down again
    on_ground(object_exit, -138);
    b.route = { { { 1, 1 }, { -12, 2.5 }, { -34, -1 }, { -40, 0.6 }, { -46, -0.5 }, { -54, -1.5 },
                  { -64, 2.5 }, { -74, -1 }, { -84, -1 }, { -99, -1 }, { -138, -1 } } };
    return b;
}

// 5: off the left end of a floating shelf into a basin, brake short of the killer by the wall,
// turn round, ride back under the shelf and up the far ramp to the exit.
inline builtin_level turnabout()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[4], "Turnabout");
    // The far end is a quarter pipe: whoever rides up it too fast falls back onto it.
    outline_builder o({ 44, 20 });
    o.line_to(44, 4);
    o.arc({ 34, 4 }, 10, 0, -1.5707963267948966);
    o.line_to(22, -6);
    o.ease_to(16, -5.5);
    o.ease_to(10, -6);
    o.line_to(-2, -6);
    o.ease_to(-7, -5.6);
    o.ease_to(-12, -6);
    o.line_to(-54, -6);
    o.line_to(-54, 20);
    b.lev.polygons.push_back(o.finish());

    // The shelf: ridden on top from the start, its underside the roof of the way back.
    outline_builder shelf({ 24, -2 });
    shelf.ease_to(16, -1.8);
    shelf.ease_to(-16, -2);
    shelf.ease_to(-19, -1, 0.3);
    shelf.ease_to(-16, 0, 0.3);
    shelf.line_to(6, 0);
    shelf.ease_to(18, 1);
    shelf.ease_to(25, -1, 0.4);
    b.lev.polygons.push_back(shelf.finish());
    b.lev.polygons.push_back(rock({ 10, 12 }, 6, 2.5, 0.15));

    b.lev.objects.push_back(place(object_start, 0, 0.35));
    b.lev.objects.push_back(place(object_food, -4.2, object_lift));
    b.lev.objects.push_back(place(object_food, -36, -6 + object_lift));
    b.lev.objects.push_back(place(object_killer, -53.2, -4.6));
    b.lev.objects.push_back(place(object_food, 10, -6 + object_lift));
    // On the quarter pipe, halfway up, 0.85 in from its surface.
    const double s45 = 0.7071067811865476;
    b.lev.objects.push_back(place(object_exit, 34 + (10 - object_lift) * s45, 4 - (10 - object_lift) * s45));
    // The way back starts beyond the wall, so that braking after the food and coming back both
    // count as progress.
    b.route = { { { 1, 1 }, { -4, 1 }, { -17, 0.5 }, { -21, -2 }, { -24, -5 }, { -60, -5 } },
                { { -60, -5 }, { -24, -5 }, { 10, -5 }, { 34, -5 }, { 40.5, -2.5 } } };
    return b;
}

inline builtin_level make_builtin_level(int index)
{
    switch (index)
    {
    case 0: return first_ride();
    case 1: return pit_jumps();
    case 2: return low_roof();
    case 3: return sideways_fall();
    default: return turnabout();
    }
}
