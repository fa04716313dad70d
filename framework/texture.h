// framework/texture.h — an image held as 8-bit pixels, uploaded once to GL with a display list
// that draws it as one quad, plus its pivot and sprite-cell size. Made from PNG files by
// load_image or built in memory (the font atlas).
#pragma once

#include "framework/framework_only.h"

#include "framework/resource.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace ovk {

const unsigned texture_format_rgba = 0x1908;  // GL_RGBA
const unsigned texture_format_rgb = 0x1907;   // GL_RGB

class texture : public resource
{
public:
    texture() = default;
    ~texture() override;            // frees pixels; GL names belong to the context
    void rebuild() override;        // upload again from the kept pixels: new GL names

    // Compiles the quad (0, 0)..(width, height) with texture coordinates (0, 0)..(1, 1), binding
    // the texture inside the list and unbinding it at the end. Run by upload.
    void build_display_list();

    void set_pivot(int x, int y) { pivot_x = x; pivot_y = y; }
    void centre_pivot() { pivot_x = width / 2; pivot_y = height / 2; }
    void set_frame_size(int w, int h) { frame_width = w; frame_height = h; }
    void centre_pivot_on_frame() { pivot_x = frame_width / 2; pivot_y = frame_height / 2; }

    // Rows top to bottom, tightly packed, 4 bytes per pixel for RGBA, 3 for RGB.
    std::unique_ptr<unsigned char[]> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pivot_x = 0;            // pixels from the left edge
    int32_t pivot_y = 0;            // pixels from the top edge
    int32_t frame_width = 0;        // one sprite-sheet cell; 0 until set
    int32_t frame_height = 0;
    unsigned format = texture_format_rgba;
    unsigned gl_name = 0;           // set by upload
    unsigned display_list = 0;      // set by upload
};

// True when the two texts have the same length and match ignoring ASCII letter case.
bool same_extension(const char* a, const char* b);

// Decodes the image at the stream's position by the name's last three characters ("png" in any
// case) and uploads it. Prints "[OVK] unsupported image extension: %s\n" for another ending.
// Null on failure; the stream stays open.
texture* load_image(FILE* stream, long size, const char* name);

// A new, not yet uploaded texture from a PNG stream (read from its position until the image data
// ends); null for anything libpng refuses, for sides above max_png_side and for more pixels than
// max_png_pixels (png_image.h). Palette, grey, 16-bit and tRNS images are converted: `format` is
// RGB for opaque colour and grey images, RGBA for anything with alpha. libpng's own error text
// goes to standard error.
texture* decode_png(FILE* stream);

// Creates the GL texture (nearest filtering, GL's default wrap) and the whole-texture display
// list from `pixels`; returns `t`, or null when given null or a texture without pixels, which
// never reaches GL. Needs a current GL context.
texture* upload(texture* t);

}
