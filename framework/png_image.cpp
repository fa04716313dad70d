// framework/png_image.cpp — PNG decoding into textures and PNG writing, both through libpng.
#include "framework/png_image.h"
#include "framework/texture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace ovk {

namespace {

// libpng reports errors by a long jump back to the set-up point. Everything that must survive
// the jump, or be released after it, lives here in the caller's frame; the functions that call
// setjmp keep no objects with destructors of their own, so a jump skips no clean-up.
struct png_read_job
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char[]> pixels;
    std::vector<png_bytep> rows;
};

// Reads the header, asks libpng for 8-bit RGB or RGBA whatever the file holds, and reads every
// row straight into `job.pixels`. False on any libpng error or unusable size.
bool read_png_pixels(FILE* stream, png_read_job& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;

    png_init_io(job.png, stream);
    png_set_sig_bytes(job.png, 8);
    // libpng itself then refuses a larger header before it sizes its row buffers.
    png_set_user_limits(job.png, png_uint_32(max_png_side), png_uint_32(max_png_side));
    png_read_info(job.png, job.info);

    job.width = png_get_image_width(job.png, job.info);
    job.height = png_get_image_height(job.png, job.info);
    if (job.width == 0 || job.height == 0 || job.width > png_uint_32(max_png_side) ||
        job.height > png_uint_32(max_png_side) ||
        (long long)(job.width) * (long long)(job.height) > max_png_pixels)
        return false;

    const int colour_type = png_get_color_type(job.png, job.info);
    const int bit_depth = png_get_bit_depth(job.png, job.info);
    if (bit_depth == 16)
        png_set_strip_16(job.png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(job.png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(job.png);
    if (png_get_valid(job.png, job.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(job.png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job.png);
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);

    job.channels = png_get_channels(job.png, job.info);
    const size_t row_bytes = png_get_rowbytes(job.png, job.info);
    // The transforms above leave nothing else, but the pixel array must hold exactly the rows
    // libpng writes, so check rather than trust.
    if (png_get_bit_depth(job.png, job.info) != 8 || (job.channels != 3 && job.channels != 4) ||
        row_bytes != size_t(job.width) * size_t(job.channels))
        return false;

    job.pixels.reset(new unsigned char[row_bytes * job.height]);
    job.rows.resize(job.height);
    for (png_uint_32 y = 0; y < job.height; ++y)
        job.rows[y] = job.pixels.get() + row_bytes * y;
    png_read_image(job.png, job.rows.data());
    return true;
}

struct png_write_job
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

bool write_png_rows(FILE* file, png_write_job& job, int width, int height, bool rgba)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_init_io(job.png, file);
    png_set_IHDR(job.png, job.info, png_uint_32(width), png_uint_32(height), 8,
                 rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sub and Up compress drawn pictures about as well as the adaptive default (which mostly
    // picks Paeth) and undo about twice as fast, and the game decodes every picture at start.
    png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(job.png, job.info);
    png_write_image(job.png, job.rows.data());
    png_write_end(job.png, nullptr);
    return true;
}

}

texture* decode_png(FILE* stream)
{
    if (!stream)
        return nullptr;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, stream) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return nullptr;

    png_read_job job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!job.png)
        return nullptr;
    job.info = png_create_info_struct(job.png);
    bool read = job.info && read_png_pixels(stream, job);
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (!read)
        return nullptr;

    texture* t = new texture();
    t->width = int32_t(job.width);
    t->height = int32_t(job.height);
    t->format = job.channels == 3 ? texture_format_rgb : texture_format_rgba;
    t->pixels = std::move(job.pixels);
    return t;
}

bool write_png(const char* path, const unsigned char* pixels, int width, int height, bool rgba)
{
    if (!path || !pixels || width < 1 || height < 1 || width > max_png_side ||
        height > max_png_side)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;

    png_write_job job;
    const size_t row_bytes = size_t(width) * (rgba ? 4 : 3);
    job.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        job.rows[size_t(y)] = const_cast<png_bytep>(pixels + row_bytes * size_t(y));

    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (job.png)
        job.info = png_create_info_struct(job.png);
    bool written = job.png && job.info && write_png_rows(file, job, width, height, rgba);
    if (job.png)
        png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::remove(path);
    return written;
}

}
