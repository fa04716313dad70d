// tools/art/noise.h — seeded randomness for the generators: a small generator for placing things
// and smooth value noise that tiles, for grain. Same seed, same pictures.
#pragma once

#include <cstdint>

namespace art {

// splitmix64.
struct random_stream
{
    uint64_t state;

    uint64_t next();
    // Uniform in [0, 1).
    double unit();
    double range(double lo, double hi);
};

// Smooth value noise in 0..1 that repeats every `period_x` by `period_y` lattice cells.
double periodic_noise(double x, double y, int period_x, int period_y, uint32_t seed);
// Several octaves of periodic noise over a tile of `width` x `height` pixels, `cells` lattice
// cells across the tile at the first octave; 0..1.
double tile_noise(double px, double py, int width, int height, int cells, int octaves,
                  uint32_t seed);

}
