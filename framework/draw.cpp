// framework/draw.cpp — the drawing layer over fixed-function OpenGL.
#include "framework/draw.h"

#include "framework/context.h"
#include "framework/gl.h"
#include "framework/shader.h"
#include "framework/texture.h"

#include <cmath>

namespace ovk {

namespace {

// The context whose window swap_buffers swaps; recorded by init_gl_state.
context* current_context = nullptr;

// The full turn in radians, divided into n equal steps by draw_ellipse.
const double two_pi = 6.283185307179586;

}

void set_viewport(unsigned width, unsigned height)
{
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top 0 and bottom height put y = 0 at the window's top edge and make y grow downward, one
    // unit per pixel.
    glOrtho(0, width, height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
}

void init_gl_state(context* ctx)
{
    // Recorded before anything else so swap_buffers targets the window of the most recent
    // initialization.
    current_context = ctx;
    set_viewport(unsigned(ctx->width), unsigned(ctx->height));
    // set_viewport leaves model-view current but untouched, so it is reset here explicitly.
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Only the blend function is chosen here; blending itself is switched on just above.
    set_blend_mode(blend_alpha);
    glClearColor(0, 0, 0, 1);
}

void set_blend_mode(int mode)
{
    switch (mode)
    {
    // Replace writes the source colour as is; add gives dst + src·alpha; subtract gives dst −
    // src·alpha; alpha is the usual src·a + dst·(1 − a).
    case blend_replace:
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case blend_add:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        break;
    case blend_subtract:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        break;
    case blend_alpha:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        break;
    default:
        break;
    }
}

void set_blending(bool on)
{
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void swap_buffers()
{
    // Does nothing before init_gl_state has run or while the context has no window.
    if (current_context && current_context->window_handle())
        glfwSwapBuffers(current_context->window_handle());
}

void clear_color(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void line_width(unsigned w) { glLineWidth(float(w)); }
void point_size(unsigned s) { glPointSize(float(s)); }
void clear() { glClear(GL_COLOR_BUFFER_BIT); }
void clear_accum() { glClear(GL_ACCUM_BUFFER_BIT); }
void push_attrib(unsigned mask) { glPushAttrib(mask); }
void pop_attrib() { glPopAttrib(); }
void push_matrix() { glPushMatrix(); }
void pop_matrix() { glPopMatrix(); }
void load_identity() { glLoadIdentity(); }
void matrix_mode(unsigned mode) { glMatrixMode(mode); }
void translate(vec2f v) { glTranslatef(v.x, v.y, 0); }
void translate(float x, float y) { glTranslatef(x, y, 0); }
void scale(float s) { glScalef(s, s, 1); }
void scale(vec2f v) { glScalef(v.x, v.y, 1); }
void scale(float x, float y) { glScalef(x, y, 1); }
void rotate(float degrees) { glRotatef(degrees, 0, 0, 1); }

void scale_about(float s, vec2f point)
{
    // GL applies the last call first: a vertex is moved by −point, scaled, then moved back. With s
    // = 2 about (10, 10), the vertex (12, 10) goes to (2, 0), then (4, 0), then (14, 10).
    glTranslatef(point.x, point.y, 0);
    glScalef(s, s, 1);
    glTranslatef(-point.x, -point.y, 0);
}

void scale_about(vec2f v, vec2f point)
{
    scale_about(v.x, v.y, point);
}

void scale_about(float x, float y, vec2f point)
{
    glTranslatef(point.x, point.y, 0);
    glScalef(x, y, 1);
    glTranslatef(-point.x, -point.y, 0);
}

void rotate_about(float degrees, vec2f point)
{
    glTranslatef(point.x, point.y, 0);
    glRotatef(degrees, 0, 0, 1);
    glTranslatef(-point.x, -point.y, 0);
}

void accum_load(float v) { glAccum(GL_LOAD, v); }
void accum_return(float v) { glAccum(GL_RETURN, v); }
void accum_accumulate(float v) { glAccum(GL_ACCUM, v); }
void accum_add(float v) { glAccum(GL_ADD, v); }
void accum_mult(float v) { glAccum(GL_MULT, v); }
unsigned gen_lists(int n) { return glGenLists(n); }
void delete_lists(unsigned first, int n) { glDeleteLists(first, n); }
void new_list(unsigned name) { glNewList(name, GL_COMPILE); }
void end_list() { glEndList(); }
void call_list(unsigned name) { glCallList(name); }
// A null program selects program 0, the fixed pipeline.
void use_program(const sp* program) { glUseProgram(program ? program->program : 0); }

void set_uniform(const sp& program, const char* name, float value)
{
    // The location is looked up in `program`, but glUniform1f writes to whichever program is in
    // use. A name not found gives location −1, which GL ignores.
    glUniform1f(glGetUniformLocation(program.program, name), value);
}

render_target create_render_target(const texture& t)
{
    render_target target;
    glGenFramebuffers(1, &target.framebuffer);
    // The framebuffer is bound only long enough to attach the texture; binding 0 afterwards keeps
    // later drawing on the window.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.gl_name, 0);
    target.width = t.width;
    target.height = t.height;
    target.valid = 1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void destroy_render_target(render_target& target)
{
    // Only a created target owns a framebuffer name to delete.
    if (target.valid)
        glDeleteFramebuffers(1, &target.framebuffer);
}

void bind_render_target(const render_target* target, int size[2])
{
    // Unwinds the with-target branch in reverse order: model-view, projection, then the saved
    // viewport attribute, and finally the window's framebuffer.
    if (!target)
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // −1 is a request for the target's own size, and the size is written back so the caller learns
    // it.
    if (size[0] == -1)
    {
        size[0] = target->width;
        size[1] = target->height;
    }
    int w = size[0], h = size[1];
    // Saves the window's viewport so the null-target call can restore it.
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // GL puts the framebuffer's bottom row first in the texture; flipping about the middle keeps
    // the window's top row first, as in every texture loaded from a file.
    glTranslatef(0, float(h * 0.5), 0);
    // With h = 100, y = 0 maps to 100 and y = 100 maps to 0; the translations keep the flip inside
    // 0..h.
    glScalef(1, -1, 1);
    glTranslatef(0, float(-h * 0.5), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
}

void push_translate(vec2f position)
{
    // Pushes the matrix that the following draw_texture or draw_frame pops; the two must be called
    // as a pair.
    glPushMatrix();
    glTranslatef(position.x, position.y, 0);
}

void push_translate(float x, float y)
{
    glPushMatrix();
    glTranslatef(x, y, 0);
}

void draw_texture(const texture& t)
{
    // Moves the sprite so its pivot, not its top-left corner, lands on the pushed position. A
    // pivot of (8, 16) shifts it 8 left and 16 up.
    glTranslatef(float(-t.pivot_x), float(-t.pivot_y), 0);
    glCallList(t.display_list);
    // Pops the matrix pushed by push_translate.
    glPopMatrix();
}

void draw_frame(const texture& t, unsigned column, unsigned row)
{
    if (t.width <= 0 || t.height <= 0)
    {
        // Pops even when nothing is drawn, so the matrix stack stays balanced.
        glPopMatrix();
        return;
    }
    int fw = t.frame_width, fh = t.frame_height;
    if (fw <= 0 || fh <= 0)
    {
        fw = t.width;
        fh = t.height;
        column = 0;
        row = 0;
    }
    // For a width-64 sheet with 16-pixel frames, column 2 spans s from 0.5 to 0.75.
    double s0 = double(column) * fw / t.width;
    double t0 = double(row) * fh / t.height;
    double s1 = s0 + double(fw) / t.width;
    double t1 = t0 + double(fh) / t.height;

    glTranslatef(float(-t.pivot_x), float(-t.pivot_y), 0);
    glBindTexture(GL_TEXTURE_2D, t.gl_name);
    // The quad runs from (0, 0) to the frame size. The t0 edge is on top, matching textures stored
    // top row first.
    glBegin(GL_QUADS);
    glTexCoord2d(s0, t0);
    glVertex2f(0, 0);
    glTexCoord2d(s1, t0);
    glVertex2f(float(fw), 0);
    glTexCoord2d(s1, t1);
    glVertex2f(float(fw), float(fh));
    glTexCoord2d(s0, t1);
    glVertex2f(0, float(fh));
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}

void draw_tiled_rect(const texture& t, vec2f a, vec2f b, vec2f offset, vec2f s)
{
    // Skips drawing so the coordinate mapping never divides by a zero size.
    if (t.width <= 0 || t.height <= 0)
        return;
    // Texture coordinates come from the corners themselves, the vertices carry the line offsets.
    auto tex = [&](float x, float y) {
        // With width 64, no offset and s.x = 1, x = 32 samples 0.5. With s.x = 2 it samples 0.25,
        // so the texture appears twice as large.
        glTexCoord2f((x + offset.x) / float(t.width) / s.x, (y + offset.y) / float(t.height) / s.y);
    };
    glBindTexture(GL_TEXTURE_2D, t.gl_name);
    // Repeat wrapping turns coordinates beyond 0..1 into tiling. The setting stays on the texture
    // object after the call.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBegin(GL_QUADS);
    tex(a.x, a.y);
    glVertex2f(float(a.x + 0.5), float(a.y + 0.5));
    tex(b.x, a.y);
    glVertex2f(float(b.x + 0.6), float(a.y + 0.5));
    tex(b.x, b.y);
    glVertex2f(float(b.x + 0.6), float(b.y + 0.6));
    tex(a.x, b.y);
    glVertex2f(float(a.x + 0.5), float(b.y + 0.6));
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void draw_textured_mesh(const texture& t, const mesh& m, vec2f offset, vec2f s)
{
    if (t.width <= 0 || t.height <= 0)
        return;
    glBindTexture(GL_TEXTURE_2D, t.gl_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    for (const mesh_primitive& p : m.primitives)
    {
        // Each primitive gets its own begin–end pair in its own mode. The vertices carry no
        // pixel-centre offsets.
        glBegin(p.mode);
        for (const mesh_point& v : p.points)
        {
            float x = float(v.x), y = float(v.y);
            glTexCoord2f((x + offset.x) / float(t.width) / s.x,
                         (y + offset.y) / float(t.height) / s.y);
            glVertex2f(x, y);
        }
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

int draw_mesh(const mesh& m)
{
    for (const mesh_primitive& p : m.primitives)
    {
        glBegin(p.mode);
        for (const mesh_point& v : p.points)
            glVertex2f(float(v.x), float(v.y));
        glEnd();
    }
    // Empty primitives are counted too.
    return int(m.primitives.size());
}

void draw_point(vec2f p)
{
    glBegin(GL_POINTS);
    // Moves the point onto the centre of its pixel.
    glVertex2f(float(p.x + 0.5), float(p.y + 0.5));
    glEnd();
}

void draw_line(vec2f a, vec2f b)
{
    glBegin(GL_LINES);
    glVertex2f(float(a.x + 0.5), float(a.y + 0.5));
    glVertex2f(float(b.x + 0.6), float(b.y + 0.6));
    glEnd();
}

void draw_rect(vec2f a, vec2f b)
{
    glBegin(GL_LINE_LOOP);
    glVertex2f(float(a.x + 0.5), float(a.y + 0.5));
    glVertex2f(float(b.x + 0.6), float(a.y + 0.5));
    glVertex2f(float(b.x + 0.6), float(b.y + 0.6));
    glVertex2f(float(a.x + 0.5), float(b.y + 0.6));
    glEnd();
}

void fill_rect(vec2f a, vec2f b)
{
    glBegin(GL_QUADS);
    // No offsets: a quad from (10, 10) to (20, 20) covers the pixel centres 10.5 through 19.5,
    // filling pixels 10 to 19.
    glVertex2f(a.x, a.y);
    glVertex2f(b.x, a.y);
    glVertex2f(b.x, b.y);
    glVertex2f(a.x, b.y);
    glEnd();
}

void draw_ellipse(vec2f c, vec2f r, unsigned n)
{
    // The begin–end pair is issued even for n = 0.
    glBegin(GL_LINE_LOOP);
    if (n > 0)
    {
        // With n = 4 the step is a quarter turn. The vertices are (c.x, c.y + r.y), (c.x + r.x,
        // c.y), (c.x, c.y − r.y) and (c.x − r.x, c.y), so with y down the loop starts at the
        // bottom.
        float step = float(two_pi / n);
        for (unsigned i = 0; i < n; ++i)
        {
            float a = step * float(i);
            glVertex2f(float(c.x + std::sin(double(a)) * r.x), float(c.y + std::cos(double(a)) * r.y));
        }
    }
    glEnd();
}

}
