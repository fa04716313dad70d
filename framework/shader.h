// framework/shader.h — GLSL shaders (a resource kind holding the source text) and shader
// programs linked from them. Needs GL 2.0 through GLEW and a current context.
#pragma once

#include "framework/framework_only.h"

#include "framework/resource.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace ovk {

class shader : public resource
{
public:
    ~shader() override;                  // frees the source, deletes the GL shader object

    // Compiles `source` as a fragment shader (or a vertex shader when false). A failed compile
    // prints "[OVK] [shader::build()]\n%s\n" with GL's log (when it has one); the object stays.
    void build(bool fragment);

    std::unique_ptr<char[]> source;      // NUL-terminated
    unsigned gl_shader = 0;              // 0 until build
};

// The loader form of the registry: reads `size` bytes of source from the stream. Null when
// size is negative or the stream ends early.
shader* read_shader(FILE* stream, long size);

// A shader program. The shaders are not owned.
struct sp
{
    void add(shader* s);
    // Creates the program, attaches the shaders in order and links. A failed link prints
    // "[OVK] [sp::build()]\n%s\n" with GL's log (when it has one).
    void build();
    // Detaches every shader, deletes the program and empties the list.
    void destroy();

    unsigned program = 0;
    std::vector<shader*> shaders;
};

}
