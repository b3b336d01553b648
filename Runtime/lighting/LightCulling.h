#pragma once
// Per-camera light culling: the registered lights become the camera's ActiveLights, the records
// the render loops, shadow code and per-object light selection read. Directional lights are taken
// as they are, the brightest first; spot and point lights are tested against the camera's frustum
// in jobs of at least 16 lights and get screen rectangles; lights just outside stay as fading
// lights.
//
// Collection, the directional records and the scheduling run on the main thread; the frustum tests
// and the assembly of the local records run in jobs, after which the caller syncs the fence before
// reading the ActiveLights. Every record holds a reference to its light's SharedLightData, so the
// lights may be edited (copy on write) meanwhile.
#include <cstdint>

#include "Runtime/camera/CullingParameters.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/lighting/SharedLightData.h"

class Light;

struct ActiveLight
{
    SharedLightData* lightData; // one reference, taken when the record is made
    int32_t probeOcclusionLightIndex;
    int32_t occlusionMaskChannel;
    uint32_t lightmappingMask;
    int32_t shadowIndex; // -1; for the shadow code
    bool isShadowCandidate;
    bool isOnScreen;
    int32_t bakeType;
    uint32_t cullingMask;
    bool crossesNearPlane;
    bool crossesFarPlane;
    AABB bounds;
    Rectf eyeRects[2]; // 0..1 of the viewport
    bool stereo;
    bool hasCookie;
    TextureSnapshot cookie;
    int32_t renderMode;
    int32_t lightType;
    Vector4f boundingSphere;   // local lights: centre and radius
    Vector4f positionAndRange; // local lights
    float luminance;
    bool isFading;
    float fade;
};

// Record order: directional (the main light first), visible spot, visible point, fading spot,
// fading point. Owns the references its records hold.
struct ActiveLights
{
    ActiveLights() noexcept : lights(kMemTempJobAlloc) {}
    ~ActiveLights() noexcept { Clear(); }
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;

    // Releases every record's reference and resets the counts and flags.
    void Clear() noexcept;

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int32_t directionalCount = 0;
    int32_t visibleSpotCount = 0;
    int32_t visiblePointCount = 0;
    int32_t fadingSpotCount = 0;
    int32_t fadingPointCount = 0;
    bool directionalShadows = false;
    bool directionalShadowMask = false;
    bool localShadowMask = false;
};

struct LightCullingParameters
{
    Vector3f forward;
    float forwardOffset; // -(forward . camera position)
    float farDistance;
    bool shadowsPossible; // the shadow distance exceeds the near distance
    uint32_t cullingMask;
};

// Whether the light can light anything the culling mask lets through.
bool IsLightValidToRender(const SharedLightData& data, uint32_t cullingMask) noexcept;
// The brightest light (a shadowed light counts 16 times) whose render mode is not 2; -1 when none.
// The first of equal lights wins.
int FindMainLightIndex(const SharedLightData* const* lights, int count) noexcept;
// Among the directional lights of the light list; with `onlyValid` only those valid to render.
Light* FindMainLight(bool onlyValid) noexcept;
dynamic_array<Light*> GetLightsOfTypeInLayer(int32_t type, int32_t layer) noexcept;

// The lights the camera's cull gathers before its jobs run.
struct CollectedLights
{
    CollectedLights() noexcept
        : directional(kMemTempJobAlloc), local(kMemTempJobAlloc), spheres(kMemTempJobAlloc),
          hasShadows(kMemTempJobAlloc)
    {
    }
    dynamic_array<SharedLightData*> directional; // not referenced: the lights live through the cull
    dynamic_array<SharedLightData*> local;
    dynamic_array<Vector4f> spheres; // centre and radius, parallel to `local`
    dynamic_array<uint8_t> hasShadows;
};

void CollectLights(uint32_t cullingMask, CollectedLights& collected) noexcept;
void AddDirectionalActiveLights(const CollectedLights& collected, ActiveLights& active) noexcept;
void SetupLightCullingParameters(const CullingParameters& camera,
                                 LightCullingParameters& parameters) noexcept;

// The camera's light cull: collection and directional records now, the local lights in jobs whose
// completion `fence` carries (empty when nothing was scheduled). `active` must not be read before
// the fence is synced.
void CullLights(const CullingParameters& camera, ActiveLights& active, JobFence& fence) noexcept;
