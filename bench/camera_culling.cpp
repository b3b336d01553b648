// A camera's cull of 10,000 renderers' bounds (Camera::Cull over the renderer scene: culling input,
// LOD selection, layer and LOD filters, six planes and layer far culling) beside a plain loop that
// tests the same boxes against the same six planes and writes the kept indices. The ratio to
// report is cull time / plain loop time; the cull runs on the main thread alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
constexpr int kRenderers = 10000;

void RegisterBenchClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterSkyboxClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMonoBehaviourClass();
}

class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer() noexcept : BaseRenderer(kRendererUnknown) {}
    uint32_t GetLayer() const noexcept override { return 0; }
    int32_t GetMaterialCount() const noexcept override { return 0; }
    int32_t GetMaterial(int32_t) const noexcept override { return 0; }
};

// The object model with one camera at the origin looking along +z, and 10,000 unit boxes on a
// 100 x 100 grid in front of it, about half of them inside the view.
struct CullWorld
{
    CullWorld()
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize();
        ExecuteRuntimeInitializers();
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
        InitScreenManager();
        SetScreenSize(1000, 500);

        owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        owner->Reset();
        AddComponentByType(*owner, Transform::GetTypeStatic());
        owner->Activate();
        camera = static_cast<Camera*>(AddComponentByType(*owner, Camera::GetTypeStatic()));
        camera->SetFar(200.f);

        RendererScene& scene = GetRendererScene();
        for (int i = 0; i < kRenderers; ++i)
        {
            renderers.push_back(std::make_unique<BoxRenderer>());
            const SceneHandle handle = scene.AddRendererInternal(renderers.back().get(), 0);
            const float x = float(i % 100) * 4.f - 200.f;
            const float z = float(i / 100) * 2.f + 1.f;
            scene.GetBounds()[handle] = AABB(Vector3f(x, 0.f, z), Vector3f(0.5f, 0.5f, 0.5f));
        }
    }
    GameObject* owner = nullptr;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
};

CullWorld& World()
{
    static CullWorld world;
    return world;
}

void BM_CameraCull(benchmark::State& state)
{
    CullWorld& world = World();
    int64_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        world.camera->Cull(results);
        visible = int64_t(results.visible[kCullListDynamic].size() + results.visible[kCullListStatic].size());
        benchmark::DoNotOptimize(results.visible[kCullListDynamic].data());
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CameraCull);

// The baseline: the same boxes, the camera's six planes, indices of the kept boxes written out.
void BM_PlainPlaneLoop(benchmark::State& state)
{
    CullWorld& world = World();
    RendererScene& scene = GetRendererScene();
    Plane planes[6];
    ExtractProjectionPlanes(world.camera->GetCullingMatrix(), planes);
    std::vector<int32_t> kept(size_t(scene.GetNodeCount()));
    int64_t visible = 0;
    for (auto _ : state)
    {
        const AABB* bounds = scene.GetBounds();
        const int count = scene.GetNodeCount();
        int n = 0;
        for (int i = 0; i < count; ++i)
        {
            const AABB& box = bounds[i];
            bool inside = true;
            for (const Plane& p : planes)
            {
                const float distance = Dot(p.normal, box.m_Center) + p.distance;
                const float radius = std::fabs(p.normal.x) * box.m_Extent.x +
                                     std::fabs(p.normal.y) * box.m_Extent.y +
                                     std::fabs(p.normal.z) * box.m_Extent.z;
                if (distance + radius < 0.f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                kept[size_t(n++)] = i;
        }
        visible = n;
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainPlaneLoop);
} // namespace
