// tests/framework/shader_test.cpp — compiling and linking through GL 2.0, the log messages, and a
// linked program drawing for real.
#include "framework/draw.h"
#include "framework/shader.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// ftransform applies the fixed-function matrices, so the projection from set_viewport and the
// identity modelview set before drawing decide where the quad lands.
const char* const vertex_source = "void main() { gl_Position = ftransform(); }\n";
// With level set to 1, every fragment is (1, 0, 1, 1), which reads back as 255, 0, 255.
const char* const fragment_source =
    "uniform float level;\n"
    "void main() { gl_FragColor = vec4(level, 0.0, 1.0, 1.0); }\n";

// Copies n + 1 bytes so the terminating NUL comes along; gl_shader is left for build to fill in.
std::unique_ptr<ovk::shader> shader_from(const char* source)
{
    auto s = std::make_unique<ovk::shader>();
    const size_t n = std::strlen(source);
    s->source.reset(new char[n + 1]);
    std::memcpy(s->source.get(), source, n + 1);
    return s;
}

// When text is shorter than prefix, compare sees only the shorter text and reports a difference,
// so the result is false.
bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}

TEST(Shader, ReadShaderTakesExactlyTheGivenBytes)
{
    temp_dir dir;
    const std::string path = dir.file("a.frag");
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("abcdef", out);
    std::fclose(out);

    // Opened in binary mode, so the counts below are exact bytes of "abcdef".
    FILE* in = std::fopen(path.c_str(), "rb");
    std::unique_ptr<ovk::shader> four(ovk::read_shader(in, 4));
    ASSERT_NE(four, nullptr);
    EXPECT_STREQ(four->source.get(), "abcd");
    EXPECT_EQ(four->gl_shader, 0u);
    // The four-byte read advanced the stream; without rewinding, the next read would start at
    // "ef".
    std::rewind(in);
    std::unique_ptr<ovk::shader> none(ovk::read_shader(in, 0));
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->source.get(), "");
    // More than the stream holds is a damaged entry, not a source with garbage at its end.
    std::rewind(in);
    EXPECT_EQ(ovk::read_shader(in, 7), nullptr);
    std::fclose(in);
}

// Before anything is built, a GL context must exist, so the window comes first.
TEST(Shader, GoodShadersAndProgramPrintNothingAndDraw)
{
    test_gl_window(64, 64);
    auto vertex = shader_from(vertex_source);
    auto fragment = shader_from(fragment_source);
    ovk::sp program;
    testing::internal::CaptureStdout();
    // The argument picks the stage: the type queries below show that false made a vertex shader
    // and true a fragment shader.
    vertex->build(false);
    fragment->build(true);
    program.add(vertex.get());
    program.add(fragment.get());
    program.build();
    // Capture began before the first build, so a log line from either compile or from the link
    // fails this check.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(program.program, 0u);

    GLint type = 0, linked = 0;
    glGetShaderiv(vertex->gl_shader, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_VERTEX_SHADER);
    glGetShaderiv(fragment->gl_shader, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
    glGetProgramiv(program.program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);

    ovk::set_viewport(64, 64);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.program);
    // glUniform1f sets the uniform of the program bound by glUseProgram just above, so these two
    // calls must keep this order.
    glUniform1f(glGetUniformLocation(program.program, "level"), 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(8, 0);
    glVertex2f(8, 8);
    glVertex2f(0, 8);
    glEnd();
    glUseProgram(0);
    const std::vector<unsigned char> pixels = read_pixels(64, 64);
    // Byte 0 is the red of the first pixel read back, which lies inside the 8-by-8 quad.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[2], 255);
    // (10*64+10)*4+2 is the blue byte of pixel (10, 10), outside the quad, so it keeps the black
    // clear colour.
    EXPECT_EQ(pixels[(10 * 64 + 10) * 4 + 2], 0);

    // Destroying detaches the shaders and deletes the program; the shaders are not its own.
    const GLuint name = program.program;
    // The name was copied first because the glIsProgram check below needs the old name after
    // destroy.
    program.destroy();
    EXPECT_TRUE(program.shaders.empty());
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_TRUE(glIsShader(vertex->gl_shader));
    EXPECT_TRUE(glIsShader(fragment->gl_shader));

    // A program of no shaders (its link log, if any, is GL's business): destroy deletes only the
    // program.
    ovk::sp empty;
    testing::internal::CaptureStdout();
    empty.build();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(glIsProgram(empty.program));
    empty.destroy();
    EXPECT_FALSE(glIsProgram(empty.program));
}

TEST(Shader, FailuresPrintGlsOwnLog)
{
    test_gl_window(64, 64);
    auto broken = shader_from("void main() { this is not glsl }\n");
    testing::internal::CaptureStdout();
    broken->build(true);
    std::string output = testing::internal::GetCapturedStdout();
    GLint length = 0;
    glGetShaderiv(broken->gl_shader, GL_INFO_LOG_LENGTH, &length);
    ASSERT_GT(length, 1);
    // The reported length counts the terminator; resizing to strlen drops it so the string
    // compares equal to the printed text.
    std::string log(size_t(length), '\0');
    glGetShaderInfoLog(broken->gl_shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    // The expected output is a tag line naming shader::build, then GL's log unchanged, then one
    // newline.
    EXPECT_EQ(output, "[OVK] [shader::build()]\n" + log + "\n");
    // The failed object stays, for GL's own error behaviour to deal with.
    EXPECT_TRUE(glIsShader(broken->gl_shader));

    // Each shader compiles on its own; linking finds no main.
    auto helper = shader_from("float helper() { return 1.0; }\n");
    testing::internal::CaptureStdout();
    helper->build(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ovk::sp program;
    program.add(helper.get());
    testing::internal::CaptureStdout();
    program.build();
    output = testing::internal::GetCapturedStdout();
    // Link logs differ between drivers, so only the tag is matched; the size check below proves a
    // non-empty log followed it.
    EXPECT_TRUE(starts_with(output, "[OVK] [sp::build()]\n")) << output;
    EXPECT_GT(output.size(), std::strlen("[OVK] [sp::build()]\n\n"));
    program.destroy();
}
