// tools/art/noise.cpp — the generator's steps and the noise lattice.
#include "tools/art/noise.h"

#include <algorithm>
#include <cmath>

namespace art {

// Each call adds a fixed odd step to state and then scrambles the new value. Two streams that
// start from the same state therefore give the same sequence.
uint64_t random_stream::next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and multiplies by 1/2^53, so the result is in [0, 1) and never reaches 1.
double random_stream::unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }

double random_stream::range(double lo, double hi) { return lo + (hi - lo) * unit(); }

namespace {

// The value at a lattice point, 0..1.
double lattice_value(int x, int y, uint32_t seed)
{
    uint64_t h = uint64_t(uint32_t(x)) * 0x8DA6B343u ^ uint64_t(uint32_t(y)) * 0xD8163841u ^
                 uint64_t(seed) * 0xCB1AB31Fu;
    random_stream r{ h };
    return r.unit();
}

}

double periodic_noise(double x, double y, int period_x, int period_y, uint32_t seed)
{
    double fx = std::floor(x), fy = std::floor(y);
    double tx = x - fx, ty = y - fy;
    int ix = int(fx), iy = int(fy);
    // Floor modulo: C++ % keeps the sign of v. For v = -1 and p = 4 it gives -1, adding p and
    // taking % again gives 3. p must be positive.
    auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
    int x0 = wrap(ix, period_x), x1 = wrap(ix + 1, period_x);
    int y0 = wrap(iy, period_y), y1 = wrap(iy + 1, period_y);
    // The smoothstep weights have zero slope at lattice points, so cells join without creases; tx
    // = 0.5 gives sx = 0.5.
    double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    double a = lattice_value(x0, y0, seed), b = lattice_value(x1, y0, seed);
    double c = lattice_value(x0, y1, seed), d = lattice_value(x1, y1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double tile_noise(double px, double py, int width, int height, int cells, int octaves,
                  uint32_t seed)
{
    double sum = 0, weight = 0, amplitude = 1;
    int n = cells;
    for (int o = 0; o < octaves; ++o)
    {
        // Each octave keeps the tile an exact number of cells both ways, so it repeats. Width 512,
        // height 256 and n 4 give ny 2.
        int ny = std::max(1, n * height / width);
        sum += amplitude * periodic_noise(px * n / width, py * ny / height, n, ny, seed + o * 101);
        weight += amplitude;
        amplitude *= 0.5;
        n *= 2;
    }
    // The summed weights (1 + 0.5 + 0.25 = 1.75 for three octaves) bring the result back into
    // 0..1. octaves must be at least one.
    return sum / weight;
}

}
