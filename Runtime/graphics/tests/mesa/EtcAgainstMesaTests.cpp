// Random ETC2 blocks decoded by our CPU decoder and by Mesa (uploaded compressed, fetched texel by
// texel into an RGBA8 target, read back): the two must agree byte for byte.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <random>
#include <vector>

#include "Platform/ios/GLContext.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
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

GLuint CompileFetchProgram()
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
std::vector<uint8_t> DecodeWithMesa(GLenum internalFormat, int width, int height,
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

TEST(EtcAgainstMesa, RandomAndModeSelectingBlocksDecodeAsMesaDoes)
{
    MesaContext context;
    if (!context.Ready())
        GTEST_SKIP() << "no surfaceless OpenGL ES 3 context";
    struct Case
    {
        int32_t format;
        GLenum glFormat;
    };
    // ETC1 data is ETC2 RGB data, so format 34 is uploaded as ETC2 RGB.
    const Case cases[] = {{kTexFormatETC_RGB4, GL_COMPRESSED_RGB8_ETC2},
                          {kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2},
                          {kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
                          {kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC}};
    const int width = 64, height = 128; // 512 blocks a round, four rounds: 2,048 blocks a format
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            std::mt19937 random(seed * 7919u + uint32_t(c.format));
            std::vector<uint8_t> blocks(size_t(CalculateImageSize(width, height, c.format)));
            for (uint8_t& b : blocks)
                b = uint8_t(random());
            const size_t blockBytes = size_t(GetCompressedBlockBytes(c.format));
            const size_t colorOffset = c.format == kTexFormatETC2_RGBA8 ? 8 : 0;
            // The first blocks force each mode of the differential bit: red, green and blue
            // leaving 0..31 (T, H and planar), and the individual or transparent mode.
            const uint8_t selectors[][4] = {{0xF9, 0x10, 0x10, 0x02}, {0x80, 0xF9, 0x10, 0x02},
                                            {0x80, 0x80, 0xFC, 0x02}, {0x04, 0x80, 0x80, 0x00},
                                            {0x03, 0x07, 0x00, 0x02}, {0x00, 0x00, 0x04, 0x00}};
            for (size_t s = 0; s < std::size(selectors); ++s)
                for (int k = 0; k < 4; ++k)
                    blocks[s * blockBytes + colorOffset + size_t(k)] = selectors[s][k];
            std::vector<uint8_t> ours(size_t(width) * size_t(height) * 4);
            ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, width, height,
                                                      blocks.data(), width, height, ours.data()));
            const std::vector<uint8_t> mesa = DecodeWithMesa(c.glFormat, width, height, blocks);
            int mismatches = 0;
            for (size_t p = 0; p < ours.size() && mismatches < 5; p += 4)
                for (int k = 0; k < 4; ++k)
                    if (ours[p + size_t(k)] != mesa[p + size_t(k)])
                    {
                        ADD_FAILURE()
                            << "format " << c.format << " seed " << seed << " pixel " << p / 4 << " ("
                            << (p / 4) % width << ", " << (p / 4) / width << ") channel " << k << ": ours "
                            << int(ours[p + size_t(k)]) << ", Mesa " << int(mesa[p + size_t(k)]);
                        ++mismatches;
                        break;
                    }
        }
}
} // namespace
