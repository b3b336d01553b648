// Managed Vector3 arithmetic beside the same arithmetic on a plain three-float struct, over the
// same data: the managed value type must cost what the plain struct costs. Read the results as
// ratios to the plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ScriptApi/Vector.h"

namespace
{
const int kParticleCount = 4096;

struct PlainVector
{
    float x, y, z;
};

template <class V>
std::vector<V> Spread(float scale)
{
    std::vector<V> values(kParticleCount);
    for (int i = 0; i < kParticleCount; ++i)
        values[i] = V{i * 0.01f * scale, 1.0f - i * 0.02f, 0.5f * scale};
    return values;
}

// One integration step with a drag toward the axis: add, subtract, scale, dot and cross.
void BM_ManagedVector3Step(benchmark::State& state)
{
    using VemroEngine::Vector3;
    std::vector<Vector3> positions = Spread<Vector3>(1.0f);
    std::vector<Vector3> velocities = Spread<Vector3>(-0.5f);
    const Vector3 gravity(0.0f, -9.81f, 0.0f);
    const Vector3 axis(0.0f, 1.0f, 0.0f);
    const float dt = 0.016f;
    for (auto _ : state)
    {
        float energy = 0.0f;
        for (int i = 0; i < kParticleCount; ++i)
        {
            Vector3 v = velocities[i] + gravity * dt;
            v = v - Vector3::Cross(axis, v) * 0.01f;
            positions[i] = positions[i] + v * dt;
            velocities[i] = v;
            energy += Vector3::Dot(v, v);
        }
        benchmark::DoNotOptimize(energy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}
BENCHMARK(BM_ManagedVector3Step);

void BM_PlainVectorStep(benchmark::State& state)
{
    std::vector<PlainVector> positions = Spread<PlainVector>(1.0f);
    std::vector<PlainVector> velocities = Spread<PlainVector>(-0.5f);
    const PlainVector gravity{0.0f, -9.81f, 0.0f};
    const PlainVector axis{0.0f, 1.0f, 0.0f};
    const float dt = 0.016f;
    for (auto _ : state)
    {
        float energy = 0.0f;
        for (int i = 0; i < kParticleCount; ++i)
        {
            PlainVector v = velocities[i];
            v.x += gravity.x * dt;
            v.y += gravity.y * dt;
            v.z += gravity.z * dt;
            const PlainVector c{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                                axis.x * v.y - axis.y * v.x};
            v.x -= c.x * 0.01f;
            v.y -= c.y * 0.01f;
            v.z -= c.z * 0.01f;
            positions[i].x += v.x * dt;
            positions[i].y += v.y * dt;
            positions[i].z += v.z * dt;
            velocities[i] = v;
            energy += v.x * v.x + v.y * v.y + v.z * v.z;
        }
        benchmark::DoNotOptimize(energy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}
BENCHMARK(BM_PlainVectorStep);

// Normalising, which the managed type does with a threshold test and one division per component.
void BM_ManagedVector3Normalize(benchmark::State& state)
{
    using VemroEngine::Vector3;
    const std::vector<Vector3> values = Spread<Vector3>(1.0f);
    for (auto _ : state)
    {
        Vector3 sum(0.0f, 0.0f, 0.0f);
        for (const Vector3& v : values)
            sum = sum + Vector3::Normalize(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}
BENCHMARK(BM_ManagedVector3Normalize);

void BM_PlainVectorNormalize(benchmark::State& state)
{
    const std::vector<PlainVector> values = Spread<PlainVector>(1.0f);
    for (auto _ : state)
    {
        PlainVector sum{0.0f, 0.0f, 0.0f};
        for (const PlainVector& v : values)
        {
            const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (m > 1e-5f)
            {
                sum.x += v.x / m;
                sum.y += v.y / m;
                sum.z += v.z / m;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}
BENCHMARK(BM_PlainVectorNormalize);

} // namespace
