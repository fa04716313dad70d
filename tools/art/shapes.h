// tools/art/shapes.h — shapes as signed distance functions in a picture's drawing units: the
// primitives, and the ways to grow, outline, combine, move and turn them.
#pragma once

#include "tools/art/geometry.h"

#include <functional>
#include <vector>

namespace art {

// Negative inside, positive outside. The magnitude never exceeds the true distance to the edge
// (the rasteriser relies on that to skip pixels far from any edge).
struct shape
{
    std::function<double(point)> distance;
    box bounds;
};

shape circle(point c, double r);
// Inside test exact; the distance is a lower bound scaled by the smaller radius.
shape ellipse(point c, double rx, double ry);
// The points within r of the segment from a to b.
shape capsule(point a, point b, double r);
// A capsule whose radius changes from ra at a to rb at b: the hull of the two end circles.
shape tapered(point a, double ra, point b, double rb);
// A simple polygon (either winding); exact distance to its edges, inside by the even-odd rule.
shape polygon(std::vector<point> pts);
// A rectangle turned by `radians` about its centre.
shape rectangle(point centre, double half_w, double half_h, double radians = 0);
// Everything on the side of the line through `on` that `normal` points to.
shape half_plane(point on, point normal);

// Grown outwards by r, corners rounded.
shape rounded(shape s, double r);
// The band of half-width w around the edge.
shape band(shape s, double w);
shape unite(shape a, shape b);
// All of `parts`; at least one.
shape unite(std::vector<shape> parts);
shape intersect(shape a, shape b);
// a without b.
shape cut(shape a, shape b);
shape moved(shape s, point by);
// Turned by `radians` about `centre`.
shape turned(shape s, point centre, double radians);

// Distance from p to the segment from a to b.
double segment_distance(point p, point a, point b);

}
