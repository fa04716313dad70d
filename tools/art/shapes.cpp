// tools/art/shapes.cpp — the distance functions and their bounds.
#include "tools/art/shapes.h"

#include <algorithm>
#include <utility>

namespace art {

shape circle(point c, double r)
{
    return { [c, r](point p) { return length(p - c) - r; }, { c.x - r, c.y - r, c.x + r, c.y + r } };
}

shape ellipse(point c, double rx, double ry)
{
    double m = std::min(rx, ry);
    return { [c, rx, ry, m](point p) {
                 // Dividing by each radius makes the inside test exact. Multiplying by the smaller
                 // radius keeps the magnitude a lower bound: with rx 10 and ry 5, the point (c.x +
                 // 20, c.y) gives (2 − 1) × 5 = 5 against a true 10.
                 double u = (p.x - c.x) / rx, v = (p.y - c.y) / ry;
                 return (std::sqrt(u * u + v * v) - 1) * m;
             },
             { c.x - rx, c.y - ry, c.x + rx, c.y + ry } };
}

double segment_distance(point p, point a, point b)
{
    point ab = b - a;
    double l2 = dot(ab, ab);
    // t is where p projects onto the segment, clamped to its ends; a zero-length segment measures
    // from a.
    double t = l2 > 0 ? clamp01(dot(p - a, ab) / l2) : 0;
    return length(p - (a + t * ab));
}

shape capsule(point a, point b, double r)
{
    return { [a, b, r](point p) { return segment_distance(p, a, b) - r; },
             grow({ std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                    std::max(a.y, b.y) },
                  r) };
}

shape tapered(point a, double ra, point b, double rb)
{
    return { [a, ra, b, rb](point p) {
                 point ab = b - a;
                 double l = length(ab);
                 // When one end circle lies inside the other there are no flanks, and the minimum
                 // is the larger circle's distance.
                 if (l <= std::fabs(ra - rb))
                     return std::min(length(p - a) - ra, length(p - b) - rb);
                 point u = (1 / l) * ab;
                 point q = p - a;
                 double along = dot(q, u), across = std::fabs(cross(u, q));
                 // The flanks lean by asin((ra - rb) / l); k says which part of the hull is nearest.
                 double s = (ra - rb) / l, c = std::sqrt(1 - s * s);
                 // k is the position along the flank direction. Below 0 the nearest point is on
                 // circle a, beyond c × l it is on circle b, otherwise on the straight flank. With
                 // ra = rb, s = 0 and c = 1, so this reduces to a capsule: across − ra.
                 double k = -s * across + c * along;
                 if (k < 0) return length(q) - ra;
                 if (k > c * l) return length(p - b) - rb;
                 return c * across + s * along - ra;
             },
             { std::min(a.x - ra, b.x - rb), std::min(a.y - ra, b.y - rb),
               std::max(a.x + ra, b.x + rb), std::max(a.y + ra, b.y + rb) } };
}

shape polygon(std::vector<point> pts)
{
    // The bounds start inverted so that the first vertex sets them.
    box b = { 1e300, 1e300, -1e300, -1e300 };
    for (point p : pts) b = merge(b, { p.x, p.y, p.x, p.y });
    return { [pts = std::move(pts)](point p) {
                 double d = 1e300;
                 bool inside = false;
                 size_t n = pts.size();
                 for (size_t i = 0, j = n - 1; i < n; j = i++)
                 {
                     point a = pts[j], c = pts[i];
                     d = std::min(d, segment_distance(p, a, c));
                     // Even-odd test: a ray towards +x flips inside at each edge it crosses. An
                     // edge counts only if it straddles p.y, which also keeps a.y − c.y non-zero
                     // in the division.
                     if ((c.y > p.y) != (a.y > p.y) &&
                         p.x < (a.x - c.x) * (p.y - c.y) / (a.y - c.y) + c.x)
                         inside = !inside;
                 }
                 return inside ? -d : d;
             },
             b };
}

shape rectangle(point centre, double half_w, double half_h, double radians)
{
    std::vector<point> pts;
    for (point corner : { point{ -half_w, -half_h }, point{ half_w, -half_h },
                          point{ half_w, half_h }, point{ -half_w, half_h } })
        pts.push_back(centre + rotated(corner, radians));
    return polygon(std::move(pts));
}

shape half_plane(point on, point normal)
{
    // The normal is scaled to unit length so the distance is exact, and it must be non-zero. The
    // huge bounds stand for the unbounded plane, which intersect then narrows.
    point n = (1 / length(normal)) * normal;
    return { [on, n](point p) { return -dot(p - on, n); }, { -1e9, -1e9, 1e9, 1e9 } };
}

shape rounded(shape s, double r)
{
    auto d = std::move(s.distance);
    // Subtracting r moves the zero contour outwards by r, which rounds convex corners.
    return { [d, r](point p) { return d(p) - r; }, grow(s.bounds, r) };
}

shape band(shape s, double w)
{
    auto d = std::move(s.distance);
    // |d| − w is negative only within w of the edge, on either side.
    return { [d, w](point p) { return std::fabs(d(p)) - w; }, grow(s.bounds, w) };
}

shape unite(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    return { [da, db](point p) { return std::min(da(p), db(p)); }, merge(a.bounds, b.bounds) };
}

shape unite(std::vector<shape> parts)
{
    shape s = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) s = unite(s, parts[i]);
    return s;
}

shape intersect(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    // The result lies inside both shapes, so its bounds are the overlap of theirs.
    box bb = { std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
               std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1) };
    return { [da, db](point p) { return std::max(da(p), db(p)); }, bb };
}

shape cut(shape a, shape b)
{
    auto da = std::move(a.distance), db = std::move(b.distance);
    // The outside of b is −db. The result can only lie inside a, so a's bounds stand.
    return { [da, db](point p) { return std::max(da(p), -db(p)); }, a.bounds };
}

shape moved(shape s, point by)
{
    auto d = std::move(s.distance);
    // Sampling at p − by shifts the shape by +by.
    return { [d, by](point p) { return d(p - by); },
             { s.bounds.x0 + by.x, s.bounds.y0 + by.y, s.bounds.x1 + by.x, s.bounds.y1 + by.y } };
}

shape turned(shape s, point centre, double radians)
{
    auto d = std::move(s.distance);
    // Every point of the box lies within r of centre, r being the largest corner distance. A
    // square of half-side r therefore holds the box at any angle.
    double r = std::max({ length(point{ s.bounds.x0, s.bounds.y0 } - centre),
                          length(point{ s.bounds.x1, s.bounds.y0 } - centre),
                          length(point{ s.bounds.x0, s.bounds.y1 } - centre),
                          length(point{ s.bounds.x1, s.bounds.y1 } - centre) });
    // Turning the shape by radians means sampling at p turned back by −radians about centre.
    return { [d, centre, radians](point p) { return d(centre + rotated(p - centre, -radians)); },
             { centre.x - r, centre.y - r, centre.x + r, centre.y + r } };
}

}
