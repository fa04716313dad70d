// tools/levels/outline.h — drawing a level's polygons: an outline grown point by point (lines,
// eased steps, bends, arcs) and a wobbly rock. Written in physics coordinates (y up); a finished
// polygon is in the file's y-down form.
#pragma once

#include "level/level.h"
#include "physics/vec2.h"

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
    void ease_to(double x, double y, double spacing = 0.5);

    // A bend: over `dx` along x (negative: towards −x) the ground's slope turns steadily from
    // what the last stretch had to `degrees` (rise in the direction of travel), one point every
    // `spacing` units along x. Chained bends make climbs whose top does not throw the bike.
    void bend(double dx, double degrees, double spacing = 0.3);

    // An arc around `centre` from angle a0 to a1 (radians, counter-clockwise positive), one point
    // every `spacing` units along it; the pen should already stand at the arc's first point.
    void arc(vec2 centre, double radius, double a0, double a1, double spacing = 0.4);

    // The finished polygon in file coordinates (y down).
    polygon finish() const;

    std::vector<vec2> points;
};

// A rock: a closed blob around `centre` whose radius wobbles with a few fixed harmonics.
polygon rock(vec2 centre, double rx, double ry, double wobble, int points = 40);
