// The batched transform kernels beside the plain loops a caller would otherwise write, on the same
// data: vertex streams, CPU skinning and the batched matrix product. Each kernel also runs on its
// portable path (std::fma, for processors without fused multiply-add instructions); read the
// results as ratios to the plain loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/core/math/MatrixArrayKernels.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/SimdFma.h"
#include "Runtime/core/math/SkinningKernels.h"
#include "Runtime/core/math/VertexTransformKernels.h"

namespace
{
const int kVertexCount = 4096;

Matrix4x4f BenchTransform(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 2, -3), Normalize(Quaternionf(0.2f, seed * 0.1f, 0.3f, 0.9f)),
             Vector3f(1.5f, 1, 0.5f));
    return m;
}

// Interleaved source: position, normal, 8 bytes of uv. Output: position, normal, uv (32 bytes).
struct SourceVertex
{
    Vector3f position;
    Vector3f normal;
    float uv[2];
};

std::vector<SourceVertex> MakeVertices()
{
    std::vector<SourceVertex> vertices(kVertexCount);
    for (int i = 0; i < kVertexCount; ++i)
        vertices[i] = {Vector3f(i * 0.01f, 1 - i * 0.02f, 0.5f), Vector3f(0, 1, 0), {0.1f * i, 0.2f}};
    return vertices;
}

class FmaPathScope
{
public:
    explicit FmaPathScope(bool vectorPath) { MathSetHardwareFmaAllowed(vectorPath); }
    ~FmaPathScope() { MathSetHardwareFmaAllowed(true); }
};

void BM_TransformVerticesXYZN_Kernel(benchmark::State& state)
{
    const FmaPathScope path(state.range(0) != 0);
    const std::vector<SourceVertex> src = MakeVertices();
    std::vector<unsigned char> dst(kVertexCount * 32);
    const Matrix4x4f m = BenchTransform(1);
    for (auto _ : state)
    {
        TransformVerticesXYZN<8>(src.data(), src.data() + kVertexCount, &src[0].uv, m, dst.data(),
                                 sizeof(SourceVertex), nullptr);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformVerticesXYZN_Kernel)->ArgName("vector")->Arg(1)->Arg(0);

void BM_TransformVerticesXYZN_PlainLoop(benchmark::State& state)
{
    const std::vector<SourceVertex> src = MakeVertices();
    std::vector<SourceVertex> dst(kVertexCount);
    const Matrix4x4f m = BenchTransform(1);
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCount; ++i)
        {
            dst[i].position = m.MultiplyPoint3(src[i].position);
            dst[i].normal = m.MultiplyVector3(src[i].normal);
            std::memcpy(dst[i].uv, src[i].uv, sizeof(dst[i].uv));
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformVerticesXYZN_PlainLoop);

struct SkinVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
};

struct SkinData
{
    std::vector<Matrix4x4f> bones;
    std::vector<BoneInfluence4> influences;
    std::vector<SkinVertex> src;
    std::vector<SkinVertex> dst;

    SkinData() : bones(32), influences(kVertexCount), src(kVertexCount), dst(kVertexCount)
    {
        for (int b = 0; b < 32; ++b)
            bones[b] = BenchTransform(0.1f * b);
        for (int i = 0; i < kVertexCount; ++i)
        {
            influences[i] = {{0.4f, 0.3f, 0.2f, 0.1f}, {i % 32, (i + 5) % 32, (i + 11) % 32, (i + 17) % 32}};
            src[i] = {Vector3f(i * 0.01f, 1, -0.5f), Vector3f(0, 1, 0), Vector4f(1, 0, 0, 1)};
        }
    }
};

void BM_SkinVertices4Bones_Kernel(benchmark::State& state)
{
    const FmaPathScope path(state.range(0) != 0);
    SkinData data;
    for (auto _ : state)
    {
        SkinVertices4Bones<true, true>(data.bones.data(), data.src.data(), data.src.data() + kVertexCount,
                                       data.influences.data(), data.dst.data());
        benchmark::DoNotOptimize(data.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_SkinVertices4Bones_Kernel)->ArgName("vector")->Arg(1)->Arg(0);

void BM_SkinVertices4Bones_PlainLoop(benchmark::State& state)
{
    SkinData data;
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCount; ++i)
        {
            const BoneInfluence4& in = data.influences[i];
            Matrix4x4f s;
            for (int e = 0; e < 16; ++e)
                s[e] = in.weight[0] * data.bones[in.boneIndex[0]][e] +
                       in.weight[1] * data.bones[in.boneIndex[1]][e] +
                       in.weight[2] * data.bones[in.boneIndex[2]][e] +
                       in.weight[3] * data.bones[in.boneIndex[3]][e];
            data.dst[i].position = s.MultiplyPoint3(data.src[i].position);
            data.dst[i].normal = s.MultiplyVector3(data.src[i].normal);
            data.dst[i].tangent =
                Vector4f(s.MultiplyVector3(data.src[i].tangent.xyz()), data.src[i].tangent.w);
        }
        benchmark::DoNotOptimize(data.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_SkinVertices4Bones_PlainLoop);

const int kMatrixCount = 256;

void BM_MultiplyMatrixArrayWithBase_Kernel(benchmark::State& state)
{
    const FmaPathScope path(state.range(0) != 0);
    std::vector<Matrix4x4f> a(kMatrixCount), b(kMatrixCount), out(kMatrixCount);
    for (int i = 0; i < kMatrixCount; ++i)
    {
        a[i] = BenchTransform(0.01f * i);
        b[i] = BenchTransform(-0.02f * i);
    }
    const Matrix4x4f base = BenchTransform(3);
    for (auto _ : state)
    {
        MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), out.data(), kMatrixCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MultiplyMatrixArrayWithBase_Kernel)->ArgName("vector")->Arg(1)->Arg(0);

void BM_MultiplyMatrixArrayWithBase_PlainLoop(benchmark::State& state)
{
    std::vector<Matrix4x4f> a(kMatrixCount), b(kMatrixCount), out(kMatrixCount);
    for (int i = 0; i < kMatrixCount; ++i)
    {
        a[i] = BenchTransform(0.01f * i);
        b[i] = BenchTransform(-0.02f * i);
    }
    const Matrix4x4f base = BenchTransform(3);
    for (auto _ : state)
    {
        // The textbook triple loop, no fused steps.
        for (int i = 0; i < kMatrixCount; ++i)
        {
            Matrix4x4f t;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    t.Get(r, c) = base.Get(r, 0) * a[i].Get(0, c) + base.Get(r, 1) * a[i].Get(1, c) +
                                  base.Get(r, 2) * a[i].Get(2, c) + base.Get(r, 3) * a[i].Get(3, c);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out[i].Get(r, c) = t.Get(r, 0) * b[i].Get(0, c) + t.Get(r, 1) * b[i].Get(1, c) +
                                       t.Get(r, 2) * b[i].Get(2, c) + t.Get(r, 3) * b[i].Get(3, c);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MultiplyMatrixArrayWithBase_PlainLoop);
} // namespace
