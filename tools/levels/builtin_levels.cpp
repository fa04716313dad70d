// tools/levels/builtin_levels.cpp — the five built-in levels' shapes and objects.
#include "tools/levels/builtin_levels.h"

#include "tools/levels/outline.h"
#include "tools/levels/placing.h"

#include <cmath>

namespace {

// 1: long, low rolling hills, food in the dips and the exit on the flat at the end; no killers.
level first_ride()
{
    level lev;
    name_level(lev, builtin_level_ids[0], "Rolling Start");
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
    lev.polygons.push_back(o.finish());
    lev.polygons.push_back(rock({ -3.8, 4.9 }, 2.4, 0.8, 0.2));
    lev.polygons.push_back(rock({ -72, 14 }, 6, 2.5, 0.15));

    auto on_ground = [&](object_kind kind, double x) {
        lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -3.6);
    on_ground(object_food, -30);
    on_ground(object_food, -60);
    on_ground(object_food, -90);
    on_ground(object_exit, -120);
    return lev;
}

// 2: a run-up to the edge of a pit of killers (too slow and the bike falls short), a short steep
// drop that wants the brake, and a rolling ride to the exit.
level pit_jumps()
{
    level lev;
    name_level(lev, builtin_level_ids[1], "Mind the Gap");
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
    lev.polygons.push_back(o.finish());
    lev.polygons.push_back(rock({ -24, 12 }, 5, 2, 0.2));
    lev.polygons.push_back(rock({ -80, 13 }, 7, 2.5, 0.12));
    lev.polygons.push_back(rock({ -118, 10 }, 4, 1.5, 0.18));

    auto on_ground = [&](object_kind kind, double x) {
        lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -14);
    on_ground(object_food, -30);
    lev.objects.push_back(place(object_killer, -37.6, -9.2));
    lev.objects.push_back(place(object_killer, -39.8, -9.2));
    on_ground(object_food, -50);
    on_ground(object_food, -75);
    on_ground(object_food, -96);
    on_ground(object_exit, -126);
    return lev;
}

// 3: a low tunnel (a wheelie meets the roof), a steep climb onto a shelf under a low rock (a bike
// thrown off the top of the climb meets it), a way down in two steps and a run-out to the exit at
// the foot of a rise, killers on the wall above it.
level low_roof()
{
    level lev;
    name_level(lev, builtin_level_ids[2], "Low Roof");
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
    o.bend(-10, 40);                        // a rise at the end that sends a fast bike back
    size_t floor = o.points.size();
    o.line_to(-150, 24);
    o.line_to(10, 24);
    lev.polygons.push_back(o.finish());

    // The tunnel's roof: a slab whose underside is 2.6 above the floor.
    outline_builder roof({ -25, 5 });
    roof.ease_to(-30, 2.6, 0.3);
    roof.line_to(-48, 2.6);
    roof.ease_to(-53, 5, 0.3);
    roof.ease_to(-48, 7.5, 0.4);
    roof.line_to(-30, 7.5);
    roof.ease_to(-25, 5, 0.4);
    roof.points.pop_back();                 // the outline closes on its first point
    lev.polygons.push_back(roof.finish());
    lev.polygons.push_back(rock({ -12, 10 }, 5, 2, 0.18));
    lev.polygons.push_back(rock({ -84, 14 }, 7, 2.5, 0.15));
    lev.polygons.push_back(rock({ -130, 20.5 }, 5, 1.8, 0.15));

    auto on_ground = [&](object_kind kind, double x) {
        lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift));
    };
    lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, -12);
    on_ground(object_food, -46);
    on_ground(object_food, -93);
    on_ground(object_food, -112);
    on_ground(object_exit, -141);
    // Killers on the end wall, for whoever overshoots the exit.
    for (double y : { 11.5, 13.5 })
        lev.objects.push_back(place(object_killer, -149.3, y));
    return lev;
}

// 4: the bike starts facing a wall, the food behind it: the ride begins with a turn; then rolling
// ground, and a pit of killers crossed by falling sideways: food on the near lip turns gravity to
// the right, food on the far lip turns it back down.
level sideways_fall()
{
    level lev;
    name_level(lev, builtin_level_ids[3], "Sideways");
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
    lev.polygons.push_back(o.finish());
    lev.polygons.push_back(rock({ 20, 12 }, 6, 2.2, 0.18));
    lev.polygons.push_back(rock({ 70, 10 }, 5, 2, 0.15));
    lev.polygons.push_back(rock({ 112, 13 }, 6, 2.5, 0.15));

    auto on_ground = [&](object_kind kind, double x, int32_t effect = 0) {
        lev.objects.push_back(place(kind, x, height_at(o.points, floor, x) + object_lift, effect));
    };
    lev.objects.push_back(place(object_start, 0, 0.35));
    on_ground(object_food, 6.5);
    on_ground(object_food, 26);
    on_ground(object_food, 50);
    on_ground(object_food, 75.2, 4);        // gravity to the right
    for (double y : { -9.2, -7.4, -5.6 })
        lev.objects.push_back(place(object_killer, 78.5, y));
    on_ground(object_food, 82, 2);          // gravity down again
    on_ground(object_food, 94);
    on_ground(object_exit, 132);
    return lev;
}

// 5: off the left end of a floating shelf into a basin, brake short of the killer by the wall,
// turn round, ride back under the shelf, fall sideways over a pit of killers (food turns gravity
// to the right on the near lip and back down on the far one) and up the far ramp to the exit.
level turnabout()
{
    level lev;
    name_level(lev, builtin_level_ids[4], "Turnabout");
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
    lev.polygons.push_back(o.finish());

    // The shelf: ridden on top from the start, its underside the roof of the way back.
    outline_builder shelf({ 24, -2 });
    shelf.ease_to(16, -1.8);
    shelf.ease_to(-16, -2);
    shelf.ease_to(-19, -1, 0.3);
    shelf.ease_to(-16, 0, 0.3);
    shelf.line_to(6, 0);
    shelf.ease_to(18, 1);
    shelf.ease_to(25, -1, 0.4);
    lev.polygons.push_back(shelf.finish());
    lev.polygons.push_back(rock({ 10, 12 }, 6, 2.5, 0.15));

    lev.objects.push_back(place(object_start, 0, 0.35));
    lev.objects.push_back(place(object_food, -4.2, object_lift));
    lev.objects.push_back(place(object_food, -36, -6 + object_lift));
    lev.objects.push_back(place(object_killer, -53.2, -4.6));
    lev.objects.push_back(place(object_food, 14.2, -6 + object_lift, 4));   // gravity to the right
    for (double y : { -15.2, -13.4, -11.6 })
        lev.objects.push_back(place(object_killer, 17.5, y));
    lev.objects.push_back(place(object_food, 21, -6 + object_lift, 2));     // gravity down again
    // On the quarter pipe, halfway up, 0.85 in from its surface.
    const double s45 = 0.7071067811865476;
    lev.objects.push_back(place(object_exit, 34 + (10 - object_lift) * s45, 4 - (10 - object_lift) * s45));
    return lev;
}

} // namespace

level make_builtin_level(int index)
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
