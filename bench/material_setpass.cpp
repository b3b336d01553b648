// A thousand draws of one small triangle with one unchanged material (Material::SetPass, then
// DrawBuffers) beside the OpenGL ES device's own draw loop (the same program bound once, then
// DrawBuffers), the world matrix changing before each draw in both. Both finish the GPU work every
// iteration; read the two as a ratio: what setting a material's pass costs per draw.
// The fragment values stay fixed: llvmpipe recompiles its fragment state when they change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "bench/DeviceDrawLoop.h"

namespace
{
const char* const kBenchProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "uniform mat4 vemro_ObjectToWorld;\n"
    "void main() { gl_Position = vemro_ObjectToWorld * in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\n"
    "uniform vec4 _Color;\nout vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n#endif\n";

void RegisterBenchClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
}

// One subshader of one pass whose GLSL takes the world matrix and the material's colour.
Shader* MakeBenchShader()
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    SerializedShader& form = shader->GetOrCreateParsedForm();
    form.m_Name = "Bench/SetPass";
    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_Type = 0;
    for (int i = 0; i < 4; ++i)
        color.m_DefValue[i] = i == 1 ? 0.5f : 1.f;
    form.m_PropInfo.m_Props.push_back(color);

    SerializedSubProgram variant;
    variant.m_GpuProgramType = 4;
    variant.m_Code.assign(kBenchProgram, kBenchProgram + std::strlen(kBenchProgram) + 1);
    variant.m_Channels.m_SourceMap = 1;
    VectorParameter colorParameter;
    colorParameter.m_Name = "_Color";
    colorParameter.m_Dim = 4;
    variant.m_VectorParams.push_back(colorParameter);
    MatrixParameter world;
    world.m_Name = "vemro_ObjectToWorld";
    world.m_RowCount = 4;
    variant.m_MatrixParams.push_back(world);

    SerializedPass pass;
    pass.m_State.zTest = SerializedShaderFloatValue(8.f);
    pass.m_State.zWrite = SerializedShaderFloatValue(0.f);
    pass.m_State.culling = SerializedShaderFloatValue(0.f);
    for (SerializedStencilOp* face :
         {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        face->comp = SerializedShaderFloatValue(8.f);
    pass.m_ProgramMask = (1u << kShaderVertex) | (1u << kShaderFragment);
    pass.programs[kShaderVertex].m_SubPrograms.push_back(variant);
    pass.programs[kShaderFragment].m_SubPrograms.push_back(variant);
    SerializedSubShader sub;
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
    shader->AfterLoadOnLoaderThread();
    shader->EnsureBuilt();
    return shader;
}

struct SetPassBenchScene : DeviceDrawScene
{
    Material* material = nullptr; // its program is the same source as the device-only loop's
};

SetPassBenchScene& BenchScene()
{
    static SetPassBenchScene* scene = []
    {
        ExecuteRuntimeInitializers();
        CreateNativeTextureRegistry();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterBenchClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();

        SetPassBenchScene* s = new SetPassBenchScene();
        const float positions[] = {0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.f, 0.01f, 0.f};
        const uint16_t indices[] = {0, 1, 2};
        BuildDeviceDrawScene(*s, kBenchProgram, positions, indices);
        SetGfxDevice(s->device);
        s->material = Material::CreateMaterial(MakeBenchShader(), 0);
        return s;
    }();
    return *scene;
}

void BM_MaterialSetPassDraws(benchmark::State& state)
{
    SetPassBenchScene& s = BenchScene();
    GfxDeviceGLES& device = *s.device;
    ShaderPassContext& context = *GetDefaultPassContext();
    VertexStreamSource stream{s.vertices, 12};
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    device.BeginFrame();
    // A pass that did not bind the material's program would make the comparison meaningless.
    if (s.material->SetPass(0, context, 0) != 1)
    {
        device.EndFrame();
        state.SkipWithError("the material's pass did not bind its program");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            device.SetWorldMatrix(s.matrices[i]);
            const int32_t channels = s.material->SetPass(0, context, 0);
            device.DrawBuffers(s.indices, &stream, 1, &range, 1, s.declaration, uint32_t(channels));
        }
        device.GetApi().gl.glFinish();
    }
    device.EndFrame();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_MaterialSetPassDraws)->Unit(benchmark::kMicrosecond);

// The device-only loop of the OpenGL ES draw-call benchmark: the program is bound once.
void BM_DeviceOnlyDraws(benchmark::State& state)
{
    RunDeviceOnlyDraws(state, BenchScene());
}
BENCHMARK(BM_DeviceOnlyDraws)->Unit(benchmark::kMicrosecond);
} // namespace
