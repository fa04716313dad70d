// framework/shader.cpp — compiling shaders and linking programs, with GL's logs printed on failure.
#include "framework/shader.h"

#include "framework/gl.h"
#include "framework/resource_registry.h"

#include <algorithm>

namespace ovk {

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
    GLint length = 0;
    glGetShaderiv(gl_shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        std::unique_ptr<char[]> log(new char[size_t(length) + 10]());
        glGetShaderInfoLog(gl_shader, length, nullptr, log.get());
        std::printf("[OVK] [shader::build()]\n%s\n", log.get());
    }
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
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length >= 1)
    {
        std::unique_ptr<char[]> log(new char[size_t(length) + 10]());
        glGetProgramInfoLog(program, length, nullptr, log.get());
        std::printf("[OVK] [sp::build()]\n%s\n", log.get());
    }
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
