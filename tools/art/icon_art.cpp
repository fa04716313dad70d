// tools/art/icon_art.cpp — the icon's tile, rim and helmet.
#include "tools/art/icon_art.h"

#include "tools/art/bike_art.h"
#include "tools/art/palette.h"
#include "tools/art/shapes.h"

namespace art {

canvas icon_canvas(int size)
{
    // The helmet is drawn in level units about its centre; the icon spans 0.46 of them.
    const double span = 0.46;
    canvas c(size, size, centred_map({ size / 2.0, size / 2.0 }, span / size));
    shape tile = rounded(rectangle({ 0, 0 }, 0.17, 0.17), 0.03);
    c.fill(tile, radial({ -0.08, 0.11 }, 0.38, hex(0x2e3373), hex(0x15173a)));
    c.fill(band(tile, 0.004), hex(0x0d0e24));
    // A rim with spokes behind the helmet, the bike's red.
    c.fill(band(circle({ 0, 0 }, 0.16), 0.014), ink);
    c.fill(band(circle({ 0, 0 }, 0.16), 0.009), bike_red);
    for (int i = 0; i < 6; ++i)
    {
        point end = polar(0.155, pi / 6 + i * pi / 3);
        c.fill(capsule({ 0, 0 }, end, 0.005), with_alpha(metal, 0.7));
    }
    draw_helmet(c, visor_glass, 0.01);
    return c;
}

}
