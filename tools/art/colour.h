// tools/art/colour.h — straight (not premultiplied) colours, and paints: colour as a function of
// the position in drawing units (flat, linear and radial gradients).
#pragma once

#include "tools/art/geometry.h"

#include <cstdint>
#include <functional>

namespace art {

// Every channel 0..1.
struct colour
{
    float r, g, b, a;
};

// A colour from 0xRRGGBB; constexpr so that the palette is constant data.
constexpr colour hex(uint32_t rgb, float alpha = 1)
{
    return { ((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f,
             alpha };
}
colour mix(colour a, colour b, double t);
colour with_alpha(colour c, double alpha);
// Towards white for k > 0, towards black for k < 0; alpha kept.
colour tint(colour c, double k);

using paint = std::function<colour(point)>;

paint solid(colour c);
// ca at a, cb at b, constant beyond them.
paint linear(point a, colour ca, point b, colour cb);
// inner at c, outer from radius r on.
paint radial(point c, double r, colour inner, colour outer);

}
