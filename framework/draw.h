// framework/draw.h — the drawing layer between the game and OpenGL 1.x: the fixed GL state, a
// pixel-exact projection that follows the window, and the few operations everything draws with.
// Window pixels: origin at the top-left corner, x right, y down. Colours are four floats in 0..1,
// angles are degrees. All calls run on the main-loop thread with the window's GL context current.
#pragma once

#include "framework/framework_only.h"

#include <vector>

namespace ovk {

class context;
class texture;
struct sp;

struct vec2f
{
    float x, y;
};

// A list of primitives, each drawn as one glBegin(mode) ... glEnd(). Level meshes are of this kind.
struct mesh_point
{
    double x, y;
};
struct mesh_primitive
{
    unsigned mode;                      // GL_TRIANGLES, GL_TRIANGLE_STRIP, ...
    std::vector<mesh_point> points;
};
struct mesh
{
    std::vector<mesh_primitive> primitives;
};

// A framebuffer object that draws into a texture. Default-constructed: not created.
struct render_target
{
    int valid = 0;                      // non-zero once created
    unsigned framebuffer = 0;
    int width = 0;                      // copied from the texture
    int height = 0;
};

enum blend_mode
{
    blend_replace = 0,
    blend_add = 1,
    blend_subtract = 2,
    blend_alpha = 3,
};

// --- State and projection --------------------------------------------------------------------

// Viewport (0, 0, width, height) and an orthographic projection with (0, 0) at the top-left;
// leaves the matrix mode at model-view without touching that matrix.
void set_viewport(unsigned width, unsigned height);

// Records `ctx` as the context whose window swap_buffers swaps, sets the viewport for its size and
// the fixed state: no depth test, lighting or dithering; 2D texturing and alpha blending on; clear
// colour opaque black. Run after every (re-)creation of the window, before resources are rebuilt.
void init_gl_state(context* ctx);

// A value outside blend_replace..blend_alpha changes nothing.
void set_blend_mode(int mode);
void set_blending(bool on);

// Swaps the window of the context recorded by init_gl_state; nothing before that.
void swap_buffers();

// --- Thin wrappers: one GL call each ---------------------------------------------------------

void clear_color(float r, float g, float b, float a);
void color(float r, float g, float b, float a);
void line_width(unsigned w);
void point_size(unsigned s);
void clear();
void clear_accum();
void push_attrib(unsigned mask);
void pop_attrib();
void push_matrix();
void pop_matrix();
void load_identity();
void matrix_mode(unsigned mode);
void translate(vec2f v);
void translate(float x, float y);
void scale(float s);
void scale(vec2f v);
void scale(float x, float y);
void rotate(float degrees);                         // about the z axis
// The scale or rotation about `point` instead of the origin.
void scale_about(float s, vec2f point);
void scale_about(vec2f v, vec2f point);
void scale_about(float x, float y, vec2f point);
void rotate_about(float degrees, vec2f point);
void accum_load(float v);
void accum_return(float v);
void accum_accumulate(float v);
void accum_add(float v);
void accum_mult(float v);
unsigned gen_lists(int n);                          // the first of n new display-list names
void delete_lists(unsigned first, int n);
void new_list(unsigned name);                       // GL_COMPILE
void end_list();
void call_list(unsigned name);
// Draws with the program from now on; null returns to the fixed pipeline.
void use_program(const sp* program);
// Sets a float uniform, by name, of the program in use (which should be `program`).
void set_uniform(const sp& program, const char* name, float value);

// --- Render targets --------------------------------------------------------------------------

// A framebuffer drawing into the texture's GL texture; framebuffer 0 is bound again afterwards.
render_target create_render_target(const texture& t);
// Deletes the framebuffer of a created target; nothing for one never created.
void destroy_render_target(render_target& target);
// With a target: `size` (in/out, two ints) of {-1, any} becomes the target's own size; then the
// viewport, projection and model-view are set up for drawing into it in window orientation (the
// model-view flips y so that pixel rows land top row first in the texture), the attributes and both
// matrices pushed. With null: everything pushed is popped and framebuffer 0 bound. Pair them.
void bind_render_target(const render_target* target, int size[2]);

// --- Composite drawing -----------------------------------------------------------------------

// A sprite draw is push_translate, then any rotation or scale, then draw_texture or draw_frame,
// which pops the matrix again.
void push_translate(vec2f position);
void push_translate(float x, float y);
// Draws the texture's whole-texture display list with its pivot on the pushed position.
void draw_texture(const texture& t);
// Draws cell (column, row) of a sprite sheet with the sheet's pivot on the pushed position. A sheet
// without a frame size is one cell, the whole texture, whatever the column and row; a texture of
// size 0 draws nothing. Texture coordinates are computed in double precision.
void draw_frame(const texture& t, unsigned column, unsigned row);

// A quad from corner a to corner b, tiled with the texture anchored to the coordinates: each corner
// samples ((x + offset.x) / width / scale.x, (y + offset.y) / height / scale.y). The vertices carry
// the line offsets of draw_rect. A texture of size 0 draws nothing.
void draw_tiled_rect(const texture& t, vec2f a, vec2f b, vec2f offset, vec2f scale);
// Every primitive of the mesh, texture coordinates anchored as in draw_tiled_rect.
void draw_textured_mesh(const texture& t, const mesh& m, vec2f offset, vec2f scale);
// Every primitive of the mesh, untextured. Returns the number of primitives.
int draw_mesh(const mesh& m);

// Lines and points sit on pixel centres: coordinates from the first point or corner get +0.5, those
// from the second get +0.6. A rectangle from (10, 10) to (20, 20) outlines pixels 10 to 20 inclusive
// on both axes; a lone line, by GL's rule, leaves out its last pixel.
void draw_point(vec2f p);
void draw_line(vec2f a, vec2f b);
void draw_rect(vec2f a, vec2f b);
// A filled quad, no offsets.
void fill_rect(vec2f a, vec2f b);
// A closed outline of n vertices, vertex 0 at (c.x, c.y + r.y), then on with sin for x and cos for
// y. n = 0 draws an empty loop.
void draw_ellipse(vec2f c, vec2f r, unsigned n);

}
