// The graphics device core's hot paths beside their natural baselines; read them as ratios:
// dynamic batching of 64 small meshes on the job workers beside the same transforms in a plain
// loop, writing a 20-parameter program's values buffer beside copying its bytes, and a committed
// vertex-declaration lookup beside a map behind a mutex.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kBenchMeshCount = 64;
constexpr uint32_t kBenchMeshVertices = 300;
constexpr uint32_t kBenchChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

// The runtime, the job workers and an OpenGL ES device that draws nothing, once per process.
GfxDevice& BenchDevice()
{
    static GfxDevice* device = []
    {
        ExecuteRuntimeInitializers();
        CreateJobQueue("Vemro Job System", "Worker Thread", -1);
        GfxDeviceGLES* gles = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES20);
        gles->Init();
        SetGfxDevice(gles);
        return static_cast<GfxDevice*>(gles);
    }();
    return *device;
}

struct BenchMeshes
{
    std::vector<SharedMeshData*> meshes;
    std::vector<MeshRenderingData> rendering;
    RenderNodeQueue queue;
    std::vector<RenderNodeItem> items;

    explicit BenchMeshes(GfxDevice& device)
    {
        rendering.resize(kBenchMeshCount);
        for (uint32_t m = 0; m < kBenchMeshCount; ++m)
        {
            SharedMeshData* mesh =
                new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
            VertexData& vertices = mesh->vertexData;
            vertices.Resize(kBenchMeshVertices, 0x0Bu, 0, kDefaultStreamLayout, kDefaultChannelFormats);
            for (uint32_t i = 0; i < 8 * kBenchMeshVertices; ++i)
            {
                const float value = float(i % 97) * 0.125f;
                std::memcpy(vertices.GetData() + 4 * i, &value, 4);
            }
            for (uint32_t i = 0; i < kBenchMeshVertices; ++i)
                mesh->indices.push_back(uint16_t(i));
            SubMesh subMesh;
            subMesh.nativeIndexCount = subMesh.indexCount = kBenchMeshVertices;
            subMesh.vertexCount = kBenchMeshVertices;
            mesh->subMeshes.push_back(subMesh);
            rendering[m].sharedMeshData = mesh;
            rendering[m].vertexBuffer = device.CreateBuffer(
                GfxBufferDesc{32 * kBenchMeshVertices, kGfxBufferTargetVertex, 1}, nullptr);
            rendering[m].indexBuffer =
                device.CreateBuffer(GfxBufferDesc{2 * kBenchMeshVertices, kGfxBufferTargetIndex, 1}, nullptr);
            RenderNode node;
            node.worldMatrix.SetTranslate(Vector3f(float(m), 0.f, 0.f));
            node.rendererType = kRendererFirstOtherMeshKind; // the kinds that carry plain rendering data
            node.rendererData = &rendering[m];
            items.push_back(RenderNodeItem{queue.Add(node), 0});
            meshes.push_back(mesh);
        }
    }
};

// The whole decision, the job transforms into the mapped chunk and their completion.
void BM_DynamicBatchOnJobWorkers(benchmark::State& state)
{
    GfxDevice& device = BenchDevice();
    static BenchMeshes scene(device);
    BatchRenderingRun run;
    run.items = scene.items.data();
    run.count = uint32_t(scene.items.size());
    for (auto _ : state)
    {
        RenderNodesWithBatching(scene.queue, run, kBenchChannels);
        device.EndGeometryJobFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchMeshCount * kBenchMeshVertices);
}
BENCHMARK(BM_DynamicBatchOnJobWorkers)->UseRealTime();

// The same transforms and index copies, one mesh after another on the calling thread.
void BM_DynamicBatchPlainLoop(benchmark::State& state)
{
    GfxDevice& device = BenchDevice();
    static BenchMeshes scene(device);
    std::vector<uint8_t> vertices(size_t(32) * kBenchMeshCount * kBenchMeshVertices);
    std::vector<uint16_t> indices(size_t(kBenchMeshCount) * kBenchMeshVertices);
    for (auto _ : state)
    {
        uint32_t base = 0;
        for (uint32_t m = 0; m < kBenchMeshCount; ++m)
        {
            const SharedMeshData& mesh = *scene.meshes[m];
            VertexSourceRecord source;
            FillVertexSourceRecord(mesh, source, 0);
            TransformBatchVertices(vertices.data() + size_t(base) * 32, scene.queue.GetNode(m).worldMatrix,
                                   source, 0, kBenchMeshVertices, kBenchChannels, 0, 0);
            CopyBatchIndices(indices.data() + base, mesh.indices.data(), 0, kBenchMeshVertices, 0, base,
                             false);
            base += kBenchMeshVertices;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchMeshCount * kBenchMeshVertices);
}
BENCHMARK(BM_DynamicBatchPlainLoop)->UseRealTime();

// A program of 20 parameters: 4 floats, 12 vectors, 4 matrices, all from the material's sheet.
struct BenchProgram
{
    GpuProgramParameters parameters;
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    BuiltinShaderParamValues builtins;

    BenchProgram()
    {
        char name[32];
        for (int i = 0; i < 20; ++i)
        {
            std::snprintf(name, sizeof(name), "_BenchParam%d", i);
            const int32_t id = ShaderPropertyName::GetID(name);
            if (i < 4)
            {
                parameters.AddVectorParam(name, i, 0, 0, 1, -1, nullptr);
                sheet->SetFloat(id, float(i));
            }
            else if (i < 16)
            {
                parameters.AddVectorParam(name, i, 0, 0, 4, -1, nullptr);
                sheet->SetVector(id, Vector4f(float(i), 1.f, 2.f, 3.f));
            }
            else
            {
                parameters.AddMatrixParamDefault(name, i, 0, 0, 4, 4, -1, nullptr);
                sheet->SetMatrix(id, Matrix4x4f::identity);
            }
        }
        parameters.Finalize();
    }
};

void BM_PrepareValuesOfTwentyParameters(benchmark::State& state)
{
    BenchDevice();
    static BenchProgram program;
    dynamic_array<uint8_t> out(kMemTempAlloc);
    for (auto _ : state)
    {
        out.clear();
        program.parameters.PrepareValues(program.builtins, program.sheet, nullptr, out, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * program.parameters.GetValuesSize());
}
BENCHMARK(BM_PrepareValuesOfTwentyParameters);

void BM_MemcpyOfTheValuesBytes(benchmark::State& state)
{
    BenchDevice();
    static BenchProgram program;
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    program.parameters.PrepareValues(program.builtins, program.sheet, nullptr, prepared, 0, nullptr, nullptr);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    for (auto _ : state)
    {
        out.clear();
        out.resize_uninitialized(prepared.size());
        std::memcpy(out.data(), prepared.data(), prepared.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(prepared.size()));
}
BENCHMARK(BM_MemcpyOfTheValuesBytes);

// 64 layouts, every one used in an earlier frame.
std::vector<VertexChannelLayout> BenchLayouts()
{
    std::vector<VertexChannelLayout> layouts(64);
    for (size_t i = 0; i < layouts.size(); ++i)
    {
        layouts[i].channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        for (int channel = 1; channel < kShaderChannelCount; ++channel)
            if (i & (1u << (channel - 1)))
                layouts[i].channels[channel] = ChannelInfo{0, uint8_t(4 * channel), kChannelFormatFloat, 2};
    }
    return layouts;
}

void BM_CommittedVertexDeclarationLookup(benchmark::State& state)
{
    GfxDevice& device = BenchDevice();
    const std::vector<VertexChannelLayout> layouts = BenchLayouts();
    for (const VertexChannelLayout& layout : layouts)
        device.GetVertexDeclaration(layout);
    device.FlushPendingVertexDeclarations();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(device.GetVertexDeclaration(layouts[i]));
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_CommittedVertexDeclarationLookup)->ThreadRange(1, 4)->UseRealTime();

void BM_MutexGuardedMapLookup(benchmark::State& state)
{
    static std::mutex mutex;
    static std::map<VertexChannelLayout, int> map;
    static const std::vector<VertexChannelLayout> layouts = BenchLayouts();
    if (state.thread_index() == 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < layouts.size(); ++i)
            map[layouts[i]] = int(i);
    }
    size_t i = 0;
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        benchmark::DoNotOptimize(map.find(layouts[i])->second);
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_MutexGuardedMapLookup)->ThreadRange(1, 4)->UseRealTime();
} // namespace
