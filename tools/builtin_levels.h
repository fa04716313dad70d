// tools/builtin_levels.h — the five built-in levels, made in code, and the route a rider takes
// through each: make_levels writes the levels, solve_level follows the routes. Header-only.
//
// Geometry is written in physics coordinates (y up) and flipped into the file's y-down form when a
// polygon is finished. The first polygon outlines the air the bike rides in; the polygons nested
// inside it are solid rocks (ground is where an even number of outlines overlap).
#pragma once

#include "level/level.h"
#include "physics/vec2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

const int builtin_level_count = 5;
const int32_t builtin_level_ids[builtin_level_count] = {
    -510327150, -211484685, -815976404, -526434234, 233320398,
};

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

    // A bend: over `dx` along x (negative: towards −x) the ground's slope turns steadily from
    // what the last stretch had to `degrees` (rise in the direction of travel), one point every
    // `spacing` units along x. Chained bends make climbs whose top does not throw the bike.
    void bend(double dx, double degrees, double spacing = 0.3)
    {
        vec2 a = points[points.size() - 2], b = pen();
        double from = std::atan2(b.y - a.y, std::fabs(b.x - a.x));
        double to = degrees * (3.141592653589793 / 180);
        int n = int(std::ceil(std::fabs(dx) / spacing));
        if (n < 1)
            n = 1;
        double step = dx / n;
        for (int i = 1; i <= n; ++i)
        {
            double slope = from + (to - from) * ((i - 0.5) / n);
            vec2 p = pen();
            points.push_back({ p.x + step, p.y + std::tan(slope) * std::fabs(step) });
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

// 1: long, low rolling hills, food in the dips and the exit on the flat at the end; no killers.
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
    o.ease_to(-68, -0.9);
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
                { -68, 0.1 }, { -76, -1.5 }, { -90, 0 }, { -104, 1.5 }, { -120, 1 } } };
    return b;
}

// 2: a run-up to the edge of a pit of killers (too slow and the bike falls short), a short steep
// drop that wants the brake, and a rolling ride to the exit.
inline builtin_level pit_jumps()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[1], "Mind the Gap");
    outline_builder o({ 10, 0 });
    o.line_to(-3, 0);
    o.ease_to(-14, 1);
    o.ease_to(-24, 0);
    o.line_to(-36, 0);                      // the run-up to the edge
    o.line_to(-36, -10);                    // too deep to see the bottom from the edge
    o.line_to(-41, -10);
    o.line_to(-41, -1);                     // the far side, a little lower
    o.ease_to(-50, -2);
    o.ease_to(-58, -0.5);
    o.ease_to(-72, -4.5);                   // the long drop, steep enough for the brake
    o.line_to(-78, -4.5);
    o.ease_to(-92, -1.5);
    o.ease_to(-104, 0);
    o.line_to(-134, 0);
    size_t floor = o.points.size();
    o.line_to(-134, 22);
    o.line_to(10, 22);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ -24, 12 }, 5, 2, 0.2));
    b.lev.polygons.push_back(rock({ -80, 13 }, 7, 2.5, 0.12));
    b.lev.polygons.push_back(rock({ -118, 10 }, 4, 1.5, 0.18));

    auto on_ground = [&](object_kind kind, double x) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -14);
    on_ground(object_food, -30);
    b.lev.objects.push_back(place(object_killer, -37.6, -9.2));
    b.lev.objects.push_back(place(object_killer, -39.8, -9.2));
    on_ground(object_food, -50);
    on_ground(object_food, -75);
    on_ground(object_food, -96);
    on_ground(object_exit, -126);
    b.route = { { { 1, 1 }, { -14, 2 }, { -36, 1 }, { -41.4, 0 }, { -50, -1 }, { -58, 0.5 },
                { -72, -3.5 }, { -78, -3.5 }, { -92, -0.5 }, { -104, 1 }, { -126, 1 } } };
    return b;
}

// 3: a low tunnel (a wheelie meets the roof), a steep climb onto a shelf, a way down in two steps
// and a run-out to the exit at the foot of a rise, killers on the wall above it.
inline builtin_level low_roof()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[2], "Low Roof");
    outline_builder o({ 10, 0 });
    o.line_to(-3, 0);
    o.ease_to(-12, 0.8);
    o.ease_to(-20, 0);
    o.line_to(-34, 0);                      // through the tunnel, over a hump that lifts the bike
    o.ease_to(-38, 0.3, 0.3);
    o.ease_to(-42, 0, 0.3);
    o.line_to(-58, 0);
    o.bend(-3, 48.8);                       // the climb: near 49 degrees, rounded at the top
    o.bend(-2.5, 48.8);
    o.bend(-10, 0);
    size_t shelf = o.points.size();
    o.line_to(-92, o.pen().y);              // the shelf
    // The way down in two steps, a rise between them to take back the speed the first gave.
    o.bend(-6, -16);
    o.bend(-6, 0);
    o.line_to(-110, o.pen().y);
    o.bend(-4, 8);
    o.bend(-4, 0);
    o.bend(-6, -16);
    o.bend(-6, 0);
    o.line_to(-140, o.pen().y);
    const double bottom = o.pen().y;
    o.bend(-10, 40);                        // a rise at the end that sends a fast bike back
    size_t floor = o.points.size();
    o.line_to(-150, 24);
    o.line_to(10, 24);
    b.lev.polygons.push_back(o.finish());

    // The tunnel's roof: a slab whose underside is 2.6 above the floor.
    outline_builder roof({ -25, 5 });
    roof.ease_to(-30, 2.6, 0.3);
    roof.line_to(-48, 2.6);
    roof.ease_to(-53, 5, 0.3);
    roof.ease_to(-48, 7.5, 0.4);
    roof.line_to(-30, 7.5);
    roof.ease_to(-25, 5, 0.4);
    roof.points.pop_back();                 // the outline closes on its first point
    b.lev.polygons.push_back(roof.finish());
    b.lev.polygons.push_back(rock({ -12, 10 }, 5, 2, 0.18));
    b.lev.polygons.push_back(rock({ -84, 18.5 }, 7, 2.2, 0.15));
    b.lev.polygons.push_back(rock({ -130, 20.5 }, 5, 1.8, 0.15));

    auto on_ground = [&](object_kind kind, double x) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -12);
    on_ground(object_food, -46);
    on_ground(object_food, -93);
    on_ground(object_food, -112);
    on_ground(object_exit, -141);
    // Killers on the end wall, for whoever overshoots the exit.
    for (double y : { 11.5, 13.5 })
        b.lev.objects.push_back(place(object_killer, -149.3, y));
    const double top = o.points[shelf].y;
    b.route = { { { 1, 1 }, { -12, 1.8 }, { -20, 1 }, { -58, 1 }, { -75, top + 1 }, { -92, top + 1 },
                { -104, top - 2 }, { -110, top - 2 }, { -118, top - 1 }, { -130, bottom + 1 },
                { -141, bottom + 1 } } };
    return b;
}

// 4: the bike starts facing a wall, the food behind it: the ride begins with a turn; then rolling
// ground, and a pit of killers crossed by falling sideways: food on the near lip turns gravity to
// the right, food on the far lip turns it back down.
inline builtin_level sideways_fall()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[3], "Sideways");
    outline_builder o({ -4.5, 22 });
    o.line_to(-4.5, 0);                     // the wall the bike starts facing
    o.line_to(14, 0);
    o.ease_to(26, 1.2);
    o.ease_to(38, 0);
    o.ease_to(50, 1);
    o.ease_to(60, 0);
    o.line_to(76, 0);
    o.line_to(76, -10);                     // the pit
    o.line_to(81, -10);
    o.line_to(81, 0);
    o.ease_to(94, 0.8);
    o.ease_to(106, 0);
    o.line_to(140, 0);
    size_t floor = o.points.size();
    o.line_to(140, 22);
    b.lev.polygons.push_back(o.finish());
    b.lev.polygons.push_back(rock({ 20, 12 }, 6, 2.2, 0.18));
    b.lev.polygons.push_back(rock({ 70, 10 }, 5, 2, 0.15));
    b.lev.polygons.push_back(rock({ 112, 13 }, 6, 2.5, 0.15));

    auto on_ground = [&](object_kind kind, double x, int32_t effect = 0) {
        b.lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift, effect));
    };
    b.lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, 6.5);
    on_ground(object_food, 26);
    on_ground(object_food, 50);
    on_ground(object_food, 75.2, 4);        // gravity to the right
    for (double y : { -9.2, -7.4, -5.6 })
        b.lev.objects.push_back(place(object_killer, 78.5, y));
    on_ground(object_food, 82, 2);          // gravity down again
    on_ground(object_food, 94);
    on_ground(object_exit, 132);
    // Two legs, so that the solver may turn: the first is the turn on the spot.
    b.route = { { { 1, 1 }, { -1, 1 } },
                { { -1, 1 }, { 14, 1 }, { 26, 2.2 }, { 38, 1 }, { 50, 2 }, { 60, 1 }, { 76, 1 },
                  { 81, 1 }, { 94, 1.8 }, { 106, 1 }, { 132, 1 } } };
    return b;
}

// 5: off the left end of a floating shelf into a basin, brake short of the killer by the wall,
// turn round, ride back under the shelf, fall sideways over a pit of killers (food turns gravity
// to the right on the near lip and back down on the far one) and up the far ramp to the exit.
inline builtin_level turnabout()
{
    builtin_level b;
    name_level(b.lev, builtin_level_ids[4], "Turnabout");
    // The far end is a quarter pipe: whoever rides up it too fast falls back onto it.
    outline_builder o({ 44, 20 });
    o.line_to(44, 4);
    o.arc({ 34, 4 }, 10, 0, -1.5707963267948966);
    o.line_to(20, -6);
    o.line_to(20, -16);                     // the pit
    o.line_to(15, -16);
    o.line_to(15, -6);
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
    b.lev.objects.push_back(place(object_food, 14.2, -6 + object_lift, 4));   // gravity to the right
    for (double y : { -15.2, -13.4, -11.6 })
        b.lev.objects.push_back(place(object_killer, 17.5, y));
    b.lev.objects.push_back(place(object_food, 21, -6 + object_lift, 2));     // gravity down again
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
