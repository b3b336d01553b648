#include "Runtime/lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/geometry/PolygonClipping.h"
#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightManager.h"

namespace
{
const int kMinLightsPerJob = 16;
const int kMaxLightCullingJobs = 16;

float Luminance(const SharedLightData& data) noexcept
{
    const ColorRGBAf& c = data.m_Color;
    return data.m_Intensity * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

void CopyBakingOutput(const SharedLightData& data, ActiveLight& record) noexcept
{
    record.probeOcclusionLightIndex = data.m_ProbeOcclusionLightIndex;
    record.occlusionMaskChannel = data.m_OcclusionMaskChannel;
    record.lightmappingMask = data.m_LightmappingMask;
    record.bakeType = GetLightmapBakeType(data);
    record.cullingMask = data.m_CullingMask;
    record.hasCookie = data.m_HasCookie;
    record.renderMode = data.m_RenderMode;
    record.lightType = data.m_Type;
    record.luminance = Luminance(data);
}

void InitDirectionalActiveLight(SharedLightData& data, ActiveLight& record) noexcept
{
    data.AddRef();
    record = ActiveLight{};
    record.lightData = &data;
    record.shadowIndex = -1;
    record.isShadowCandidate = true;
    record.isOnScreen = true;
    CopyBakingOutput(data, record);
    const float infinity = std::numeric_limits<float>::infinity();
    record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
    record.eyeRects[0] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    record.eyeRects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    TakeTextureSnapshot(record.cookie, data.ResolveCookie(), true);
    record.isFading = false;
    record.fade = 1.0f;
}

bool UsesShadowMask(const SharedLightData& data) noexcept
{
    return (data.m_LightmappingMask & kLightmappingMaskShadowMaskBit) != 0;
}

// Everything one camera's local-light jobs read and write. Lives from scheduling until the
// assembly job frees it.
struct LightCullingJobData
{
    LightCullingJobData() noexcept
        : lights(kMemTempJobAlloc), spheres(kMemTempJobAlloc), hasShadows(kMemTempJobAlloc),
          rangeVisible(kMemTempJobAlloc), rangeFading(kMemTempJobAlloc), rangeFades(kMemTempJobAlloc),
          eyeMasks(kMemTempJobAlloc), eyeRects(kMemTempJobAlloc), visible(kMemTempJobAlloc),
          fading(kMemTempJobAlloc), fades(kMemTempJobAlloc), callbackRecords(kMemTempJobAlloc)
    {
    }

    CullingParameters camera;
    LightCullingParameters parameters;
    dynamic_array<SharedLightData*> lights; // referenced for the jobs' lifetime
    dynamic_array<Vector4f> spheres;
    dynamic_array<uint8_t> hasShadows;
    BlockRange ranges[kMaxLightCullingJobs];
    int rangeCount = 0;
    int32_t rangeVisibleCount[kMaxLightCullingJobs] = {};
    int32_t rangeFadingCount[kMaxLightCullingJobs] = {};
    dynamic_array<int32_t> rangeVisible; // each range writes only its own slice
    dynamic_array<int32_t> rangeFading;
    dynamic_array<float> rangeFades;
    dynamic_array<uint8_t> eyeMasks;
    dynamic_array<Rectf> eyeRects; // two per light
    dynamic_array<int32_t> visible;
    dynamic_array<int32_t> fading;
    dynamic_array<float> fades;
    dynamic_array<ActiveLight> callbackRecords; // spot records first, then point records
    int32_t callbackCounts[2] = {};
    ActiveLights* active = nullptr;
};

void AppendPolygon(Vector3f* points, uint8_t* counts, int& pointCount, int& polygonCount,
                   std::initializer_list<Vector3f> polygon) noexcept
{
    for (const Vector3f& p : polygon)
        points[pointCount++] = p;
    counts[polygonCount++] = uint8_t(polygon.size());
}

// Fills the light's eye rectangles; returns its eye mask (bit e: eye e sees something).
uint8_t ComputeLightScreenRects(const SharedLightData& light, const Vector4f& sphere,
                                const CullingParameters& camera, Rectf rects[2]) noexcept
{
    Vector3f points[24];
    uint8_t counts[6];
    int pointCount = 0;
    int polygonCount = 0;
    if (light.m_Type == kLightPoint)
    {
        const float r = light.m_Range;
        Vector3f c[8];
        GetAABBCorners(AABB(light.m_LocalToWorld.GetPosition(), Vector3f(r, r, r)), c);
        AppendPolygon(points, counts, pointCount, polygonCount, {c[0], c[2], c[6], c[4]});
        AppendPolygon(points, counts, pointCount, polygonCount, {c[1], c[5], c[7], c[3]});
        AppendPolygon(points, counts, pointCount, polygonCount, {c[0], c[4], c[5], c[1]});
        AppendPolygon(points, counts, pointCount, polygonCount, {c[2], c[3], c[7], c[6]});
        AppendPolygon(points, counts, pointCount, polygonCount, {c[0], c[1], c[3], c[2]});
        AppendPolygon(points, counts, pointCount, polygonCount, {c[4], c[6], c[7], c[5]});
    }
    else if (light.m_Type == kLightSpot)
    {
        Vector3f p[5];
        GetSpotPyramidPoints(light.m_LocalToWorld, light.m_Range, light.m_CotanHalfSpotAngle, p);
        AppendPolygon(points, counts, pointCount, polygonCount, {p[1], p[2], p[3], p[4]});
        AppendPolygon(points, counts, pointCount, polygonCount, {p[0], p[1], p[2]});
        AppendPolygon(points, counts, pointCount, polygonCount, {p[0], p[2], p[3]});
        AppendPolygon(points, counts, pointCount, polygonCount, {p[0], p[3], p[4]});
        AppendPolygon(points, counts, pointCount, polygonCount, {p[0], p[4], p[1]});
    }

    // The near plane, moved slightly forward so that geometry on it is kept.
    const Vector3f& forward = camera.forward;
    const float p = Dot(forward, camera.position + forward * camera.nearDistance);
    const Plane nearPlane(forward, -p - 0.0001f * (light.m_Range + std::fabs(p)));

    uint8_t mask = 0;
    const int eyeCount = camera.stereo ? 2 : 1;
    for (int eye = 0; eye < eyeCount; ++eye)
    {
        const Matrix4x4f& m = camera.stereo ? camera.stereoWorldToClip[eye] : camera.worldToClip;
        MinMaxAABB bounds;
        if (polygonCount > 0)
            CalculateProjectedPolygonsRect(points, counts, polygonCount, nearPlane, m, bounds);
        if (bounds.m_Min.x < bounds.m_Max.x && bounds.m_Min.y < bounds.m_Max.y)
        {
            rects[eye] =
                Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f,
                      (bounds.m_Max.x - bounds.m_Min.x) * 0.5f, (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
            mask |= uint8_t(1u << eye);
        }
        else
            rects[eye] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    (void)sphere;
    return mask;
}

void CullLightsJob(void* userData, unsigned rangeIndex)
{
    LightCullingJobData& job = *static_cast<LightCullingJobData*>(userData);
    const BlockRange& range = job.ranges[rangeIndex];
    int32_t visibleCount = 0;
    int32_t fadingCount = 0;
    for (uint64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
    {
        job.eyeMasks[i] = 0;
        const Vector4f& sphere = job.spheres[i];
        const Vector3f center(sphere.x, sphere.y, sphere.z);
        const float d = CalculateInsideDepth(center, job.camera.cullingPlanes, job.camera.cullingPlaneCount);
        const float r = sphere.w;
        if (d < r)
        {
            job.rangeVisible[range.startIndex + visibleCount++] = int32_t(i);
            job.eyeMasks[i] =
                ComputeLightScreenRects(*job.lights[i], sphere, job.camera, &job.eyeRects[2 * i]);
        }
        else if (d < 2.0f * r)
        {
            job.rangeFading[range.startIndex + fadingCount] = int32_t(i);
            job.rangeFades[range.startIndex + fadingCount] = 1.0f - (d - r) / r;
            ++fadingCount;
        }
    }
    job.rangeVisibleCount[rangeIndex] = visibleCount;
    job.rangeFadingCount[rangeIndex] = fadingCount;
}

void CombineLightCullingResults(void* userData)
{
    LightCullingJobData& job = *static_cast<LightCullingJobData*>(userData);
    for (int r = 0; r < job.rangeCount; ++r)
        for (int32_t k = 0; k < job.rangeVisibleCount[r]; ++k)
            job.visible.push_back(job.rangeVisible[job.ranges[r].startIndex + k]);
    for (int r = 0; r < job.rangeCount; ++r)
        for (int32_t k = 0; k < job.rangeFadingCount[r]; ++k)
        {
            job.fading.push_back(job.rangeFading[job.ranges[r].startIndex + k]);
            job.fades.push_back(job.rangeFades[job.ranges[r].startIndex + k]);
        }
}

void FillLocalActiveLight(const LightCullingJobData& job, SharedLightData& light, const Vector4f& sphere,
                          const Rectf* rects, bool stereo, bool visible, float fade,
                          ActiveLight& record) noexcept
{
    const CullingParameters& camera = job.camera;
    light.AddRef();
    record = ActiveLight{};
    record.lightData = &light;
    record.shadowIndex = -1;
    record.isOnScreen = visible;
    record.stereo = stereo;
    record.eyeRects[0] = rects[0];
    record.eyeRects[1] = stereo ? rects[1] : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    record.cookie = light.m_CookieSnapshot;
    CopyBakingOutput(light, record);
    record.boundingSphere = sphere;
    const Vector3f position = light.m_LocalToWorld.GetPosition();
    record.positionAndRange = Vector4f(position.x, position.y, position.z, light.m_Range);
    record.isFading = !visible;
    record.fade = fade;

    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float cameraDepth = Dot(camera.forward, camera.position);
    const float z = Dot(camera.forward, center) - cameraDepth;
    float nearest = z - radius;
    if (light.m_Type != kLightSpot)
    {
        record.bounds = AABB(center, Vector3f(radius, radius, radius));
        record.crossesNearPlane = camera.nearDistance * 1.001f >= z - radius * 1.27f;
        record.crossesFarPlane = camera.farDistance * 0.999f <= radius * 1.27f + z;
    }
    else
    {
        Vector3f p[5];
        GetSpotPyramidPoints(light.m_LocalToWorld, light.m_Range, light.m_CotanHalfSpotAngle, p);
        float minimum = std::numeric_limits<float>::infinity();
        float maximum = -minimum;
        MinMaxAABB box;
        for (const Vector3f& point : p)
        {
            const float depth = Dot(camera.forward, point) - cameraDepth;
            minimum = std::min(minimum, depth);
            maximum = std::max(maximum, depth);
            box.Encapsulate(point);
        }
        record.crossesNearPlane = camera.nearDistance * 1.001f >= minimum;
        record.crossesFarPlane = camera.farDistance * 0.999f <= maximum;
        nearest = std::max(nearest, minimum);
        if (camera.farDistance < nearest)
        {
            record.isOnScreen = false;
            record.eyeRects[0] = record.eyeRects[1] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        record.bounds = AABB(box.GetCenter(), box.GetExtent());
    }

    record.isShadowCandidate =
        nearest < camera.shadowDistance && job.parameters.shadowsPossible && record.isOnScreen;
    if (record.isShadowCandidate && camera.hasShadowCullSphere)
    {
        const float reach = radius + camera.shadowCullRadius;
        record.isShadowCandidate = SqrMagnitude(center - camera.shadowCullCenter) <= reach * reach;
    }
}

void AssembleLocalActiveLights(void* userData)
{
    LightCullingJobData& job = *static_cast<LightCullingJobData*>(userData);
    ActiveLights& active = *job.active;
    active.localShadowMask = false;
    const int32_t types[2] = {kLightSpot, kLightPoint};

    int32_t callbackOffset = 0;
    for (int t = 0; t < 2; ++t)
    {
        const size_t before = active.lights.size();
        for (int32_t index : job.visible)
        {
            SharedLightData& light = *job.lights[index];
            if (light.m_Type != types[t])
                continue;
            if (job.eyeMasks[index] != 0)
            {
                ActiveLight& record = active.lights.emplace_back();
                FillLocalActiveLight(job, light, job.spheres[index], &job.eyeRects[2 * index],
                                     job.camera.stereo, true, 1.0f, record);
                active.localShadowMask |= UsesShadowMask(light);
            }
            else
            {
                // Inside the frustum yet covering no pixel: kept for objects it may still reach.
                job.fading.push_back(index);
                job.fades.push_back(1.0f);
            }
        }
        for (int32_t k = 0; k < job.callbackCounts[t]; ++k)
        {
            ActiveLight copy = job.callbackRecords[callbackOffset + k];
            copy.lightData->AddRef();
            active.lights.push_back(copy);
        }
        callbackOffset += job.callbackCounts[t];
        (t == 0 ? active.visibleSpotCount : active.visiblePointCount) =
            int32_t(active.lights.size() - before);
    }

    const Rectf noRects[2] = {Rectf(0.0f, 0.0f, 0.0f, 0.0f), Rectf(0.0f, 0.0f, 0.0f, 0.0f)};
    for (int t = 0; t < 2; ++t)
    {
        const size_t before = active.lights.size();
        for (size_t k = 0; k < job.fading.size(); ++k)
        {
            const int32_t index = job.fading[k];
            SharedLightData& light = *job.lights[index];
            if (light.m_Type != types[t])
                continue;
            ActiveLight& record = active.lights.emplace_back();
            FillLocalActiveLight(job, light, job.spheres[index], noRects, false, false, job.fades[k], record);
        }
        (t == 0 ? active.fadingSpotCount : active.fadingPointCount) = int32_t(active.lights.size() - before);
    }

    for (ActiveLight& record : job.callbackRecords)
        record.lightData->Release();
    for (SharedLightData* light : job.lights)
        light->Release();
    DeleteWithLabel(&job, kMemTempJobAlloc);
}
} // namespace

void ActiveLights::Clear() noexcept
{
    for (ActiveLight& record : lights)
        record.lightData->Release();
    lights.clear();
    hasMainLight = false;
    directionalCount = visibleSpotCount = visiblePointCount = fadingSpotCount = fadingPointCount = 0;
    directionalShadows = directionalShadowMask = localShadowMask = false;
}

bool IsLightValidToRender(const SharedLightData& data, uint32_t cullingMask) noexcept
{
    if (GetLightmapBakeType(data) == kLightBaked || (cullingMask & data.m_CullingMask) == 0 ||
        data.m_Intensity < 0.001f)
        return false;
    if (data.m_Type == kLightPoint)
        return data.m_Range >= 1e-8f;
    if (data.m_Type == kLightSpot)
        return data.m_Range >= 0.001f && data.m_SpotAngle >= 0.001f;
    return true;
}

int FindMainLightIndex(const SharedLightData* const* lights, int count) noexcept
{
    float best = -1.0f;
    int candidate = -1;
    for (int i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        float value = Luminance(light);
        if (light.m_Shadows.m_Type != 0)
            value *= 16.0f;
        if (light.m_RenderMode != 2 && value > best)
        {
            best = value;
            candidate = i;
        }
    }
    return candidate;
}

Light* FindMainLight(bool onlyValid) noexcept
{
    dynamic_array<Light*> lights(kMemTempAlloc);
    dynamic_array<const SharedLightData*> data(kMemTempAlloc);
    ForEachRegisteredLight(
        [&](Light& light)
        {
            const SharedLightData& d = light.GetLightData();
            if (d.m_Type != kLightDirectional || (onlyValid && !IsLightValidToRender(d, 0xFFFFFFFFu)))
                return;
            lights.push_back(&light);
            data.push_back(&d);
        });
    const int index = FindMainLightIndex(data.data(), int(data.size()));
    return index < 0 ? nullptr : lights[index];
}

dynamic_array<Light*> GetLightsOfTypeInLayer(int32_t type, int32_t layer) noexcept
{
    dynamic_array<Light*> result(kMemTempAlloc);
    ForEachRegisteredLight(
        [&](Light& light)
        {
            const SharedLightData& d = light.GetLightData();
            if (d.m_Type == type && (d.m_CullingMask & (1u << (layer & 31))) != 0)
                result.push_back(&light);
        });
    return result;
}

void CollectLights(uint32_t cullingMask, CollectedLights& collected) noexcept
{
    ForEachRegisteredLight(
        [&](Light& light)
        {
            SharedLightData& d = light.GetLightData();
            if (!IsLightValidToRender(d, cullingMask))
                return;
            if (d.m_Type == kLightDirectional)
            {
                collected.directional.push_back(&d);
                return;
            }
            if (d.m_Type != kLightSpot && d.m_Type != kLightPoint)
            {
                LogMessage("Unsupported light type", 0, "", __LINE__, kError, light.GetInstanceID(), 0,
                           nullptr);
                return;
            }
            const Vector3f center = d.m_LocalToWorld.GetPosition();
            float radius = d.m_Range;
            if (d.m_Type == kLightSpot)
                radius *= d.m_InvCosHalfSpotAngle;
            collected.local.push_back(&d);
            collected.spheres.push_back(Vector4f(center.x, center.y, center.z, radius));
            collected.hasShadows.push_back(d.m_Shadows.m_Type != 0 ? 1 : 0);
        });
}

void AddDirectionalActiveLights(const CollectedLights& collected, ActiveLights& active) noexcept
{
    active.directionalShadows = false;
    active.directionalShadowMask = false;
    const int count = int(collected.directional.size());
    const int main = FindMainLightIndex(collected.directional.data(), count);
    if (main >= 0)
    {
        SharedLightData& light = *collected.directional[main];
        InitDirectionalActiveLight(light, active.lights.emplace_back());
        active.directionalShadowMask = UsesShadowMask(light);
    }
    active.hasMainLight = main >= 0;
    for (int i = 0; i < count; ++i)
    {
        SharedLightData& light = *collected.directional[i];
        if (light.m_Shadows.m_Type != 0)
            active.directionalShadows = true;
        if (i == main)
            continue;
        InitDirectionalActiveLight(light, active.lights.emplace_back());
        active.directionalShadowMask |= UsesShadowMask(light);
    }
    active.directionalCount = int32_t(active.lights.size());
}

void SetupLightCullingParameters(const CullingParameters& camera, LightCullingParameters& parameters) noexcept
{
    parameters.forward = camera.forward;
    parameters.forwardOffset = -Dot(camera.forward, camera.position);
    parameters.farDistance = camera.farDistance;
    parameters.shadowsPossible = camera.shadowDistance > camera.nearDistance;
    parameters.cullingMask = camera.cullingMask;
}

void CullLights(const CullingParameters& camera, ActiveLights& active, JobFence& fence) noexcept
{
    ListElement* list = GetLightList();
    LightCullingCallbackArray& callbacks = GetGlobalCallbacks().lightCulling;
    const bool noLights = list == nullptr || list->GetNext() == list;
    if (noLights && callbacks.GetNumRegistered() == 0)
    {
        active.hasMainLight = false;
        active.directionalShadows = false;
        return;
    }

    CollectedLights collected;
    CollectLights(camera.cullingMask, collected);
    AddDirectionalActiveLights(collected, active);

    LightCullingJobData* job = VEMRO_NEW(LightCullingJobData, kMemTempJobAlloc)();
    job->camera = camera;
    SetupLightCullingParameters(camera, job->parameters);
    job->active = &active;

    // Callback records of each type, spot lights first.
    const int32_t types[2] = {kLightSpot, kLightPoint};
    for (int t = 0; t < 2; ++t)
    {
        int32_t added = 0;
        callbacks.Invoke(camera, job->callbackRecords, added, types[t]);
        job->callbackCounts[t] = added;
    }

    const int count = int(collected.local.size());
    job->lights = collected.local;
    for (SharedLightData* light : job->lights)
        light->AddRef();
    job->spheres = collected.spheres;
    job->hasShadows = collected.hasShadows;
    job->rangeVisible.resize_uninitialized(size_t(count));
    job->rangeFading.resize_uninitialized(size_t(count));
    job->rangeFades.resize_uninitialized(size_t(count));
    job->eyeMasks.resize_initialized(size_t(count), 0);
    job->eyeRects.resize_initialized(size_t(2 * count), Rectf(0.0f, 0.0f, 0.0f, 0.0f));

    JobFence culled;
    if (count > 0)
    {
        job->rangeCount = SplitIntoBlockRangesMinPerJob(job->ranges, count, kMinLightsPerJob);
        ScheduleJobForEach(culled, &CullLightsJob, job, unsigned(job->rangeCount),
                           &CombineLightCullingResults);
    }
    ScheduleJobDepends(fence, &AssembleLocalActiveLights, job, culled);
}
