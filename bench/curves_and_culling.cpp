// Curve evaluation and plane culling, the per-frame hot paths of animation, particles and cameras.
// The cached curve evaluation runs beside the evaluation that recomputes its segment every time, and
// the four-planes-at-a-time box test beside the plain one plane at a time; read them as ratios.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/math/AnimationCurve.h"

namespace
{
AnimationCurve BenchCurve()
{
    AnimationCurve curve;
    std::vector<Keyframe> keys;
    for (int i = 0; i < 32; ++i)
    {
        Keyframe key(float(i) * 0.25f, float((i * 37) % 11));
        key.inSlope = key.outSlope = float(i % 3) - 1.0f;
        keys.push_back(key);
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

// Many objects sampling one curve a frame apart: each evaluation moves forward a little.
void BM_CurveEvaluateCached(benchmark::State& state)
{
    const AnimationCurve curve = BenchCurve();
    AnimationCurve::Cache cache;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time, &cache));
        time += 0.004f;
        if (time > 7.75f)
            time = 0.0f;
    }
}
BENCHMARK(BM_CurveEvaluateCached);

void BM_CurveEvaluateWithoutCache(benchmark::State& state)
{
    const AnimationCurve curve = BenchCurve();
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.EvaluateWithoutCache(time));
        time += 0.004f;
        if (time > 7.75f)
            time = 0.0f;
    }
}
BENCHMARK(BM_CurveEvaluateWithoutCache);

struct CullingScene
{
    Plane planes[6];
    std::vector<AABB> boxes;
};

CullingScene BenchScene()
{
    CullingScene scene;
    scene.planes[0] = Plane(Vector3f(1, 0, 0), 50);
    scene.planes[1] = Plane(Vector3f(-1, 0, 0), 50);
    scene.planes[2] = Plane(Vector3f(0, 1, 0), 50);
    scene.planes[3] = Plane(Vector3f(0, -1, 0), 50);
    scene.planes[4] = Plane(Vector3f(0, 0, -1), -1);
    scene.planes[5] = Plane(Vector3f(0, 0, 1), 100);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-120.0f, 120.0f);
    for (int i = 0; i < 4096; ++i)
        scene.boxes.push_back(
            AABB(Vector3f(position(random), position(random), position(random)), Vector3f(1, 2, 1)));
    return scene;
}

void BM_CullBoxesOnePlaneAtATime(benchmark::State& state)
{
    const CullingScene scene = BenchScene();
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBFrustum(box, scene.planes) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}
BENCHMARK(BM_CullBoxesOnePlaneAtATime);

void BM_CullBoxesFourPlanesAtATime(benchmark::State& state)
{
    const CullingScene scene = BenchScene();
    Vector4f grouped[8];
    const int groupedCount = PrepareOptimizedPlanes(scene.planes, 6, grouped);
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBOptimizedPlanes(box, grouped, groupedCount) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}
BENCHMARK(BM_CullBoxesFourPlanesAtATime);
} // namespace
