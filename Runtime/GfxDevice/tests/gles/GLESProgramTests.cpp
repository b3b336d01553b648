// GLSL programs on the device: values of every kind reach the shader (plain uniforms, matrix
// arrays, uniform blocks), source patching for ES 2, render states as a table of expected blends,
// and instanced and base-vertex ranges. Colours are read back raw and compared within 1.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
struct ProgramScene
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    dynamic_array<uint8_t> values{kMemTempAlloc};

    ProgramScene(int level, int programType, const char* source, const std::vector<float>& positions,
                 const std::vector<uint16_t>& indexData)
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(level));
        program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(programType, source, output);
        vertices = device->CreateBuffer(
            GfxBufferDesc{uint32_t(positions.size() * 4), kGfxBufferTargetVertex, 1}, positions.data());
        if (!indexData.empty())
            indices = device->CreateBuffer(
                GfxBufferDesc{uint32_t(indexData.size() * 2), kGfxBufferTargetIndex, 1}, indexData.data());
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
        device->BeginFrame();
        GfxRasterState noCull;
        noCull.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(noCull));
    }
    ~ProgramScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("scene", "", 0)) << "the scene's GL calls were all valid";
        device->EndFrame();
        device->DeleteBuffer(vertices);
        device->DeleteBuffer(indices);
        device->DestroyGpuProgram(program);
        DeleteWithLabel(output.parameters, kMemShader);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    void Bind(const ShaderPropertySheet& sheet)
    {
        values.clear();
        output.parameters->PrepareValuesFromSheet(sheet, values);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data()};
        device->SetShadersThreadable(programs, parameters, buffers);
    }

    void Draw(const DrawBuffersRange* ranges, int count)
    {
        VertexStreamSource stream{vertices, 12};
        device->DrawBuffers(indices, &stream, 1, ranges, count, declaration, 1u);
    }

    std::array<int, 4> Read(int x, int y)
    {
        std::array<uint8_t, 4> pixel{};
        device->GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device->GetMainFramebuffer());
        device->GetApi().gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    int Width() const { return device->GetBackBufferColorSurface()->width; }
    int Height() const { return device->GetBackBufferColorSurface()->height; }
};

void ExpectColor(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                 const std::string& what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << what << " channel " << c;
}

// A property sheet for one test, released at its end.
struct SheetRef
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    ~SheetRef() { sheet->Release(); }
};

// The tint program bound with one colour, drawing opaque over a target cleared to black.
void PaintOverBlack(ProgramScene& scene, SheetRef& sheetRef, const Vector4f& tint)
{
    sheetRef.sheet->SetVector(ShaderPropertyName::GetID("_Tint"), tint);
    scene.Bind(*sheetRef.sheet);
    scene.device->SetBlendState(scene.device->CreateBlendState(GfxBlendState()));
    scene.device->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
}

const std::vector<float> kFullScreen = {-1.f, -1.f, 0.f, 3.f, -1.f, 0.f, -1.f, 3.f, 0.f};

TEST(GLESProgramValues, FloatVectorMatrixArrayAndBlockValuesRenderAsColours)
{
    const char* source = "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
                         "void main() { gl_Position = in_POSITION0; }\n#endif\n"
                         "#ifdef FRAGMENT\n#version 300 es\nuniform float _Scale;\nuniform float _Width;\n"
                         "uniform vec4 _Tint;\nuniform mat4 _Mats[2];\n"
                         "layout(std140) uniform Props { vec4 _BlockColor; };\nout vec4 fragColor;\n"
                         "void main() {\n  float q = gl_FragCoord.x / _Width;\n"
                         "  if (q < 0.25) fragColor = vec4(_Scale, 0.0, 0.0, 1.0);\n"
                         "  else if (q < 0.5) fragColor = _Tint;\n"
                         "  else if (q < 0.75) fragColor = _Mats[1][2];\n"
                         "  else fragColor = _BlockColor;\n}\n#endif\n";
    ProgramScene scene(4, 4, source, kFullScreen, {});
    ASSERT_TRUE(scene.program->IsSupported());
    ASSERT_EQ(scene.output.parameters->GetConstantBuffers().size(), 1u);
    SheetRef sheetRef;
    ShaderPropertySheet& sheet = *sheetRef.sheet;
    sheet.SetFloat(ShaderPropertyName::GetID("_Scale"), 0.5f);
    sheet.SetFloat(ShaderPropertyName::GetID("_Width"), float(scene.Width()));
    sheet.SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(0.f, 1.f, 0.25f, 1.f));
    Matrix4x4f matrices[2];
    matrices[0].SetIdentity();
    matrices[1].SetIdentity();
    matrices[1].Get(0, 2) = 0.75f, matrices[1].Get(1, 2) = 0.5f, matrices[1].Get(2, 2) = 0.25f;
    matrices[1].Get(3, 2) = 1.f;
    sheet.SetMatrixArray(ShaderPropertyName::GetID("_Mats"), matrices, 2);
    sheet.SetVector(ShaderPropertyName::GetID("_BlockColor"), Vector4f(0.2f, 0.4f, 0.6f, 1.f));
    scene.Bind(sheet);
    DrawBuffersRange range;
    range.vertexCount = 3;
    scene.Draw(&range, 1);
    const int y = scene.Height() / 2;
    const int w = scene.Width();
    ExpectColor(scene.Read(w / 8, y), {128, 0, 0, 255}, "float");
    ExpectColor(scene.Read(w * 3 / 8, y), {0, 255, 64, 255}, "vector");
    ExpectColor(scene.Read(w * 5 / 8, y), {191, 128, 64, 255}, "matrix array");
    ExpectColor(scene.Read(w * 7 / 8, y), {51, 102, 153, 255}, "uniform block");
}

TEST(GLESProgramValues, ES2FragmentsGetAPrecisionLine)
{
    const char* source =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform vec4 _Tint;\nvoid main() { gl_FragColor = _Tint; }\n#endif\n";
    ProgramScene scene(1, 5, source, kFullScreen, {});
    ASSERT_TRUE(scene.program->IsSupported()) << "ES 2 fragments need a default float precision";
    SheetRef sheetRef;
    ShaderPropertySheet& sheet = *sheetRef.sheet;
    sheet.SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(1.f, 0.5f, 0.f, 1.f));
    scene.Bind(sheet);
    DrawBuffersRange range;
    range.vertexCount = 3;
    scene.Draw(&range, 1);
    ExpectColor(scene.Read(scene.Width() / 2, scene.Height() / 2), {255, 128, 0, 255}, "ES 2 tint");

    core::string header, body;
    GlslGpuProgramGLES::SplitVersionAndExtensionHeader(
        "#version 300 es\n#extension GL_EXT_a : enable\nfloat x;", header, body);
    EXPECT_STREQ(header.c_str(), "#version 300 es\n#extension GL_EXT_a : enable\n");
    EXPECT_STREQ(body.c_str(), "float x;");
    EXPECT_STREQ(GlslGpuProgramGLES::InsertAdrenoDefine("#version 300 es\nfloat x;").c_str(),
                 "#version 300 es\n#define VEMRO_ADRENO_ES3 1\nfloat x;");
}

TEST(GLESProgramValues, AFailedCompileLeavesTheProgramUnsupported)
{
    const char* source =
        "#ifdef VERTEX\n#version 300 es\nvoid main() { gl_Position = undefinedThing; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    ProgramScene scene(4, 4, source, kFullScreen, {});
    EXPECT_FALSE(scene.program->IsSupported());
    EXPECT_EQ(scene.program->GetGLProgram(), 0u);
}

const char* const kTintProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nuniform vec4 _Tint;\nout vec4 fragColor;\n"
    "void main() { fragColor = _Tint; }\n#endif\n";

TEST(GLESRenderStates, BlendDepthAndStencilMatchTheirTable)
{
    // A full-screen triangle at depth 0 (window depth 0.5) drawn over a cleared target.
    ProgramScene scene(4, 4, kTintProgram, kFullScreen, {});
    struct Case
    {
        const char* name;
        GfxBlendState blend;
        GfxDepthState depth;
        float clearDepth;
        std::array<int, 4> expected;
    };
    auto blendOf = [](uint8_t src, uint8_t dst, uint8_t op)
    {
        GfxBlendState state;
        state.srcBlend = src, state.dstBlend = dst, state.srcBlendAlpha = 1, state.dstBlendAlpha = 0;
        state.blendOp = op;
        return state;
    };
    auto depthOf = [](int8_t function, uint8_t write)
    {
        GfxDepthState state;
        state.depthFunc = function, state.depthWrite = write;
        return state;
    };
    // Destination (0.5, 0.25, 1, 1); source (0.5, 0.5, 0.5, 0.5).
    const Case cases[] = {
        {"opaque", blendOf(1, 0, 0), depthOf(8, 0), 1.f, {128, 128, 128, 128}},
        {"additive", blendOf(1, 1, 0), depthOf(8, 0), 1.f, {255, 191, 255, 128}},
        {"alpha", blendOf(5, 10, 0), depthOf(8, 0), 1.f, {128, 96, 191, 128}},
        {"multiply", blendOf(2, 0, 0), depthOf(8, 0), 1.f, {64, 32, 128, 128}},
        {"reverse subtract", blendOf(1, 1, 2), depthOf(8, 0), 1.f, {0, 0, 128, 128}},
        {"max", blendOf(1, 1, 4), depthOf(8, 0), 1.f, {128, 128, 255, 128}},
        {"depth less passes", blendOf(1, 0, 0), depthOf(2, 1), 1.f, {128, 128, 128, 128}},
        {"depth less fails", blendOf(1, 0, 0), depthOf(2, 1), 0.25f, {128, 64, 255, 255}},
        {"depth greater passes", blendOf(1, 0, 0), depthOf(5, 1), 0.25f, {128, 128, 128, 128}},
    };
    SheetRef sheetRef;
    ShaderPropertySheet& sheet = *sheetRef.sheet;
    sheet.SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    scene.Bind(sheet);
    DrawBuffersRange range;
    range.vertexCount = 3;
    for (const Case& c : cases)
    {
        scene.device->SetBlendState(scene.device->CreateBlendState(GfxBlendState()));
        scene.device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.5f, 0.25f, 1.f, 1.f), c.clearDepth,
                            0);
        scene.device->SetBlendState(scene.device->CreateBlendState(c.blend));
        scene.device->SetDepthState(scene.device->CreateDepthState(c.depth));
        scene.Draw(&range, 1);
        ExpectColor(scene.Read(scene.Width() / 2, scene.Height() / 2), c.expected, c.name);
    }

    // Stencil: the first pass writes 1 where it draws, the second draws only where the value is 1.
    scene.device->SetBlendState(scene.device->CreateBlendState(GfxBlendState()));
    scene.device->SetDepthState(scene.device->CreateDepthState(depthOf(8, 0)));
    scene.device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
    GfxStencilState write;
    write.stencilEnable = 1;
    write.stencilPassOpFront = write.stencilPassOpBack = 2; // replace
    scene.device->SetStencilState(scene.device->CreateStencilState(write), 1);
    const float half[] = {-1.f, -1.f, 0.f, 0.f, -1.f, 0.f, -1.f, 1.f, 0.f};
    scene.device->UpdateBuffer(scene.vertices, half, sizeof(half));
    scene.Draw(&range, 1);
    scene.device->UpdateBuffer(scene.vertices, kFullScreen.data(), kFullScreen.size() * 4);
    GfxStencilState equal;
    equal.stencilEnable = 1;
    equal.stencilFuncFront = equal.stencilFuncBack = 3; // equal
    scene.device->SetStencilState(scene.device->CreateStencilState(equal), 1);
    SheetRef greenRef;
    ShaderPropertySheet& green = *greenRef.sheet;
    green.SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(0.f, 1.f, 0.f, 1.f));
    scene.Bind(green);
    scene.Draw(&range, 1);
    ExpectColor(scene.Read(2, 2), {0, 255, 0, 255}, "stencil 1 passes");
    ExpectColor(scene.Read(scene.Width() - 3, scene.Height() - 3), {0, 0, 0, 255}, "stencil 0 fails");
    scene.device->SetStencilState(scene.device->CreateStencilState(GfxStencilState()), 0);
}

TEST(GLESDraws, InstancedAndBaseVertexRangesDrawWhereTheirVerticesSay)
{
    // Quad 0 on the left half, quad 1 on the right; instancing moves nothing, so instances overlap.
    const std::vector<float> positions = {-1.f, -1.f, 0.f, 0.f, -1.f, 0.f, 0.f, 1.f, 0.f, -1.f, 1.f, 0.f,
                                          0.f,  -1.f, 0.f, 1.f, -1.f, 0.f, 1.f, 1.f, 0.f, 0.f,  1.f, 0.f};
    ProgramScene scene(4, 4, kTintProgram, positions, {0, 1, 2, 0, 2, 3});
    SheetRef sheetRef;
    PaintOverBlack(scene, sheetRef, Vector4f(0.f, 0.f, 1.f, 1.f));
    DrawBuffersRange ranges[2];
    ranges[0].indexCount = 6;
    ranges[0].vertexCount = 4;
    ranges[0].instanceCount = 3;
    ranges[1].indexCount = 6;
    ranges[1].baseVertex = 4;
    ranges[1].vertexCount = 4;
    scene.Draw(ranges, 2);
    ExpectColor(scene.Read(scene.Width() / 4, scene.Height() / 2), {0, 0, 255, 255}, "instanced left quad");
    ExpectColor(scene.Read(scene.Width() * 3 / 4, scene.Height() / 2), {0, 0, 255, 255},
                "base-vertex right quad");
    const GfxDeviceStats& stats = scene.device->GetFrameStats();
    EXPECT_EQ(stats.counters.drawCalls, 2);
    EXPECT_EQ(stats.counters.primitives, 2 * 3 + 2) << "two triangles in three instances, then two";
}
TEST(GLESDraws, ImmediateQuadsDrawThroughTheDynamicBuffer)
{
    ProgramScene scene(4, 4, kTintProgram, kFullScreen, {});
    SheetRef sheetRef;
    PaintOverBlack(scene, sheetRef, Vector4f(1.f, 0.f, 1.f, 1.f));
    for (int frame = 0; frame < 2; ++frame)
    {
        scene.device->ImmediateBegin(kPrimitiveQuads, 1u << kShaderChannelVertex);
        scene.device->ImmediateVertex(0.f, -1.f, 0.f);
        scene.device->ImmediateVertex(1.f, -1.f, 0.f);
        scene.device->ImmediateVertex(1.f, 1.f, 0.f);
        scene.device->ImmediateVertex(0.f, 1.f, 0.f);
        scene.device->ImmediateEnd();
        ExpectColor(scene.Read(scene.Width() * 3 / 4, scene.Height() / 2), {255, 0, 255, 255}, "quad");
        ExpectColor(scene.Read(scene.Width() / 4, scene.Height() / 2), {0, 0, 0, 255}, "outside the quad");
        scene.device->SetDynamicVBOFrame(uint32_t(frame + 1)); // the chunks of the frame go back
    }
}
TEST(GLESDraws, PackedDynamicChunksDrawTheirQuadsFromTheirOwnPlaceInTheBuffers)
{
    ProgramScene scene(4, 4, kTintProgram, kFullScreen, {});
    SheetRef sheetRef;
    PaintOverBlack(scene, sheetRef, Vector4f(0.f, 1.f, 0.f, 1.f));
    DynamicVBO& vbo = scene.device->GetDynamicVBO();
    // Corners go round each quad; a wrong split of a quad leaves half of it black.
    const float left[] = {-1.f, -1.f, 0.f, 0.f, -1.f, 0.f, 0.f, 1.f, 0.f, -1.f, 1.f, 0.f};
    const float right[] = {0.f, -1.f, 0.f, 1.f,  -1.f, 0.f, 1.f,  0.f, 0.f, 0.f, 0.f, 0.f,
                           0.f, 0.f,  0.f, 0.5f, 0.f,  0.f, 0.5f, 1.f, 0.f, 0.f, 1.f, 0.f};
    DynamicChunkRef first, second;
    ASSERT_TRUE(vbo.AcquireChunk(12, 4, 0, kPrimitiveQuads, &first));
    std::memcpy(first.vertexPtr, left, sizeof(left));
    vbo.CommitChunk(first, 4, 0);
    ASSERT_TRUE(vbo.AcquireChunk(12, 8, 0, kPrimitiveQuads, &second));
    std::memcpy(second.vertexPtr, right, sizeof(right));
    vbo.CommitChunk(second, 8, 0);
    vbo.RenderChunk(first, 1u, 1u, scene.declaration, nullptr, 0);
    vbo.RenderChunk(second, 1u, 1u, scene.declaration, nullptr, 0);
    const int w = scene.Width(), h = scene.Height();
    ExpectColor(scene.Read(w / 8, h / 8), {0, 255, 0, 255}, "first chunk, lower corner");
    ExpectColor(scene.Read(w * 3 / 8, h * 7 / 8), {0, 255, 0, 255}, "first chunk, upper corner");
    ExpectColor(scene.Read(w * 7 / 8, h / 8), {0, 255, 0, 255}, "second chunk's first quad");
    ExpectColor(scene.Read(w * 5 / 8 - 2, h * 7 / 8), {0, 255, 0, 255}, "second chunk's second quad");
    ExpectColor(scene.Read(w * 7 / 8, h * 7 / 8), {0, 0, 0, 255}, "beside the second quad");
    EXPECT_EQ(scene.device->GetFrameStats().counters.primitives, 6) << "three quads, two triangles each";
    scene.device->SetDynamicVBOFrame(DynamicVBO::AdvanceMainFrame());
}
TEST(GLESDraws, AChunkWithoutAChannelThePassReadsKeepsTheLaterChannelsInTheirPlaces)
{
    // The pass reads a colour the chunk does not carry; its texture coordinates must still reach
    // in_TEXCOORD0 rather than slide into the colour's attribute.
    const char* source =
        "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nin vec4 in_COLOR0;\n"
        "in vec2 in_TEXCOORD0;\nout vec4 vColor;\nout vec2 vUV;\n"
        "void main() { gl_Position = in_POSITION0; vColor = in_COLOR0; vUV = in_TEXCOORD0; }\n"
        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nin vec4 vColor;\n"
        "in vec2 vUV;\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(vUV.x, vUV.y, 0.0, vColor.a); }\n#endif\n";
    ProgramScene scene(4, 4, source, kFullScreen, {});
    SheetRef sheetRef;
    scene.Bind(*sheetRef.sheet);
    scene.device->SetBlendState(scene.device->CreateBlendState(GfxBlendState()));
    scene.device->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    VertexDeclaration* declaration = scene.device->GetVertexDeclaration(layout);
    const float vertices[] = {-1.f, -1.f, 0.f,  1.f, 0.5f, 3.f, -1.f, 0.f,
                              1.f,  0.5f, -1.f, 3.f, 0.f,  1.f, 0.5f};
    DynamicVBO& vbo = scene.device->GetDynamicVBO();
    DynamicChunkRef chunk;
    ASSERT_TRUE(vbo.AcquireChunk(20, 3, 0, kPrimitiveTriangles, &chunk));
    std::memcpy(chunk.vertexPtr, vertices, sizeof(vertices));
    vbo.CommitChunk(chunk, 3, 0);
    const uint32_t read =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t carried = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    vbo.RenderChunk(chunk, read, carried, declaration, nullptr, 0);
    ExpectColor(scene.Read(scene.Width() / 2, scene.Height() / 2), {255, 128, 0, 255},
                "texture coordinates (1, 0.5)");
    scene.device->SetDynamicVBOFrame(DynamicVBO::AdvanceMainFrame());
}
TEST(GLESUniformNames, CompilerWrittenNamesAreReadAsTheirParameters)
{
    struct Case
    {
        const char* reported;
        int size;
        bool accepted;
        const char* name;
        int arraySize;
        bool vectorArray;
    };
    const Case cases[] = {
        {"hlslcc_mtx4x4vemro_ObjectToWorld[0]", 4, true, "vemro_ObjectToWorld", 0, true},
        {"hlslcc_mtx4x4_Bones[0]", 8, true, "_Bones", 2, true},
        {"hlslcc_mtx", 1, true, "hlslcc_mtx", 0, false},
        {"hlslcc_mtx4x", 1, true, "hlslcc_mtx4x", 0, false},
        {"_Colors[0]", 4, true, "_Colors", 4, false},
        {"_Colors", 4, false, "", 0, false},
        {"hlslcc_zcmp_ShadowMap", 1, true, "_ShadowMap", 0, false},
    };
    for (const Case& c : cases)
    {
        GlslGpuProgramGLES::UniformName parsed;
        EXPECT_EQ(GlslGpuProgramGLES::ParseUniformName(c.reported, c.size, GL_FLOAT_VEC4, parsed), c.accepted)
            << c.reported;
        if (!c.accepted)
            continue;
        EXPECT_STREQ(parsed.name.c_str(), c.name) << c.reported;
        EXPECT_EQ(parsed.arraySize, c.arraySize) << c.reported;
        EXPECT_EQ(parsed.vectorArray, c.vectorArray) << c.reported;
    }
}
TEST(GLESDraws, PointsTakeTheSizeTheProgramWritesWithoutAGLError)
{
    const char* source =
        "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; gl_PointSize = 9.0; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    ProgramScene scene(4, 4, source, {0.f, 0.f, 0.f}, {});
    SheetRef sheetRef;
    scene.Bind(*sheetRef.sheet);
    scene.device->SetBlendState(scene.device->CreateBlendState(GfxBlendState()));
    scene.device->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
    DrawBuffersRange range;
    range.topology = kPrimitivePoints;
    range.vertexCount = 1;
    scene.Draw(&range, 1);
    EXPECT_TRUE(scene.device->GetApi().CheckError("points", "", 0));
    ExpectColor(scene.Read(scene.Width() / 2 + 3, scene.Height() / 2 + 3), {255, 255, 255, 255},
                "inside the point");
    ExpectColor(scene.Read(scene.Width() / 2 + 8, scene.Height() / 2), {0, 0, 0, 255}, "outside the point");
}
} // namespace
