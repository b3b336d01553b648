// One whole frame of a camera drawing 1,000 mesh renderers (one material, each its own world
// matrix, one small triangle) through the engine on Mesa: the render manager's camera render with
// its cull, render-node preparation and the forward render loop, beside the same 1,000 draws as
// raw OpenGL ES calls with the same program (a world-matrix uniform and glDrawElements each, the
// view-projection set once). Both end in glFinish; read the two as a ratio (engine / raw GL).
//
// The loop's dynamic batching is off while the pass context spreads render commands over job
// workers (no job queue exists here, so the frame still runs as one range): the "unbatched" frame
// sets that flag, the "batched" one clears it and lets the 1,000 triangles merge.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/graphics/Mesh.h"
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
    pass.state.zTest = SerializedShaderFloatValue(8.f);
    pass.state.zWrite = SerializedShaderFloatValue(0.f);
    ShaderDescriptionVariant variant;
    variant.glslES3 = kFrameProgram;
    variant.glslES2 = kFrameProgram;
    variant.channelMask = 1;
    pass.variants.push_back(variant);
    description.passes.push_back(pass);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteBuiltShaderObject(description, bytes))
        return nullptr;
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(*shader).TransferVirtual(reader);
    shader->AfterLoadOnLoaderThread();
    shader->AfterLoad(kAfterLoadDefault);
    shader->EnsureBuilt();
    return shader;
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
        camera->SetClearFlags(kCameraClearNothing);

        Material* material = Material::CreateMaterial(MakeFrameShader(), 0);
        Mesh* mesh = static_cast<Mesh*>(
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
    const GLint viewProjectionLocation = gl.glGetUniformLocation(s.program->GetGLProgram(), "vemro_MatrixVP");
    gl.glBindBuffer(GL_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeVertexBufferPointer(s.vertices))));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (auto _ : state)
    {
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
