// World matrices of every node of a 10,000-node tree, computed from a transform block (local
// values in the block's node entries, parents through its index arrays) beside the same walk over
// plain arrays of local values and parent indices. Both recompute every node's chain to the root,
// as the engine's world queries do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/objects/TransformHierarchy.h"

namespace
{
constexpr uint32_t kNodeCount = 10000;
constexpr size_t kMaxDepth = 10;

struct TreeShape
{
    std::vector<int32_t> parents; // in depth-first pre-order
    std::vector<TransformTRS> locals;
};

// A deterministic tree in pre-order: each node hangs below some node of the current root path.
TreeShape MakeShape()
{
    TreeShape shape;
    shape.parents.resize(kNodeCount);
    shape.locals.resize(kNodeCount);
    uint32_t seed = 12345;
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<int32_t> path = {0};
    shape.parents[0] = -1;
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        if (i > 0)
        {
            size_t keep = 1 + next() % path.size();
            if (keep > kMaxDepth)
                keep = kMaxDepth;
            path.resize(keep);
            shape.parents[i] = path.back();
            path.push_back(int32_t(i));
        }
        const float a = float(next() % 628) * 0.01f;
        TransformTRS& trs = shape.locals[i];
        trs.t = Vector3f(float(next() % 100) * 0.1f, float(next() % 100) * 0.1f, float(next() % 100) * 0.1f);
        trs.tW = 0;
        trs.q = NormalizeRotationSafe(Quaternionf(std::sin(a * 0.5f), 0.3f, 0.1f, std::cos(a * 0.5f)));
        const float s = 0.5f + float(next() % 100) * 0.01f;
        trs.s = Vector3f(s, s, s);
        trs.sW = 0;
    }
    return shape;
}

TransformHierarchy* MakeBlock(const TreeShape& shape)
{
    TransformHierarchy* h = CreateTransformHierarchy(kNodeCount);
    TakeInitialNodes(*h, kNodeCount);
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        h->parentIndices[i] = shape.parents[i];
        h->localTransforms[i] = shape.locals[i];
        h->deepChildCount[i] = 1;
        UpdateTransformType(*h, int32_t(i));
    }
    for (uint32_t i = kNodeCount; i-- > 1;)
        h->deepChildCount[shape.parents[i]] += h->deepChildCount[i];
    return h;
}

void BM_TransformBlockWorldMatrices(benchmark::State& state)
{
    const TreeShape shape = MakeShape();
    TransformHierarchy* h = MakeBlock(shape);
    std::vector<Matrix4x4f> out(kNodeCount);
    for (auto _ : state)
    {
        size_t i = 0;
        for (int32_t n = 0; n >= 0; n = h->nextIndices[n])
            out[i++] = CalculateLocalToWorldMatrix(*h, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
    DestroyTransformHierarchy(h);
}
BENCHMARK(BM_TransformBlockWorldMatrices)->Unit(benchmark::kMicrosecond);

void BM_PlainArrayWorldMatrices(benchmark::State& state)
{
    const TreeShape shape = MakeShape();
    const std::vector<int32_t>& parents = shape.parents;
    const std::vector<TransformTRS>& locals = shape.locals;
    std::vector<Matrix4x4f> out(kNodeCount);
    for (auto _ : state)
    {
        for (uint32_t n = 0; n < kNodeCount; ++n)
        {
            Matrix4x4f m;
            m.SetTRS(locals[n].t, locals[n].q, locals[n].s);
            for (int32_t a = parents[n]; a >= 0; a = parents[a])
            {
                Matrix4x4f parent;
                parent.SetTRS(locals[a].t, locals[a].q, locals[a].s);
                MultiplyMatrices3x4(parent, m, m);
            }
            out[n] = m;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}
BENCHMARK(BM_PlainArrayWorldMatrices)->Unit(benchmark::kMicrosecond);
} // namespace
