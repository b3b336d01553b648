#pragma once
// Mesa as the reference decoder: a compressed image is uploaded as is, fetched texel by texel into
// an RGBA8 target and read back.
#include <GLES3/gl3.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ios/GLContext.h"

namespace mesadecoding
{
// The host layer's surfaceless context: it keeps the display for the process, as the player does.
class MesaContext
{
public:
    MesaContext() : m_Context(host::CreateGLESContext(3, nullptr))
    {
        m_Ready = m_Context != nullptr && host::MakeGLESContextCurrent(m_Context);
    }
    ~MesaContext()
    {
        if (m_Context != nullptr)
        {
            host::MakeGLESContextCurrent(nullptr);
            host::DestroyGLESContext(m_Context);
        }
    }
    bool Ready() const { return m_Ready; }

private:
    void* m_Context;
    bool m_Ready = false;
};

inline GLuint CompileFetchProgram()
{
    const char* vertex =
        "#version 300 es\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const char* fragment =
        "#version 300 es\nprecision highp float;\nuniform highp sampler2D image;\n"
        "out vec4 color;\nvoid main() { color = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    return program;
}

// Mesa's decoding of one compressed image, rows bottom first as uploaded.
inline std::vector<uint8_t> DecodeWithMesa(GLenum internalFormat, int width, int height,
                                           const std::vector<uint8_t>& blocks)
{
    GLuint textures[2], framebuffer, buffer;
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(blocks.size()),
                           blocks.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    glViewport(0, 0, width, height);
    const GLuint program = CompileFetchProgram();
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    const float triangle[] = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
    return pixels;
}
} // namespace mesadecoding
