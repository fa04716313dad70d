// framework/texture.cpp — choosing an image decoder, uploading pixels to GL, the whole-texture
// display list.
#include "framework/texture.h"

#include "framework/gl.h"

#include <cstring>

namespace ovk {

// upload passes `format` to glTexImage2D as both the internal and the pixel format, so these
// constants must equal GL's.
static_assert(texture_format_rgba == GL_RGBA && texture_format_rgb == GL_RGB);

texture::~texture() = default;

void texture::rebuild()
{
    // upload generates a new texture name and display list from the pixels still held in memory.
    upload(this);
}

void texture::build_display_list()
{
    display_list = glGenLists(1);
    glNewList(display_list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, gl_name);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(float(width), 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(float(width), float(height));
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, float(height));
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glEndList();
}

bool same_extension(const char* a, const char* b)
{
    const auto fold = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
    };
    for (; *a && *b; ++a, ++b)
        if (fold((unsigned char)*a) != fold((unsigned char)*b))
            return false;
    // Reached when either text ends; they match only if both ended together, so "png" against "pn"
    // is false.
    return *a == *b;
}

texture* load_image(FILE* stream, long /*size*/, const char* name)
{
    const size_t length = std::strlen(name);
    // The last three characters, so "hero.PNG" gives "PNG" and matches; names shorter than three
    // are refused before any comparison.
    const char* extension = length >= 3 ? name + length - 3 : name;
    if (length < 3 || !same_extension(extension, "png"))
    {
        std::printf("[OVK] unsupported image extension: %s\n", extension);
        return nullptr;
    }
    return upload(decode_png(stream));
}

texture* upload(texture* t)
{
    if (!t || !t->pixels)
        return nullptr;
    glGenTextures(1, &t->gl_name);
    glBindTexture(GL_TEXTURE_2D, t->gl_name);
    // RGB rows are tightly packed, so a row need not start on a 4-byte boundary.
    GLint alignment = 4;
    // The current unpack alignment is read so it can be put back after the upload, leaving other
    // uploads their setting.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(t->format), t->width, t->height, 0, t->format,
                 GL_UNSIGNED_BYTE, t->pixels.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The display list binds gl_name, so it is compiled only once the texture exists.
    t->build_display_list();
    return t;
}

}
