// tools/art/picture.cpp — premultiplied floats to straight 8-bit channels, rounded to nearest.
#include "tools/art/picture.h"

#include <utility>

namespace art {

namespace {

uint8_t to_byte(float v)
{
    // Adding 0.5 before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    float s = v * 255.0f + 0.5f;
    return uint8_t(s < 0 ? 0 : (s > 255 ? 255 : int(s)));
}

}

picture finish(const canvas& c, bool with_alpha)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(c.width) * c.height * (with_alpha ? 4 : 3));
    for (size_t i = 0; i < size_t(c.width) * c.height; ++i)
    {
        const float* px = &c.rgba[i * 4];
        float a = px[3];
        for (int k = 0; k < 3; ++k)
        {
            // With alpha, premultiplied channels are divided by alpha to make them straight, and
            // fully clear pixels are written black. Without alpha the premultiplied value already
            // is the colour over black.
            float v = with_alpha ? (a > 0 ? px[k] / a : 0.0f) : px[k];
            out.push_back(to_byte(v));
        }
        if (with_alpha) out.push_back(to_byte(a));
    }
    return { c.width, c.height, with_alpha, std::move(out) };
}

}
