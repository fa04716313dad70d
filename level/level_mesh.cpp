// level/level_mesh.cpp — GLU tessellation of the level's contours and the two display lists.
#include "level/level_mesh.h"

#include "framework/gl.h"
#include "framework/texture.h"
#include "game/scene.h"
#include "level/level.h"

#include <array>
#include <cstdio>
#include <deque>

namespace {

using vertex_record = std::array<GLdouble, 3>;

// GLU reaches the tessellation in progress only through its callbacks; these point at it while
// tessellate runs.
ovk::mesh* current_mesh = nullptr;
std::deque<vertex_record>* current_records = nullptr;

void GLAPIENTRY on_begin(GLenum mode)
{
    if (current_mesh)
        current_mesh->primitives.push_back({ unsigned(mode), {} });
}

void GLAPIENTRY on_vertex(void* data)
{
    if (!current_mesh || current_mesh->primitives.empty())
        return;
    const GLdouble* v = static_cast<const GLdouble*>(data);
    current_mesh->primitives.back().points.push_back({ v[0], v[1] });
}

void GLAPIENTRY on_error(GLenum code)
{
    if (current_mesh)
        std::printf("[OVK] gluTess error: %s\n", reinterpret_cast<const char*>(gluErrorString(code)));
}

// Where contours cross, GLU asks for a vertex at the crossing. The record lives in the deque (which
// never moves what it holds) until the tessellation ends.
void GLAPIENTRY on_combine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out)
{
    if (!current_records)
    {
        *out = nullptr;
        return;
    }
    current_records->push_back({ coords[0], coords[1], coords[2] });
    *out = current_records->back().data();
}

template <typename F>
_GLUfuncptr glu_callback(F* f)
{
    return reinterpret_cast<_GLUfuncptr>(f);
}

// Compiles one list drawing `m` tiled with `t` (48 texture pixels per unit); an empty list without
// a texture.
unsigned compile_list(const ovk::mesh& m, const ovk::texture* t, ovk::vec2f offset)
{
    const float per_unit = 1.0f / 48.0f;
    unsigned list = ovk::gen_lists(1);
    ovk::new_list(list);
    if (t)
        ovk::draw_textured_mesh(*t, m, offset, { per_unit, per_unit });
    ovk::end_list();
    return list;
}

}

ovk::mesh tessellate(const contour* contours, size_t count)
{
    ovk::mesh m;
    std::deque<vertex_record> records;
    current_mesh = &m;
    current_records = &records;

    GLUtesselator* tess = gluNewTess();
    if (!tess)
    {
        current_mesh = nullptr;
        current_records = nullptr;
        return m;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN, glu_callback(on_begin));
    gluTessCallback(tess, GLU_TESS_VERTEX, glu_callback(on_vertex));
    gluTessCallback(tess, GLU_TESS_ERROR, glu_callback(on_error));
    gluTessCallback(tess, GLU_TESS_COMBINE, glu_callback(on_combine));
    gluTessNormal(tess, 0, 0, 1);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);

    gluTessBeginPolygon(tess, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        gluTessBeginContour(tess);
        for (const vec2& p : contours[i])
        {
            records.push_back({ p.x, p.y, 0 });
            gluTessVertex(tess, records.back().data(), records.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    current_mesh = nullptr;
    current_records = nullptr;
    return m;
}

std::vector<contour> level_contours(const level& lev)
{
    std::vector<contour> contours;
    contours.reserve(lev.polygons.size() + 1);
    const vec2 lo = lev.bounds_min, hi = lev.bounds_max;
    contours.push_back({ { lo.x - ground_margin, lo.y - ground_margin },
                         { hi.x + ground_margin, lo.y - ground_margin },
                         { hi.x + ground_margin, hi.y + ground_margin },
                         { lo.x - ground_margin, hi.y + ground_margin } });
    for (const polygon& p : lev.polygons)
        if (p.passive == 0)
            contours.push_back(p.vertices);
    return contours;
}

void build_level_meshes(scene& s, level& lev)
{
    s.level = &lev;
    std::vector<contour> contours = level_contours(lev);

    ovk::mesh ground = tessellate(contours.data(), contours.size());
    // The sky is the polygons alone: the same contours without the rectangle.
    ovk::mesh sky = tessellate(contours.data() + 1, contours.size() - 1);

    // Each level start compiles new lists; the previous level's would otherwise stay in GL memory.
    if (s.ground_list)
        ovk::delete_lists(s.ground_list, 1);
    if (s.sky_list)
        ovk::delete_lists(s.sky_list, 1);
    s.ground_list = compile_list(ground, s.ground, { 0, 0 });
    s.sky_list = compile_list(sky, s.sky, { 0, 5 });
}
