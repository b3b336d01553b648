// One whole frame of a camera drawing 1,000 mesh renderers (one material, each its own world
// matrix, one small triangle) through the engine on Mesa: the render manager's camera render with
// its cull, render-node preparation and the forward render loop, beside the same 1,000 draws as
// raw OpenGL ES calls with the same program (a world-matrix uniform and glDrawElements each, the
// view-projection set once). Every frame clears the back buffer (the camera's solid colour, a
// glClear in the raw frame) and ends in glFinish; read BM_EngineFrameUnbatched / BM_RawGLFrame.
// Two more baselines read the engine's share apart: the device's own loop (BM_DeviceFrame) and
// the camera render with that loop in place of the forward loop (BM_CameraWithDeviceLoop).
//
// The loop's dynamic batching is off while the pass context spreads render commands over job
// workers: the "unbatched" frame sets that flag (its ranges still run one after another on this
// thread), the "batched" one clears it and lets the 1,000 triangles merge into one draw. Mesa's
// timings move with the machine's load: compare runs made together
// (--benchmark_enable_random_interleaving=true --benchmark_repetitions=8).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "bench/DeviceDrawLoop.h"
#include "tools/shaderbuild/ShaderBuilder.h"
#include "TestSupport/BuiltShader.h"

namespace
{
const char* const kFrameProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "uniform mat4 vemro_ObjectToWorld;\nuniform mat4 vemro_MatrixVP;\n"
    "void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n#endif\n";

void RegisterBenchClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterSkyboxClass();
    RegisterRenderSettingsClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMonoBehaviourClass();
    RegisterRenderTextureClass();
    RegisterMeshClass();
    RegisterRendererClass();
    RegisterMeshFilterClass();
    RegisterMeshRendererClass();
}

Shader* MakeFrameShader()
{
    ShaderDescription description;
    description.name = "Bench/Unlit";
    ShaderDescriptionPass pass;
    pass.state.culling = SerializedShaderFloatValue(0.f);
    pass.state.zTest = SerializedShaderFloatValue(0.f);
    pass.state.zWrite = SerializedShaderFloatValue(0.f);
    ShaderDescriptionVariant variant;
    variant.glslES3 = kFrameProgram;
    variant.glslES2 = kFrameProgram;
    variant.channelMask = 1;
    pass.variants.push_back(variant);
    description.passes.push_back(pass);
    return vemro_test::LoadBuiltShader(description);
}

const float kTriangle[] = {0.f, 0.f, 0.f, 0.1f, 0.f, 0.f, 0.f, 0.1f, 0.f};
const uint16_t kTriangleIndices[] = {0, 1, 2};

// The camera at the origin looking along +z and 1,000 triangles on a 40 x 25 grid ten units ahead,
// all inside the portrait back buffer's view.
struct FrameWorld
{
    FrameWorld()
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize();
        ExecuteRuntimeInitializers();
        // Render nodes are prepared by jobs.
        CreateJobQueue("Vemro Job System", "Worker Thread", 2);
        CreateNativeTextureRegistry();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterBenchClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());

        BuildDeviceDrawScene(scene, kFrameProgram, kTriangle, kTriangleIndices);
        SetGfxDevice(scene.device);
        CreateRenderTextureRegistry();
        InitializeRenderBufferManager();
        if (GetDefaultPassContext() == nullptr)
            ShaderPassContext::CreateDefault();
        const RenderSurfaceBase* back = scene.device->GetBackBufferColorSurface();
        width = back->width;
        height = back->height;
        InitScreenManager();
        SetScreenSize(width, height);
        CreateRenderManager();

        GameObject& cameraOwner = MakeGameObject();
        camera = static_cast<Camera*>(AddComponentByType(cameraOwner, Camera::GetTypeStatic()));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.f, 0.f, 0.f, 1.f));

        material = Material::CreateMaterial(MakeFrameShader(), 0);
        mesh = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        mesh->SetVertices(reinterpret_cast<const Vector3f*>(kTriangle), 3);
        mesh->SetSubMeshCount(1, false);
        const uint32_t indices[] = {0, 1, 2};
        mesh->SetTriangles(indices, 3, 0, kPrimitiveTriangles, 0);
        mesh->RecalculateBounds();
        mesh->UploadToGfxDevice();
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            GameObject& owner = MakeGameObject();
            const Vector3f position(-3.f + 6.f * float(i % 40) / 40.f, -5.f + 10.f * float(i / 40) / 25.f,
                                    10.f);
            owner.QueryComponent<Transform>()->SetPosition(position);
            positions.push_back(position);
            auto* filter = static_cast<MeshFilter*>(AddComponent(owner, MeshFilter::GetTypeStatic()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            auto* renderer =
                static_cast<MeshRenderer*>(AddComponentByType(owner, MeshRenderer::GetTypeStatic()));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            filter->SetSharedMesh(mesh->GetInstanceID()); // hands the mesh to the renderer now there is one
        }
        RendererUpdateRegistry::UpdateAll();
    }

    static GameObject& MakeGameObject()
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        gameObject.Activate();
        return gameObject;
    }

    DeviceDrawScene scene;
    Camera* camera = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    int width = 0;
    int height = 0;
    std::vector<Vector3f> positions;
};

FrameWorld& World()
{
    static FrameWorld* world = new FrameWorld();
    return *world;
}

void RunEngineFrames(benchmark::State& state, bool dynamicBatching)
{
    FrameWorld& w = World();
    GfxDeviceGLES& device = *w.scene.device;
    GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = !dynamicBatching;
    int32_t draws = 0, batched = 0;
    for (auto _ : state)
    {
        device.BeginFrame();
        device.GetFrameStats().ResetCounters();
        GetRenderManagerPtr()->RenderCameras(0);
        device.GetApi().gl.glFinish();
        draws = device.GetFrameStats().counters.drawCalls;
        batched = device.GetFrameStats().counters.batchedObjects;
        device.EndFrame();
    }
    GetDefaultPassContext()->spreadAsyncCommandsOverWorkers = false;
    // A frame that drew less than every triangle would make the comparison meaningless.
    state.counters["draws"] = double(draws);
    state.counters["batchedObjects"] = double(batched);
    state.counters["intermediates"] = double(GetRenderBufferManager().GetCreatedCount());
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

void BM_EngineFrameUnbatched(benchmark::State& state)
{
    RunEngineFrames(state, false);
}
BENCHMARK(BM_EngineFrameUnbatched)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameBatched(benchmark::State& state)
{
    RunEngineFrames(state, true);
}
BENCHMARK(BM_EngineFrameBatched)->Unit(benchmark::kMicrosecond);

// The device alone: the material's pass set once, then per renderer its world matrix and the
// mesh's draw through the device; what the engine frame adds beyond this is the cull, the render
// nodes and the forward loop.
void BM_DeviceFrame(benchmark::State& state)
{
    FrameWorld& w = World();
    GfxDeviceGLES& device = *w.scene.device;
    MeshRenderData record;
    record.Init(*w.mesh, nullptr, 0, nullptr, nullptr);
    MeshBuffers buffers;
    DrawBuffersRange range;
    record.GetDrawInfo(1u, 0, buffers, range);
    std::vector<Matrix4x4f> worlds;
    for (const Vector3f& p : w.positions)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = p.x;
        m.Get(1, 3) = p.y;
        m.Get(2, 3) = p.z;
        worlds.push_back(m);
    }
    for (auto _ : state)
    {
        device.BeginFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        device.SetViewport(RectInt{0, 0, w.width, w.height});
        device.SetProjectionMatrix(w.camera->GetProjectionMatrix());
        device.SetViewMatrix(w.camera->GetWorldToCameraMatrix());
        device.Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        const int32_t channels = w.material->SetPass(0, *GetDefaultPassContext(), 0);
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            device.SetWorldMatrix(worlds[size_t(i)]);
            device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                               buffers.vertexDecl, uint32_t(channels));
        }
        device.GetApi().gl.glFinish();
        device.EndFrame();
    }
    record.Release();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMicrosecond);

// The camera's render with the device loop of BM_DeviceFrame installed as its forward loop: what
// the camera render costs around the loop (cull, render nodes, targets), for reading the engine
// frame's overhead apart.
struct DeviceLoopDraws
{
    MeshRenderData record;
    MeshBuffers buffers;
    DrawBuffersRange range;
    std::vector<Matrix4x4f> worlds;
};
DeviceLoopDraws* gDeviceLoopDraws = nullptr;

void DrawDeviceLoop(RenderLoopContext& context, RenderObjectList&, CullResults&, bool opaque)
{
    if (!opaque)
        return;
    context.camera->ClearNoSkybox(false); // as the forward loop clears the camera
    GfxDevice& device = GetGfxDevice();
    DeviceLoopDraws& d = *gDeviceLoopDraws;
    const int32_t channels = World().material->SetPass(0, *GetDefaultPassContext(), 0);
    for (const Matrix4x4f& world : d.worlds)
    {
        device.SetWorldMatrix(world);
        device.DrawBuffers(d.buffers.indexBuffer, d.buffers.streams, d.buffers.streamCount, &d.range, 1,
                           d.buffers.vertexDecl, uint32_t(channels));
    }
}

void BM_CameraWithDeviceLoop(benchmark::State& state)
{
    FrameWorld& w = World();
    GfxDeviceGLES& device = *w.scene.device;
    DeviceLoopDraws draws;
    draws.record.Init(*w.mesh, nullptr, 0, nullptr, nullptr);
    draws.record.GetDrawInfo(1u, 0, draws.buffers, draws.range);
    for (const Vector3f& p : w.positions)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = p.x;
        m.Get(1, 3) = p.y;
        m.Get(2, 3) = p.z;
        draws.worlds.push_back(m);
    }
    gDeviceLoopDraws = &draws;
    RenderLoopOperations operations = SetRenderLoopOperations(RenderLoopOperations());
    RenderLoopOperations withDeviceLoop = operations;
    withDeviceLoop.forwardLoop = &DrawDeviceLoop;
    SetRenderLoopOperations(withDeviceLoop);
    for (auto _ : state)
    {
        device.BeginFrame();
        GetRenderManagerPtr()->RenderCameras(0);
        device.GetApi().gl.glFinish();
        device.EndFrame();
    }
    SetRenderLoopOperations(operations);
    gDeviceLoopDraws = nullptr;
    draws.record.Release();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_CameraWithDeviceLoop)->Unit(benchmark::kMicrosecond);

// The same program, buffers and matrices drawn with raw calls: the view-projection once, then a
// world matrix and glDrawElements per triangle.
void BM_RawGLFrame(benchmark::State& state)
{
    FrameWorld& w = World();
    DeviceDrawScene& s = w.scene;
    std::vector<Matrix4x4f> worlds;
    for (const Vector3f& p : w.positions)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = p.x;
        m.Get(1, 3) = p.y;
        m.Get(2, 3) = p.z;
        worlds.push_back(m);
    }
    Matrix4x4f viewProjection;
    {
        // The camera's view-projection as the device computes it for its draws.
        s.device->SetProjectionMatrix(w.camera->GetProjectionMatrix());
        s.device->SetViewMatrix(w.camera->GetWorldToCameraMatrix());
        viewProjection = s.device->GetBuiltinParamValues().GetMatrix(kShaderMatViewProj);
    }
    RawGLFrame frame(s);
    const GLESEntryPoints& gl = frame.gl;
    // The back buffer and the pass's render state, whatever the device left bound.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    gl.glUseProgram(s.program->GetGLProgram());
    gl.glBindVertexArray(frame.vertexArray);
    gl.glViewport(0, 0, w.width, w.height);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_SCISSOR_TEST);
    const GLint viewProjectionLocation = gl.glGetUniformLocation(s.program->GetGLProgram(), "vemro_MatrixVP");
    gl.glBindBuffer(GL_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeVertexBufferPointer(s.vertices))));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (auto _ : state)
    {
        gl.glClearColor(0.f, 0.f, 0.f, 1.f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.glUniformMatrix4fv(viewProjectionLocation, 1, GL_FALSE, viewProjection.GetPtr());
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            gl.glUniformMatrix4fv(frame.worldLocation, 1, GL_FALSE, worlds[size_t(i)].GetPtr());
            gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RawGLFrame)->Unit(benchmark::kMicrosecond);
} // namespace
