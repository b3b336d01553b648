// A 65,535-vertex mesh (positions, normals, one uv set; two triangles per quad of a grid) uploaded
// to the OpenGL ES device by Mesh::UploadToGfxDevice, static and dynamic, beside raw GL giving
// the same vertex and index bytes to one buffer each with glBufferData. Every iteration finishes
// the GPU work; read the two as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Mesh.h"

namespace
{
constexpr uint32_t kVertices = 65535;

struct MeshUploadScene
{
    GfxDeviceGLES* device = nullptr;
    Mesh* staticMesh = nullptr;
    Mesh* dynamicMesh = nullptr;
};

Mesh* MakeGridMesh()
{
    Mesh* mesh = VEMRO_NEW(Mesh, kMemBaseObject)(kMemBaseObject);
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    uint32_t layout[kMaxVertexStreams];
    mesh->GetStreamLayout(layout);
    mesh->ResizeVertices(kVertices, channels, 0, layout, kDefaultChannelFormats);
    SharedMeshData& data = mesh->GetSharedMeshData();
    uint8_t* bytes = data.vertexData.GetData();
    for (uint64_t i = 0; i < data.vertexData.GetDataSize(); ++i)
        bytes[i] = uint8_t(i * 7);
    const uint32_t columns = 255;
    for (uint32_t y = 0; y + 1 < kVertices / columns; ++y)
        for (uint32_t x = 0; x + 1 < columns; ++x)
        {
            const uint16_t a = uint16_t(y * columns + x), b = uint16_t(a + 1), c = uint16_t(a + columns),
                           d = uint16_t(c + 1);
            for (uint16_t index : {a, b, c, c, b, d})
                data.indices.push_back(index);
        }
    SubMesh& s = data.subMeshes[0];
    s.nativeIndexCount = s.indexCount = uint32_t(data.indices.size());
    s.vertexCount = kVertices;
    return mesh;
}

MeshUploadScene& Scene()
{
    static MeshUploadScene* scene = []
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ExecuteRuntimeInitializers();
        CreateNativeTextureRegistry();
        MeshUploadScene* s = new MeshUploadScene();
        s->device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        s->device->InitAtLevel(4);
        SetGfxDevice(s->device);
        s->staticMesh = MakeGridMesh();
        s->dynamicMesh = MakeGridMesh();
        s->dynamicMesh->MarkDynamic();
        return s;
    }();
    return *scene;
}

void UploadEachIteration(benchmark::State& state, Mesh& mesh)
{
    MeshUploadScene& s = Scene();
    const GLESEntryPoints& gl = s.device->GetApi().gl;
    for (auto _ : state)
    {
        mesh.SetStateFlags(mesh.GetStateFlags() | Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
        mesh.UploadToGfxDevice();
        gl.glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(mesh.GetSharedMeshData().vertexData.GetDataSize() +
                                    mesh.GetSharedMeshData().indices.size() * 2));
}

void BM_MeshUploadStatic(benchmark::State& state)
{
    UploadEachIteration(state, *Scene().staticMesh);
}
BENCHMARK(BM_MeshUploadStatic)->Unit(benchmark::kMicrosecond);

void BM_MeshUploadDynamic(benchmark::State& state)
{
    UploadEachIteration(state, *Scene().dynamicMesh);
}
BENCHMARK(BM_MeshUploadDynamic)->Unit(benchmark::kMicrosecond);

void BM_RawGLBufferData(benchmark::State& state)
{
    MeshUploadScene& s = Scene();
    const GLESEntryPoints& gl = s.device->GetApi().gl;
    const SharedMeshData& data = s.staticMesh->GetSharedMeshData();
    GLuint buffers[2] = {};
    gl.glGenBuffers(2, buffers);
    for (auto _ : state)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertexData.GetDataSize()), data.vertexData.GetData(),
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * 2), data.indices.data(),
                        GL_STATIC_DRAW);
        gl.glFinish();
    }
    gl.glDeleteBuffers(2, buffers);
    s.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(data.vertexData.GetDataSize() + data.indices.size() * 2));
}
BENCHMARK(BM_RawGLBufferData)->Unit(benchmark::kMicrosecond);
} // namespace
