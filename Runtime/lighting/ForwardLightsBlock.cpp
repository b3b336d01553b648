#include "Runtime/lighting/ForwardLightsBlock.h"

#include <algorithm>
#include <cstring>

#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/SharedLightData.h"

namespace
{
constexpr int kMaxVertexLitLights = 8;
constexpr int kMaxForwardVertexLights = 4;

// The fade of the light at list position j between its neighbours' importance; false when j has
// no neighbour on either side or the neighbours lie a render-mode bias apart.
bool ComputeFade(const ObjectLightEntry* lights, int count, int j, float& fade) noexcept
{
    if (j <= 0 || j >= count - 1)
        return false;
    const float difference = lights[j - 1].score - lights[j + 1].score;
    if (difference >= 1000.f)
        return false;
    fade = std::clamp((lights[j].score - lights[j + 1].score) / (difference + 0.001f), 0.f, 1.f);
    return true;
}

float ProbeOcclusion(int32_t lightIndex, const LightProbeContext& context, const ForwardLightsObject& object,
                     float bias) noexcept
{
    if (lightIndex == -1)
        return 1.f;
    if (object.useProbeIndex)
        return GetLightOcclusionAtProbe(context, object.probeIndex, lightIndex);
    return std::clamp(GetLightOcclusionAtWeights(context, object.probeWeights, lightIndex) + bias, 0.f, 1.f);
}

Vector3f LightPosition(const SharedLightData& light) noexcept
{
    const Matrix4x4f& m = light.m_LocalToWorld;
    return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}

void WriteBlock(dynamic_array<uint8_t>& buffer, const ForwardLightsBlock& block,
                const ActiveLight* const* lights, const float* occlusions) noexcept
{
    const size_t counted = size_t(block.pixelLightCount + block.vertexLightCount);
    const size_t bytes =
        sizeof(ForwardLightsBlock) + counted * sizeof(ActiveLight*) + counted * sizeof(float);
    const size_t padded = (bytes + 7) & ~size_t(7);
    const size_t start = buffer.size();
    buffer.resize_uninitialized(start + padded);
    uint8_t* out = buffer.data() + start;
    std::memcpy(out, &block, sizeof(ForwardLightsBlock));
    out += sizeof(ForwardLightsBlock);
    // An empty list may come without arrays at all: nothing is copied from them then.
    if (counted != 0)
    {
        std::memcpy(out, lights, counted * sizeof(ActiveLight*));
        out += counted * sizeof(ActiveLight*);
        std::memcpy(out, occlusions, counted * sizeof(float));
        out += counted * sizeof(float);
    }
    std::memset(out, 0, padded - bytes);
}
} // namespace

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh,
                  float weight) noexcept
{
    Vector3f direction;
    ColorRGBAf color = light.m_FinalColor;
    if (light.m_Type == kLightDirectional)
    {
        const Matrix4x4f& m = light.m_LocalToWorld;
        direction = Vector3f(-m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2));
    }
    else
    {
        const Vector3f toLight = LightPosition(light) - bounds.m_Center;
        const float distanceSquared = SqrMagnitude(toLight);
        direction =
            distanceSquared > 0.00001f ? toLight / std::sqrt(distanceSquared) : Vector3f(0.f, 0.f, 0.f);
        const float range = light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range;
        const float rangeSquared = range * range;
        const float extentSquared = SqrMagnitude(bounds.m_Extent);
        float attenuation = 1.f / (1.f + 25.f / rangeSquared * std::max(distanceSquared, extentSquared));
        // An object larger than the light's reach gets only the part of the light that falls on it.
        if (extentSquared > rangeSquared)
            attenuation *= rangeSquared / extentSquared;
        color = ColorRGBAf(color.r * attenuation, color.g * attenuation, color.b * attenuation,
                           color.a * attenuation);
    }
    sh.AddDirectionalLight(
        direction, ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
}

void CalculatePerLightProbeOcclusion(const ActiveLight* mainLight, const ActiveLight* const* lights,
                                     int count, float& mainLightOcclusion, float* occlusions,
                                     const LightProbeContext& context, const ForwardLightsObject& object,
                                     float bias) noexcept
{
    if (mainLight != nullptr)
        mainLightOcclusion = ProbeOcclusion(mainLight->probeOcclusionLightIndex, context, object, bias);
    for (int i = 0; i < count; ++i)
        occlusions[i] = ProbeOcclusion(lights[i]->probeOcclusionLightIndex, context, object, bias);
}

void BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLightEntry* lights, int count,
                             const ActiveLights& activeLights, const ForwardLightsObject& object,
                             bool dropFadingLights, const ForwardLightSettings& settings,
                             float occlusionBias) noexcept
{
    const uint8_t flags = settings.flags;
    const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
    const bool useProbes = (flags & kForwardLightsUseProbes) != 0;
    const ActiveLight* records = activeLights.lights.data();

    dynamic_array<ObjectLightEntry> kept(kMemTempAlloc);
    if (!vertexLit && dropFadingLights)
    {
        kept.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            if (!records[lights[i].lightIndex].isFading)
                kept.push_back(lights[i]);
        lights = kept.data();
        count = int(kept.size());
    }
    count = std::max(count, 0);

    ForwardLightsBlock block;
    block.mainLight = nullptr;
    block.mainLightOcclusion = 1.f;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.pixelLightFade = 1.f;
    block.vertexLightFade = 1.f;
    block.sh.Clear();

    // Room for every entry plus the copy a faded pixel light leaves among the vertex lights.
    dynamic_array<const ActiveLight*> refs(kMemTempAlloc);
    refs.reserve(size_t(count) + 1);
    dynamic_array<float> occlusions(kMemTempAlloc);

    if (vertexLit)
    {
        const int m = std::min(count, kMaxVertexLitLights);
        for (int i = 0; i < m; ++i)
            refs.push_back(&records[lights[i].lightIndex]);
        block.vertexLightCount = m;
        occlusions.resize_initialized(size_t(m), 1.f);
        if (useProbes && settings.probeContext != nullptr)
            CalculatePerLightProbeOcclusion(nullptr, refs.data(), m, block.mainLightOcclusion,
                                            occlusions.data(), *settings.probeContext, object, occlusionBias);
        WriteBlock(buffer, block, refs.data(), occlusions.data());
        return;
    }

    if (activeLights.hasMainLight && !activeLights.lights.empty())
    {
        const ActiveLight& first = records[0];
        if ((first.cullingMask & (1u << (object.layer & 31))) != 0 && !first.hasCookie)
            block.mainLight = &first;
    }
    if (!useProbes && settings.probeContext != nullptr)
        block.sh = settings.probeContext->ambientProbe;

    const bool processList = (flags & kForwardLightsMainOnly) == 0;
    const int limit = settings.pixelLightLimit;
    int lastPixel = -1;
    for (int i = 0; processList && i < count; ++i)
    {
        const ActiveLight& light = records[lights[i].lightIndex];
        if (block.mainLight != nullptr && lights[i].lightIndex == 0)
            continue;
        if (block.mainLight == nullptr && light.renderMode != 2 && light.lightType == kLightDirectional &&
            !light.hasCookie)
        {
            block.mainLight = &light;
            continue;
        }
        const bool pixelCandidate =
            light.renderMode == 1 || (light.renderMode != 2 && block.pixelLightCount < limit);
        if (pixelCandidate && (flags & kForwardLightsNoPixelLights) == 0)
        {
            refs.push_back(&light);
            ++block.pixelLightCount;
            if (block.pixelLightCount == limit && light.renderMode != 1)
                lastPixel = i;
            continue;
        }
        if ((flags & kForwardLightsDropNonPixel) != 0)
            continue;
        if (light.lightType == kLightDirectional || block.vertexLightCount >= kMaxForwardVertexLights)
        {
            AddLightToSH(object.worldBounds, *light.lightData, block.sh, 1.f);
        }
        else
        {
            refs.push_back(&light);
            ++block.vertexLightCount;
        }
    }

    if (processList)
    {
        int k = block.pixelLightCount + block.vertexLightCount - 1;
        float fade = 1.f;
        if (lastPixel >= 0 && ComputeFade(lights, count, lastPixel, fade))
        {
            block.pixelLightFade = fade;
            if ((flags & kForwardLightsDropNonPixel) == 0)
            {
                const ActiveLight& light = records[lights[lastPixel].lightIndex];
                if (light.lightType == kLightDirectional)
                {
                    AddLightToSH(object.worldBounds, *light.lightData, block.sh, 1.f - fade);
                }
                else
                {
                    // The fading pixel light also leads the vertex lights, where it fades in.
                    const size_t p = size_t(block.pixelLightCount);
                    refs.push_back(nullptr);
                    std::memmove(refs.data() + p, refs.data() + p - 1,
                                 (refs.size() - p) * sizeof(ActiveLight*));
                    if (block.vertexLightCount >= kMaxForwardVertexLights)
                    {
                        k = block.pixelLightCount + block.vertexLightCount - 2;
                        block.vertexLightCount = kMaxForwardVertexLights;
                    }
                    else
                    {
                        ++block.vertexLightCount;
                    }
                }
            }
        }
        if (block.vertexLightCount >= 1)
        {
            block.vertexLightFade = 1.f;
            if (ComputeFade(lights, count, k, fade))
                block.vertexLightFade = fade;
        }
    }

    const int counted = block.pixelLightCount + block.vertexLightCount;
    occlusions.resize_initialized(size_t(counted), 1.f);
    if (useProbes && settings.probeContext != nullptr)
    {
        const LightProbeContext& context = *settings.probeContext;
        if (object.lightProbeUsage == 1 || object.lightProbeUsage == 2)
        {
            const SphericalHarmonicsL2 probe = object.useProbeIndex
                                                   ? GetProbeSH(context, object.probeIndex)
                                                   : InterpolateLightProbeSH(context, object.probeWeights);
            block.sh.Add(probe);
        }
        CalculatePerLightProbeOcclusion(block.mainLight, refs.data(), counted, block.mainLightOcclusion,
                                        occlusions.data(), context, object, occlusionBias);
    }
    WriteBlock(buffer, block, refs.data(), occlusions.data());
}
