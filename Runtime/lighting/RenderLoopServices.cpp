#include "Runtime/lighting/RenderLoopServices.h"

#include <atomic>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
RenderLoopPropertyNames gRenderLoopNames;

void RegisterName(ShaderPropertyName& name, const char* text) noexcept
{
    name.index = -1;
    ShaderPropertyName::Init(name, text);
}

// Render jobs may ask first; registering the same name twice gives the same identifier.
int32_t LazyID(std::atomic<int32_t>& id, const char* text) noexcept
{
    int32_t value = id.load(std::memory_order_relaxed);
    if (value == -1)
    {
        value = ShaderPropertyName::GetID(text);
        id.store(value, std::memory_order_relaxed);
    }
    return value;
}

std::atomic<int32_t> gLightTextureB0{-1};
std::atomic<int32_t> gCameraDepthNormalsTexture{-1};
std::atomic<int32_t> gLastCameraDepthNormalsTexture{-1};

int BuiltinVector(const char* name) noexcept
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}
} // namespace

void RegisterRenderLoopPropertyNames() noexcept
{
    RenderLoopPropertyNames& n = gRenderLoopNames;
    RegisterName(n.lightPos, "_LightPos");
    RegisterName(n.lightDir, "_LightDir");
    RegisterName(n.lightColor, "_LightColor");
    RegisterName(n.lightTexture0, "_LightTexture0");
    RegisterName(n.lightBuffer, "_LightBuffer");
    RegisterName(n.lightAsQuad, "_LightAsQuad");
    RegisterName(n.stencilNonBackground, "_StencilNonBackground");
    RegisterName(n.shadowMapTexture, "_ShadowMapTexture");
    RegisterName(n.cameraDepthTexture, "_CameraDepthTexture");
    RegisterName(n.cameraNormalsTexture, "_CameraNormalsTexture");
    RegisterName(n.lastCameraDepthTexture, "_LastCameraDepthTexture");
    RegisterName(n.lastCameraNormalsTexture, "_LastCameraNormalsTexture");
    RegisterName(n.cameraReflectionsTexture, "_CameraReflectionsTexture");
    const char* const gbuffers[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                     "_CameraGBufferTexture2", "_CameraGBufferTexture3",
                                     "_CameraGBufferTexture4"};
    for (int i = 0; i < 5; ++i)
        RegisterName(n.cameraGBufferTexture[i], gbuffers[i]);
    RegisterName(n.srcBlend, "_SrcBlend");
    RegisterName(n.dstBlend, "_DstBlend");
    RegisterName(n.hasLastPositionData, "_HasLastPositionData");
    RegisterName(n.forceNoMotion, "_ForceNoMotion");
    RegisterName(n.previousM, "_PreviousM");
    RegisterName(n.previousVP, "_PreviousVP");
    RegisterName(n.nonJitteredVP, "_NonJitteredVP");
    RegisterName(n.motionVectorDepthBias, "_MotionVectorDepthBias");
    RegisterName(n.cameraMotionVectorsTexture, "_CameraMotionVectorsTexture");
    RegisterName(n.forwardLightTexture0, "_LightTexture0");
    RegisterName(n.forwardShadowMapTexture, "_ShadowMapTexture");
    RegisterName(n.legacyLightTexture0, "_LightTexture0");
    RegisterName(n.legacyShadowMapTexture, "_ShadowMapTexture");
    // A restarted registry hands out new identifiers: the lazy ones are looked up again.
    gLightTextureB0 = -1;
    gCameraDepthNormalsTexture = -1;
    gLastCameraDepthNormalsTexture = -1;
}

namespace
{
// Names registered before the property registry starts receive their identifiers when it does.
struct RenderLoopNamesRegistration
{
    RenderLoopNamesRegistration() noexcept { RegisterRenderLoopPropertyNames(); }
} gRenderLoopNamesRegistration;
} // namespace

const RenderLoopPropertyNames& GetRenderLoopPropertyNames() noexcept
{
    return gRenderLoopNames;
}

int32_t GetLightTextureB0PropertyID() noexcept
{
    return LazyID(gLightTextureB0, "_LightTextureB0");
}

int32_t GetCameraDepthNormalsTexturePropertyID() noexcept
{
    return LazyID(gCameraDepthNormalsTexture, "_CameraDepthNormalsTexture");
}

int32_t GetLastCameraDepthNormalsTexturePropertyID() noexcept
{
    return LazyID(gLastCameraDepthNormalsTexture, "_LastCameraDepthNormalsTexture");
}

SphericalHarmonicsL2 LightProbeSampling::GetProbeSH(int32_t probe) const noexcept
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    if (probe < 0 || probe >= m_Data.probeCount || m_Data.sh == nullptr)
        return sh;
    sh = m_Data.sh[probe];
    if (m_Data.secondSH != nullptr && probe < m_Data.secondCount)
        sh.AddWeighted(m_Data.secondSH[probe], m_Data.secondWeight);
    return sh;
}

bool LightProbeSampling::IsValidTetrahedron(int32_t tetrahedron) const noexcept
{
    return tetrahedron >= 0 && tetrahedron < m_Data.tetrahedronCount && m_Data.tetrahedra != nullptr;
}

SphericalHarmonicsL2 LightProbeSampling::InterpolateProbeSH(int32_t tetrahedron,
                                                            const ProbeWeights& weights) const noexcept
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    if (!IsValidTetrahedron(tetrahedron))
        return sh;
    const LightProbeTetrahedron& cell = m_Data.tetrahedra[tetrahedron];
    const int corners = cell.probes[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
        sh.AddWeighted(GetProbeSH(cell.probes[i]), weights.weights[i]);
    return sh;
}

Vector4f LightProbeSampling::GetProbeOcclusion(int32_t probe) const noexcept
{
    if (m_Data.occlusion == nullptr || probe < 0 || probe >= m_Data.probeCount)
        return Vector4f(1.f, 1.f, 1.f, 1.f);
    float channels[4] = {0.f, 0.f, 0.f, 0.f};
    const LightProbeOcclusion& o = m_Data.occlusion[probe];
    for (int slot = 0; slot < 4; ++slot)
        if (o.channel[slot] >= 0 && o.channel[slot] < 4)
            channels[o.channel[slot]] += o.value[slot];
    return Vector4f(channels[0], channels[1], channels[2], channels[3]);
}

Vector4f LightProbeSampling::InterpolateProbeOcclusion(int32_t tetrahedron,
                                                       const ProbeWeights& weights) const noexcept
{
    if (m_Data.occlusion == nullptr || !IsValidTetrahedron(tetrahedron))
        return Vector4f(1.f, 1.f, 1.f, 1.f);
    float sums[4] = {0.f, 0.f, 0.f, 0.f};
    bool named[4] = {false, false, false, false};
    const LightProbeTetrahedron& cell = m_Data.tetrahedra[tetrahedron];
    const int corners = cell.probes[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        const int32_t probe = cell.probes[i];
        if (probe < 0 || probe >= m_Data.probeCount)
            continue;
        const LightProbeOcclusion& o = m_Data.occlusion[probe];
        for (int slot = 0; slot < 4; ++slot)
            if (o.channel[slot] >= 0 && o.channel[slot] < 4)
            {
                sums[o.channel[slot]] += weights.weights[i] * o.value[slot];
                named[o.channel[slot]] = true;
            }
    }
    // Channels no slot names keep the caller's value.
    float result[4] = {1.f, 1.f, 1.f, 1.f};
    for (int c = 0; c < 4; ++c)
        if (named[c])
            result[c] = sums[c];
    return Vector4f(result[0], result[1], result[2], result[3]);
}

float LightProbeSampling::GetProbeOcclusionForLight(int32_t probe, int32_t channel) const noexcept
{
    if (m_Data.occlusion == nullptr || probe < 0 || probe >= m_Data.probeCount)
        return 1.f;
    const LightProbeOcclusion& o = m_Data.occlusion[probe];
    for (int slot = 0; slot < 4; ++slot)
        if (o.channel[slot] == channel)
            return o.value[slot];
    return 1.f;
}

float LightProbeSampling::GetProbeOcclusionForLight(int32_t tetrahedron, const ProbeWeights& weights,
                                                    int32_t channel) const noexcept
{
    if (m_Data.occlusion == nullptr || !IsValidTetrahedron(tetrahedron))
        return 1.f;
    const LightProbeTetrahedron& cell = m_Data.tetrahedra[tetrahedron];
    const int corners = cell.probes[3] < 0 ? 3 : 4;
    float sum = 0.f;
    for (int i = 0; i < corners; ++i)
        sum += weights.weights[i] * GetProbeOcclusionForLight(cell.probes[i], channel);
    return sum;
}

int32_t LightProbeSampling::FindProbeTetrahedron(const Vector3f& position, int32_t lastTetrahedron,
                                                 ProbeWeights& outWeights) const noexcept
{
    outWeights = ProbeWeights();
    if (m_Data.tetrahedronCount == 0 || m_Data.positions == nullptr)
        return -1;
    auto inside = [&](int32_t index) -> bool
    {
        const LightProbeTetrahedron& cell = m_Data.tetrahedra[index];
        if (cell.probes[3] < 0)
            return false; // outer cells are projections the search proper handles
        for (int i = 0; i < 4; ++i)
            if (cell.probes[i] >= m_Data.probeCount)
                return false;
        const Vector3f& p0 = m_Data.positions[cell.probes[0]];
        const Vector3f a = m_Data.positions[cell.probes[1]] - p0;
        const Vector3f b = m_Data.positions[cell.probes[2]] - p0;
        const Vector3f c = m_Data.positions[cell.probes[3]] - p0;
        const Vector3f d = position - p0;
        const float det = Dot(a, Cross(b, c));
        if (std::fabs(det) < 1e-12f)
            return false;
        const float w1 = Dot(d, Cross(b, c)) / det;
        const float w2 = Dot(a, Cross(d, c)) / det;
        const float w3 = Dot(a, Cross(b, d)) / det;
        const float w0 = 1.f - w1 - w2 - w3;
        const float eps = -1e-5f;
        if (w0 < eps || w1 < eps || w2 < eps || w3 < eps)
            return false;
        outWeights.weights[0] = w0;
        outWeights.weights[1] = w1;
        outWeights.weights[2] = w2;
        outWeights.weights[3] = w3;
        return true;
    };
    if (IsValidTetrahedron(lastTetrahedron) && inside(lastTetrahedron))
        return lastTetrahedron;
    for (int32_t i = 0; i < m_Data.tetrahedronCount; ++i)
        if (i != lastTetrahedron && inside(i))
            return i;
    outWeights = ProbeWeights();
    return -1;
}

bool ProbeSHCache::Apply(const SphericalHarmonicsL2& sh, BuiltinShaderParamValues& builtins) noexcept
{
    if (valid && last == sh)
        return false;
    struct Indices
    {
        int value[SphericalHarmonicsL2::kShaderConstantCount];
    };
    static const Indices indices = []
    {
        const char* const names[SphericalHarmonicsL2::kShaderConstantCount] = {
            "vemro_SHAr", "vemro_SHAg", "vemro_SHAb", "vemro_SHBr", "vemro_SHBg", "vemro_SHBb", "vemro_SHC"};
        Indices out;
        for (int i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
            out.value[i] = BuiltinVector(names[i]);
        return out;
    }();
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    sh.GetShaderConstants(constants);
    for (int i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
        if (indices.value[i] >= 0)
            builtins.SetVector(indices.value[i], constants[i]);
    last = sh;
    valid = true;
    return true;
}

bool ProbeOcclusionCache::Apply(const Vector4f& occlusion, BuiltinShaderParamValues& builtins) noexcept
{
    if (valid)
    {
        const Vector4f d(occlusion.x - last.x, occlusion.y - last.y, occlusion.z - last.z,
                         occlusion.w - last.w);
        if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w <= 1e-10f)
            return false;
    }
    static const int index = BuiltinVector("vemro_ProbesOcclusion");
    if (index >= 0)
        builtins.SetVector(index, occlusion);
    last = occlusion;
    valid = true;
    return true;
}
