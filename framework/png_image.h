// framework/png_image.h — PNG files through libpng: writing pictures made in memory. (Reading
// into a texture is decode_png in framework/texture.h.)
#pragma once

#include "framework/framework_only.h"

namespace ovk {

// Largest image side either direction accepts, and the most pixels a picture read may have (64 MiB
// as RGBA): larger files are refused from their header, before any allocation.
const int max_png_side = 8192;
const long long max_png_pixels = 1LL << 24;

// Writes an 8-bit RGB (rgba false) or RGBA image: `pixels` holds `height` rows top row first,
// tightly packed, 3 or 4 bytes per pixel. False, leaving no file behind, when the sizes are out
// of 1..max_png_side, the file cannot be created or libpng fails.
[[nodiscard]] bool write_png(const char* path, const unsigned char* pixels, int width, int height,
                             bool rgba);

}
