// The threaded device client's main-thread cost beside its natural baselines; read as ratios:
// writing a typical draw (render states, a shader binding with its parameter buffer, DrawBuffers)
// for the render thread beside making the same calls on a device that draws nothing, and
// streaming a 64 MB texture upload through the 8 MB command ring beside one memcpy of it (into
// memory already touched, and into freshly allocated memory).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr size_t kUploadBytes = 64u * 1024 * 1024;

void InitializeBenchRuntime()
{
    static const bool initialized = []
    {
        ExecuteRuntimeInitializers();
        CreateJobQueue("Vemro Job System", "Worker Thread", -1);
        return true;
    }();
    (void)initialized;
}

// What one draw of a pass hands the device.
struct TypicalDraw
{
    explicit TypicalDraw(GfxDevice& device)
    {
        parameters.AddVectorParam("_BenchColorOfThePass", 0, 0, 0, 4, -1, nullptr);
        parameters.AddVectorParam("_BenchTilingOfThePass", 1, 0, 0, 4, -1, nullptr);
        parameters.AddMatrixParamDefault("_BenchMatrixOfThePass", 2, 0, 0, 4, 4, -1, nullptr);
        parameters.Finalize();
        sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetVector(ShaderPropertyName::GetID("_BenchColorOfThePass"), Vector4f(1.f, 0.5f, 0.25f, 1.f));
        sheet->SetVector(ShaderPropertyName::GetID("_BenchTilingOfThePass"), Vector4f(2.f, 2.f, 0.f, 0.f));
        sheet->SetMatrix(ShaderPropertyName::GetID("_BenchMatrixOfThePass"), Matrix4x4f::identity);
        blend = device.CreateBlendState(GfxBlendState());
        depth = device.CreateDepthState(GfxDepthState());
        raster = device.CreateRasterState(GfxRasterState());
        GfxBufferDesc desc;
        desc.size = 36 * 12;
        desc.target = kGfxBufferTargetVertex;
        std::vector<uint8_t> bytes(desc.size, 0);
        buffer = device.CreateBuffer(desc, bytes.data());
        VertexChannelLayout layout = {};
        layout.channels[0].dimension = 3;
        declaration = device.GetVertexDeclaration(layout);
        range.vertexCount = 36;
    }
    ~TypicalDraw() { sheet->Release(); }

    GpuProgram program;
    GpuProgramParameters parameters;
    ShaderPropertySheet* sheet;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    GfxBuffer* buffer;
    VertexDeclaration* declaration;
    DrawBuffersRange range;
};

// The client's path: everything becomes commands for the render thread.
void BM_DrawOnThreadedClient(benchmark::State& state)
{
    InitializeBenchRuntime();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded);
    SetGfxDevice(device);
    {
        TypicalDraw draw(*device);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, &draw.program, &draw.program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &draw.parameters,
                                                                    &draw.parameters};
        VertexStreamSource stream{draw.buffer, 12};
        for (auto _ : state)
        {
            device->SetBlendState(draw.blend);
            device->SetDepthState(draw.depth);
            device->SetRasterState(draw.raster);
            device->SetWorldMatrix(Matrix4x4f::identity);
            device->SetShadersMainThread(programs, parameters, draw.sheet);
            device->DrawBuffers(nullptr, &stream, 1, &draw.range, 1, draw.declaration, 1);
        }
        device->FinishCommands();
        device->DeleteBuffer(draw.buffer);
    }
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
BENCHMARK(BM_DrawOnThreadedClient);

// The baseline: the same calls on a device that draws nothing, with the parameter values
// prepared on the calling thread as a back end without a client has them prepared.
void BM_DrawOnNoOpDevice(benchmark::State& state)
{
    InitializeBenchRuntime();
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES20);
    device->Init();
    SetGfxDevice(device);
    {
        TypicalDraw draw(*device);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, &draw.program, &draw.program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &draw.parameters,
                                                                    &draw.parameters};
        VertexStreamSource stream{draw.buffer, 12};
        dynamic_array<uint8_t> values(kMemTempAlloc);
        for (auto _ : state)
        {
            device->SetBlendState(draw.blend);
            device->SetDepthState(draw.depth);
            device->SetRasterState(draw.raster);
            device->SetWorldMatrix(Matrix4x4f::identity);
            values.clear();
            draw.parameters.PrepareValues(device->GetBuiltinParamValues(), draw.sheet, nullptr, values, 0,
                                          nullptr, nullptr);
            const size_t second = values.size();
            draw.parameters.PrepareValues(device->GetBuiltinParamValues(), draw.sheet, nullptr, values, 0,
                                          nullptr, nullptr);
            const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data() + second};
            device->SetShadersThreadable(programs, parameters, buffers);
            device->DrawBuffers(nullptr, &stream, 1, &draw.range, 1, draw.declaration, 1);
        }
        device->DeleteBuffer(draw.buffer);
    }
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
BENCHMARK(BM_DrawOnNoOpDevice);

void BM_UploadStreamedThroughTheRing(benchmark::State& state)
{
    InitializeBenchRuntime();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded);
    SetGfxDevice(device);
    std::vector<uint8_t> pixels(kUploadBytes, 0x5a);
    for (auto _ : state)
    {
        device->UploadTexture2D(TextureID(9), kTexDim2D, pixels.data(), pixels.size(), 4096, 4096, 4, 1, 0);
        device->FinishCommands();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kUploadBytes));
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
BENCHMARK(BM_UploadStreamedThroughTheRing)->Unit(benchmark::kMillisecond);

void BM_UploadMemcpyBaseline(benchmark::State& state)
{
    std::vector<uint8_t> pixels(kUploadBytes, 0x5a);
    std::vector<uint8_t> copy(kUploadBytes);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kUploadBytes));
}
BENCHMARK(BM_UploadMemcpyBaseline)->Unit(benchmark::kMillisecond);

// The same copy into memory allocated for it, as the render thread's scratch and a back end's
// texture storage are: first touches of fresh pages are part of an upload's price.
void BM_UploadMemcpyIntoFreshMemory(benchmark::State& state)
{
    std::vector<uint8_t> pixels(kUploadBytes, 0x5a);
    for (auto _ : state)
    {
        void* copy = VEMRO_MALLOC(kMemTempAlloc, kUploadBytes);
        std::memcpy(copy, pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        FreeWithLabel(copy, kMemTempAlloc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kUploadBytes));
}
BENCHMARK(BM_UploadMemcpyIntoFreshMemory)->Unit(benchmark::kMillisecond);
} // namespace
