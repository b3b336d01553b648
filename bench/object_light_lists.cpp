// Per-object light lists of 2,000 nodes and 16 point lights beside a plain loop that tests,
// scores and sorts the same lights per node into one flat list with offsets. The ratio to report
// is light lists time / plain loop time. The light lists run in jobs on the main job queue; run
// the binary on one processor (taskset -c 2) for the single-threaded ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sched.h>
#include <vector>

#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/PerObjectLightCulling.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/SharedLightData.h"

namespace
{
const bool s_ManagerReady = []
{
    SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize();
    return GetMemoryManager().IsActive();
}();

struct QueueOwner
{
    QueueOwner()
    {
        cpu_set_t cpus;
        const int usable = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        CreateJobQueue("Vemro Job System", "Worker Thread", usable > 1 ? usable - 1 : 0);
    }
    ~QueueOwner() { DestroyJobQueue(); }
};

constexpr int kNodes = 2000;
constexpr int kLights = 16;

// Nodes on a 50 x 40 grid, lights of range 12 spread over it, so that each node sees a few.
struct World
{
    World()
    {
        for (int i = 0; i < kLights; ++i)
        {
            const Vector3f position(float(i % 4) * 12.f + 6.f, 0.f, float(i / 4) * 10.f + 5.f);
            SharedLightData* data = VEMRO_NEW(SharedLightData, kMemTempAlloc)(kMemTempAlloc);
            data->m_Type = kLightPoint;
            data->m_Range = 12.f;
            data->m_LocalToWorld.SetTranslate(position);
            ActiveLight record{};
            record.lightData = data;
            record.lightType = kLightPoint;
            record.cullingMask = ~0u;
            record.luminance = 1.f + float(i) * 0.1f;
            record.bounds = AABB(position, Vector3f(12.f, 12.f, 12.f));
            record.boundingSphere = Vector4f(position.x, position.y, position.z, 12.f);
            active.lights.push_back(record);
        }
        active.visiblePointCount = kLights;
        nodes.resize(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            const Vector3f center(float(i % 50), 0.f, float(i / 50));
            RenderNode& node = nodes[size_t(i)];
            node.data.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            node.data.localAABB = AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.5f, 0.5f, 0.5f));
            node.worldMatrix.SetTranslate(center);
        }
    }
    ActiveLights active;
    std::vector<RenderNode> nodes;
};

World& GetWorld()
{
    static World world;
    return world;
}

void BM_PlainScoreAndSortLoop(benchmark::State& state)
{
    World& world = GetWorld();
    std::vector<ObjectLightEntry> lights;
    std::vector<uint32_t> offsets(kNodes + 1);
    for (auto _ : state)
    {
        lights.clear();
        lights.reserve(size_t(kNodes) * 5);
        for (int n = 0; n < kNodes; ++n)
        {
            const RenderNode& node = world.nodes[size_t(n)];
            offsets[size_t(n)] = uint32_t(lights.size());
            const size_t start = lights.size();
            for (uint32_t l = 0; l < uint32_t(kLights); ++l)
            {
                const ActiveLight& light = world.active.lights[l];
                const Sphere sphere(
                    Vector3f(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z),
                    light.boundingSphere.w);
                if (!IntersectSphereAABB(sphere, node.data.worldAABB) ||
                    !IntersectSphereTransformedAABB(node.data.localAABB, node.worldMatrix, 0, sphere))
                    continue;
                const float d2 = SqrMagnitude(node.data.worldAABB.m_Center - sphere.center);
                const float r2 = sphere.radius * sphere.radius;
                lights.push_back({l, light.luminance / (25.f * d2 / r2 + 1.f)});
            }
            std::sort(lights.begin() + std::ptrdiff_t(start), lights.end(),
                      [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.score > b.score; });
        }
        offsets[kNodes] = uint32_t(lights.size());
        benchmark::DoNotOptimize(lights.data());
        benchmark::DoNotOptimize(offsets.data());
    }
}
BENCHMARK(BM_PlainScoreAndSortLoop)->Unit(benchmark::kMicrosecond);

void BM_ObjectLightLists(benchmark::State& state)
{
    static QueueOwner owner;
    World& world = GetWorld();
    for (auto _ : state)
    {
        ObjectLightLists output;
        JobFence fence =
            SchedulePerObjectLightCulling(1, world.nodes.data(), kNodes, world.active, output, JobFence());
        SyncFence(fence);
        benchmark::DoNotOptimize(output.lights.data());
    }
}
BENCHMARK(BM_ObjectLightLists)->Unit(benchmark::kMicrosecond);
} // namespace
