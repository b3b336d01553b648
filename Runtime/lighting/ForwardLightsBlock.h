#pragma once
// The split of one forward-lit object's sorted lights: one main directional light, the pixel
// lights, up to four vertex lights and the rest folded into its SH lighting, with fades at the
// class boundaries so that lights do not pop as the object moves. Blocks of all objects of a pass
// go one after another into a per-frame byte buffer; the caller keeps each object's start.
//
// Built where the forward loop prepares its objects; writes only the caller's buffer.
#include <cstddef>
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/LightProbeContext.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/SphericalHarmonicsL2.h"
#include "Runtime/lighting/PerObjectLightCulling.h"

struct ActiveLight;
struct ActiveLights;
class SharedLightData;

enum ForwardLightFlags : uint8_t
{
    kForwardLightsDropNonPixel = 1 << 0,
    kForwardLightsVertexLit = 1 << 1,
    kForwardLightsUseProbes = 1 << 2,
    kForwardLightsNoPixelLights = 1 << 3,
    kForwardLightsMainOnly = 1 << 4,
};

struct ForwardLightSettings
{
    uint8_t flags = 0;
    int32_t pixelLightLimit = 0;
    const LightProbeContext* probeContext = nullptr;
};

// What the split reads of the object being drawn.
struct ForwardLightsObject
{
    uint32_t layer = 0;
    AABB worldBounds = AABB::zero;
    int32_t lightProbeUsage = 0; // 1 blend probes, 2 proxy volume
    bool useProbeIndex = false;  // lit by one fixed probe
    int32_t probeIndex = -1;
    LightProbeInterpolation probeWeights;
};

// The fixed part; the light references follow it and the occlusion values follow the counted
// references. Blocks are padded to 8 bytes so that the next one's references stay aligned.
struct alignas(8) ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float pixelLightFade;
    float vertexLightFade;

    const ActiveLight* const* GetLights() const noexcept
    {
        return reinterpret_cast<const ActiveLight* const*>(this + 1);
    }
    // pixelLightCount + vertexLightCount values, in reference order.
    const float* GetLightOcclusions() const noexcept
    {
        return reinterpret_cast<const float*>(GetLights() + pixelLightCount + vertexLightCount);
    }
};
static_assert(sizeof(ForwardLightsBlock) % 8 == 0, "light references follow the fixed part");

void BuildForwardLightsBlock(dynamic_array<uint8_t>& buffer, const ObjectLightEntry* lights, int count,
                             const ActiveLights& activeLights, const ForwardLightsObject& object,
                             bool dropFadingLights, const ForwardLightSettings& settings,
                             float occlusionBias) noexcept;
// The block that starts at `offset` of the buffer.
inline const ForwardLightsBlock& GetForwardLightsBlock(const dynamic_array<uint8_t>& buffer,
                                                       size_t offset) noexcept
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}

void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh,
                  float weight) noexcept;
// `mainLightOcclusion` and `occlusions` (count values) receive the results.
void CalculatePerLightProbeOcclusion(const ActiveLight* mainLight, const ActiveLight* const* lights,
                                     int count, float& mainLightOcclusion, float* occlusions,
                                     const LightProbeContext& context, const ForwardLightsObject& object,
                                     float bias) noexcept;
