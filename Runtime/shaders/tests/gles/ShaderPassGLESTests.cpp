// Passes of run-time shaders drawn on Mesa through the OpenGL ES device: the subshader the LOD
// limit leaves, the keyword variant that fits (and the next best when one does not compile),
// render state driven by material floats, and property lookups from the material, the global
// sheet, the device's built-in values and the defaults. Each outcome is a colour read back raw
// and compared within 1. The tests share one EGL context per process.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/GLESDrawHarness.h"

namespace
{
const testing::Environment* const gShaderGLESEnvironment =
    testing::AddGlobalTestEnvironment(new vemro_test::GLESDrawEnvironment);

int32_t Id(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

// A fragment program that writes one constant colour (and reads _Tint when asked).
std::string ColourProgram(const char* colour)
{
    return std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
                       "void main() { gl_Position = in_POSITION0; }\n#endif\n"
                       "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform vec4 _Tint;\n"
                       "out vec4 fragColor;\nvoid main() { fragColor = ") +
           colour + "; }\n#endif\n";
}

const float* const kFullScreen = vemro_test::FullScreenTriangle::kPositions;
const float kLeftHalf[] = {-1.f, -1.f, 0.f, 0.f, -1.f, 0.f, -1.f, 1.f, 0.f};

struct PassScene
{
    GfxDeviceGLES* device = nullptr;
    vemro_test::FullScreenTriangle triangle;
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPassContext context;

    PassScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(4));
        triangle.Create(*device);
        device->BeginFrame();
        context.properties = global;
    }
    ~PassScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("pass scene", "", 0))
            << "the scene's GL calls were all valid";
        material->Release();
        global->Release();
        device->EndFrame();
        triangle.Release(*device);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    Program* MakeProgram(std::initializer_list<std::pair<std::string, ShaderKeywordSet>> variants)
    {
        Program* program = Program::Create(kMemShader, uint32_t(variants.size()), kShaderVertex);
        for (const auto& variant : variants)
            program->AddSubProgram(VEMRO_NEW(SubProgram, kMemShader)("Test/GLES", 4, variant.first.c_str(),
                                                                     variant.first.size(), nullptr,
                                                                     variant.second),
                                   device);
        return program;
    }
    Pass* MakePass(std::initializer_list<std::pair<std::string, ShaderKeywordSet>> variants)
    {
        Pass* pass = Pass::Create(kPassKindNormal);
        pass->GetState().GetDescription().cullMode = ShaderStateValue::Constant(0.f);
        Program* program = MakeProgram(variants);
        pass->AttachProgram(kShaderVertex, program);
        program->Release();
        return pass;
    }

    void Clear(const ColorRGBAf& colour)
    {
        device->SetBlendState(device->CreateBlendState(GfxBlendState()));
        GfxDepthState depth;
        device->SetDepthState(device->CreateDepthState(depth));
        device->Clear(kGfxClearAll, colour, 1.f, 0);
    }
    void Draw(Pass& pass, const float* positions = kFullScreen, const IntShader* shader = nullptr)
    {
        device->UpdateBuffer(triangle.vertices, positions,
                             sizeof(vemro_test::FullScreenTriangle::kPositions));
        pass.GetState().CollectStateProperties(nullptr, stateIDs);
        const int32_t key = pass.GetState().ComputeStateKey(material, global);
        pass.GetState().PrepareStates(*device, key, material, global);
        pass.ApplyPass(*device, material, key, context, shader, nullptr);
        triangle.Draw(*device);
    }
    std::array<int, 4> Read(int x, int y)
    {
        const std::array<uint8_t, 4> pixel = vemro_test::ReadMainFramebufferPixel(*device, x, y);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    std::array<int, 4> Centre() { return Read(Width() / 2, Height() / 2); }
    int Width() const { return device->GetBackBufferColorSurface()->width; }
    int Height() const { return device->GetBackBufferColorSurface()->height; }

    dynamic_array<int32_t> stateIDs{kMemTempAlloc};
};

void ExpectColour(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                  const std::string& what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << what << " channel " << c;
}

ShaderKeywordSet KeywordsOf(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

TEST(ShaderPassesOnGLES, TheLodLimitPicksTheSubShaderThatDraws)
{
    PassScene scene;
    IntShader shader;
    SubShader* detailed = VEMRO_NEW(SubShader, kMemShader)();
    detailed->SetLOD(300);
    detailed->AddPass(scene.MakePass({{ColourProgram("vec4(1.0, 0.0, 0.0, 1.0)"), KeywordsOf({})}}));
    SubShader* cheap = VEMRO_NEW(SubShader, kMemShader)();
    cheap->SetLOD(100);
    cheap->AddPass(scene.MakePass({{ColourProgram("vec4(0.0, 1.0, 0.0, 1.0)"), KeywordsOf({})}}));
    shader.AddSubShader(detailed);
    shader.AddSubShader(cheap);
    SetGlobalMaximumShaderLOD(200);
    shader.PostLoad();
    SetGlobalMaximumShaderLOD(INT32_MAX);
    scene.Clear(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    SubShader& active = shader.GetSubShader(shader.GetActiveSubShaderIndex());
    scene.Draw(*active.GetPass(0));
    ExpectColour(scene.Centre(), {0, 255, 0, 255}, "LOD 100 under a limit of 200");
}

TEST(ShaderPassesOnGLES, TheBestCompilingVariantDraws)
{
    const int kA = 1, kC = 3;
    PassScene scene;
    Pass* pass = scene.MakePass({
        {ColourProgram("vec4(1.0, 0.0, 0.0, 1.0)"), KeywordsOf({})},
        {ColourProgram("vec4(0.0, 1.0, 0.0, 1.0)"), KeywordsOf({kA})},
        {ColourProgram("vec4(0.0, 0.0, 1.0, 1.0) +"), KeywordsOf({kA, kC})}, // does not compile
    });
    IntShader shader;
    shader.SetInstanceID(7);
    struct Case
    {
        ShaderKeywordSet keywords;
        std::array<int, 4> colour;
        const char* what;
    };
    const Case cases[] = {
        {KeywordsOf({}), {255, 0, 0, 255}, "{} fits the empty request"},
        {KeywordsOf({kA, 2}), {0, 255, 0, 255}, "{A} scores 1 for {A, B}"},
        {KeywordsOf({kA, kC}), {0, 255, 0, 255}, "{A, C} does not compile: {A} draws"},
        {KeywordsOf({kA, kC}), {0, 255, 0, 255}, "and keeps drawing"},
    };
    for (const Case& c : cases)
    {
        scene.context.keywords = c.keywords;
        scene.Clear(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
        scene.Draw(*pass, kFullScreen, &shader);
        ExpectColour(scene.Centre(), c.colour, c.what);
    }
    EXPECT_EQ(pass->GetProgram(kShaderVertex)->GetSubProgramCount(), 2);
    pass->Release();
}

TEST(ShaderPassesOnGLES, MaterialFloatsDriveBlendDepthCullAndStencil)
{
    PassScene scene;
    Pass* pass = scene.MakePass({{ColourProgram("_Tint"), KeywordsOf({})}});
    PassRenderDescription& d = pass->GetState().GetDescription();
    d.targets[0].srcColor = ShaderStateValue::Property(Id("_SrcBlend"));
    d.targets[0].dstColor = ShaderStateValue::Property(Id("_DstBlend"));
    d.depthWrite = ShaderStateValue::Property(Id("_ZWrite"));
    d.depthTest = ShaderStateValue::Property(Id("_ZTest"));
    d.cullMode = ShaderStateValue::Property(Id("_Cull"));
    d.stencil.comparison = ShaderStateValue::Property(Id("_StencilComp"));
    d.stencil.pass = ShaderStateValue::Property(Id("_StencilOp"));
    d.stencilRef = ShaderStateValue::Property(Id("_StencilRef"));

    struct Case
    {
        const char* what;
        float src, dst, zwrite, ztest, cull, stencilComp, stencilOp, stencilRef;
        const float* positions;
        bool drawTwice;
        std::array<int, 4> colour;
    };
    // Destination (0.5, 0.25, 1, 1); source _Tint (0.5, 0.5, 0.5, 0.5).
    const Case cases[] = {
        {"opaque", 1, 0, 1, 4, 0, 8, 0, 0, kFullScreen, false, {128, 128, 128, 128}},
        {"additive", 1, 1, 1, 4, 0, 8, 0, 0, kFullScreen, false, {255, 191, 255, 128}},
        {"a destination factor of 25 clamps to 10, one minus source alpha",
         1,
         25,
         1,
         4,
         0,
         8,
         0,
         0,
         kFullScreen,
         false,
         {192, 160, 255, 128}},
        {"depth written: second additive draw fails Less",
         1,
         1,
         1,
         2,
         0,
         8,
         0,
         0,
         kFullScreen,
         true,
         {255, 191, 255, 128}},
        {"depth not written: second draw adds",
         1,
         1,
         0,
         2,
         0,
         8,
         0,
         0,
         kFullScreen,
         true,
         {255, 255, 255, 128}},
        // The device draws with the engine's winding, in which this triangle faces away.
        {"back faces culled", 1, 0, 1, 4, 2, 8, 0, 0, kFullScreen, false, {128, 64, 255, 255}},
        {"front faces culled", 1, 0, 1, 4, 1, 8, 0, 0, kFullScreen, false, {128, 128, 128, 128}},
        {"stencil equal 0 passes", 1, 0, 1, 4, 0, 3, 0, 0, kFullScreen, false, {128, 128, 128, 128}},
        {"stencil equal 1 fails", 1, 0, 1, 4, 0, 3, 0, 1, kFullScreen, false, {128, 64, 255, 255}},
    };
    scene.material->SetVector(Id("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    for (const Case& c : cases)
    {
        scene.material->SetFloat(Id("_SrcBlend"), c.src);
        scene.material->SetFloat(Id("_DstBlend"), c.dst);
        scene.material->SetFloat(Id("_ZWrite"), c.zwrite);
        scene.material->SetFloat(Id("_ZTest"), c.ztest);
        scene.material->SetFloat(Id("_Cull"), c.cull);
        scene.material->SetFloat(Id("_StencilComp"), c.stencilComp);
        scene.material->SetFloat(Id("_StencilOp"), c.stencilOp);
        scene.material->SetFloat(Id("_StencilRef"), c.stencilRef);
        scene.Clear(ColorRGBAf(0.5f, 0.25f, 1.f, 1.f));
        scene.Draw(*pass, c.positions);
        if (c.drawTwice)
            scene.Draw(*pass, c.positions);
        ExpectColour(scene.Centre(), c.colour, c.what);
    }
    // Stencil written by one draw decides where the next one draws.
    scene.material->SetFloat(Id("_SrcBlend"), 1);
    scene.material->SetFloat(Id("_DstBlend"), 0);
    scene.material->SetFloat(Id("_ZTest"), 8);
    scene.material->SetFloat(Id("_Cull"), 0);
    scene.material->SetFloat(Id("_StencilComp"), 8);
    scene.material->SetFloat(Id("_StencilOp"), 2); // replace
    scene.material->SetFloat(Id("_StencilRef"), 1);
    scene.Clear(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    scene.Draw(*pass, kLeftHalf);
    scene.material->SetVector(Id("_Tint"), Vector4f(0.f, 1.f, 0.f, 1.f));
    scene.material->SetFloat(Id("_StencilComp"), 3); // equal
    scene.material->SetFloat(Id("_StencilOp"), 0);
    scene.Draw(*pass, kFullScreen);
    ExpectColour(scene.Read(2, 2), {0, 255, 0, 255}, "stencil 1 passes");
    ExpectColour(scene.Read(scene.Width() - 3, scene.Height() - 3), {0, 0, 0, 255}, "stencil 0 fails");
    pass->Release();
}

TEST(ShaderPassesOnGLES, ValuesComeFromMaterialGlobalBuiltinOrDefault)
{
    PassScene scene;
    // Four bands: a material value, a global one, the built-in time vector, and a name no one sets.
    const std::string source =
        "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; "
        "}\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform vec4 _Local;\nuniform vec4 "
        "_Global;\n"
        "uniform vec4 _Time;\nuniform vec4 _Unset;\nuniform float _Width;\nout vec4 fragColor;\n"
        "void main() {\n  float q = gl_FragCoord.x / _Width;\n"
        "  if (q < 0.25) fragColor = _Local;\n  else if (q < 0.5) fragColor = _Global;\n"
        "  else if (q < 0.75) fragColor = vec4(_Time.xyz, 1.0);\n  else fragColor = _Unset + vec4(0.0, 0.0, "
        "0.0, 1.0);\n}\n"
        "#endif\n";
    Pass* pass = scene.MakePass({{source, KeywordsOf({})}});
    scene.material->SetVector(Id("_Local"), Vector4f(1.f, 0.f, 0.f, 1.f));
    scene.global->SetVector(Id("_Local"), Vector4f(0.f, 0.f, 1.f, 1.f)); // hidden by the material
    scene.global->SetVector(Id("_Global"), Vector4f(0.f, 1.f, 0.f, 1.f));
    scene.global->SetFloat(Id("_Width"), float(scene.Width()));
    int timeIndex = ShaderPropertyName::GetBuiltinIndex(Id("_Time"));
    scene.device->GetBuiltinParamValues().SetVector(timeIndex, Vector4f(0.25f, 0.5f, 0.75f, 1.f));
    scene.Clear(ColorRGBAf(0.f, 0.f, 0.f, 1.f));
    scene.Draw(*pass);
    const int y = scene.Height() / 2, w = scene.Width();
    ExpectColour(scene.Read(w / 8, y), {255, 0, 0, 255}, "material");
    ExpectColour(scene.Read(w * 3 / 8, y), {0, 255, 0, 255}, "global");
    ExpectColour(scene.Read(w * 5 / 8, y), {64, 128, 191, 255}, "built-in");
    ExpectColour(scene.Read(w * 7 / 8, y), {0, 0, 0, 255}, "default");
    pass->Release();
}
} // namespace
