// framework/shader.cpp — compiling shaders and linking programs, with GL's logs printed on failure.
#include "framework/shader.h"

#include "framework/gl.h"
#include "framework/resource_registry.h"

#include <algorithm>

namespace ovk {

namespace {

// Prints GL's log of a shader or a program after `heading`, when there is one. Shaders and
// programs keep their logs alike, each behind its own pair of GL functions.
void print_info_log(const char* heading, GLuint object, PFNGLGETSHADERIVPROC get_value,
                    PFNGLGETSHADERINFOLOGPROC get_log)
{
    GLint length = 0;
    get_value(object, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        std::unique_ptr<char[]> log(new char[size_t(length) + 10]());
        get_log(object, length, nullptr, log.get());
        std::printf("%s\n%s\n", heading, log.get());
    }
}

}

shader::~shader()
{
    // Only a shader that was built has a GL object, and only then is a context known to exist.
    if (gl_shader)
        glDeleteShader(gl_shader);
}

void shader::build(bool fragment)
{
    gl_shader = glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    const GLchar* text = source ? source.get() : "";
    glShaderSource(gl_shader, 1, &text, nullptr);
    glCompileShader(gl_shader);
    GLint compiled = 0;
    glGetShaderiv(gl_shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return;
    print_info_log("[OVK] [shader::build()]", gl_shader, glGetShaderiv, glGetShaderInfoLog);
}

shader* read_shader(FILE* stream, long size)
{
    std::vector<unsigned char> bytes;
    if (size < 0 || !read_stream_bytes(stream, size, bytes))
        return nullptr;
    auto s = std::make_unique<shader>();
    s->source.reset(new char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), s->source.get());
    s->source[bytes.size()] = 0;
    return s.release();
}

void sp::add(shader* s)
{
    shaders.push_back(s);
}

void sp::build()
{
    program = glCreateProgram();
    for (shader* s : shaders)
        glAttachShader(program, s->gl_shader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return;
    print_info_log("[OVK] [sp::build()]", program, glGetProgramiv, glGetProgramInfoLog);
}

void sp::destroy()
{
    for (shader* s : shaders)
        glDetachShader(program, s->gl_shader);
    glDeleteProgram(program);
    shaders.clear();
    shaders.shrink_to_fit();
}

}
