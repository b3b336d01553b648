// Preparing the render nodes of 10,000 visible renderers beside a plain loop that calls the same
// fill for each renderer into a queue of the right size. Two preparations: renderers whose type
// registered no callbacks (every item is deferred by the jobs and filled on the main thread, the
// worst case for the queue's own cost), and a type whose job callback fills the nodes in the jobs.
// The ratio to report is preparation time / plain loop time. A third preparation whose job
// callback only advances shows what the preparation costs without any fill.
#include <benchmark/benchmark.h>

#include <memory>
#include <sched.h>
#include <vector>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"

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
        CreateJobQueue("Vemro Job System", "Worker Thread", usable > 1 ? usable - 1 : -1);
    }
    ~QueueOwner() { DestroyJobQueue(); }
};

// The common fill without materials, so that no object look-up is measured.
class BenchRenderer : public BaseRenderer
{
public:
    explicit BenchRenderer(RendererType type) : BaseRenderer(type)
    {
        m_RendererData.worldMatrix.SetIdentity();
    }
    uint32_t GetLayer() const noexcept override { return 0; }
    int32_t GetMaterialCount() const noexcept override { return 0; }
    int32_t GetMaterial(int32_t) const noexcept override { return 0; }
};

constexpr int kRenderers = 10000;

struct World
{
    explicit World(RendererType type)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            renderers.push_back(std::make_unique<BenchRenderer>(type));
            visible.push_back(scene.AddRenderer(renderers.back().get()));
        }
    }
    RendererScene scene;
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    std::vector<int32_t> visible;
};

void FillInJobs(RenderNodePrepareContext& context, void*)
{
    for (; context.position < context.end; ++context.position)
    {
        RenderNodeBuildContext build;
        build.renderer = context.GetSceneNode(context.list, context.position).renderer;
        build.index = context.firstNodeIndex + context.nodesProduced;
        build.scratch = context.scratch;
        if (build.renderer->AddAsRenderNode(*context.queue, build) != -1)
            ++context.nodesProduced;
    }
}
void NoMainThreadItems(RenderNodePrepareContext& context, void*)
{
    context.itemPosition = context.itemEnd;
}

void BM_PlainFillLoop(benchmark::State& state)
{
    World world(kRendererMeshType);
    RenderNodeQueue queue;
    for (auto _ : state)
    {
        queue.Clear();
        queue.Resize(kRenderers);
        uint32_t next = 0;
        for (int32_t handle : world.visible)
        {
            RenderNodeBuildContext build;
            build.renderer = world.scene.GetNodes()[handle].renderer;
            build.index = next;
            build.scratch = &queue.GetScratch();
            if (build.renderer->AddAsRenderNode(queue, build) != -1)
                ++next;
        }
        queue.Resize(next);
        benchmark::DoNotOptimize(queue.GetNodes());
    }
}
BENCHMARK(BM_PlainFillLoop)->Unit(benchmark::kMicrosecond);

void Prepare(benchmark::State& state, RendererType type)
{
    static QueueOwner owner;
    World world(type);
    RenderNodeQueue queue;
    RenderNodeVisibleList lists[kVisibleListCount];
    lists[1] = RenderNodeVisibleList{world.visible.data(), uint32_t(world.visible.size()), 0};
    for (auto _ : state)
    {
        queue.Clear();
        FinishRenderNodeQueue(PrepareRenderNodeQueue(queue, world.scene.GetNodes(), lists, 0, nullptr));
        benchmark::DoNotOptimize(queue.GetNodes());
    }
    if (queue.GetCount() != kRenderers)
        state.SkipWithError("nodes missing");
}

void BM_PrepareOnMainThread(benchmark::State& state)
{
    Prepare(state, kRendererMeshType);
}
BENCHMARK(BM_PrepareOnMainThread)->Unit(benchmark::kMicrosecond);

void BM_PrepareInJobs(benchmark::State& state)
{
    RegisterRenderNodeCallbacks(kRendererSprite, &NoMainThreadItems, &FillInJobs, nullptr, nullptr);
    Prepare(state, kRendererSprite);
    RegisterRenderNodeCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(BM_PrepareInJobs)->Unit(benchmark::kMicrosecond);
} // namespace
namespace
{
void SkipInJobs(RenderNodePrepareContext& context, void*)
{
    context.nodesProduced += context.end - context.position;
    context.position = context.end;
}
void BM_PrepareOverheadOnly(benchmark::State& state)
{
    RegisterRenderNodeCallbacks(kRendererSprite, &NoMainThreadItems, &SkipInJobs, nullptr, nullptr);
    Prepare(state, kRendererSprite);
    RegisterRenderNodeCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(BM_PrepareOverheadOnly)->Unit(benchmark::kMicrosecond);
} // namespace
