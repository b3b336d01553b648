#include "Runtime/graphics/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/lighting/RendererScene.h"

namespace
{
uint32_t gLODProviderCount = 0;
LODGroupManager* gLODGroupManager = nullptr;

uint32_t FloatBits(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits) noexcept
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool IsAnimationTag(uint32_t parameter) noexcept
{
    return parameter == kLODFadeAnimate || parameter == kLODFadeAnimateBeyond;
}

void WarnAbout(const char* text, const LODGroup& group) noexcept
{
    (void)group;
    LogMessage(text, 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
}
// The manager lives as long as the rendering module.
RuntimeInitializeAndCleanup gLODGroupManagerLifetime([](void*) { InitializeLODGroupManager(); },
                                                     [](void*) { CleanupLODGroupManager(); });
} // namespace

uint32_t CreateLODProviderIdentifier() noexcept
{
    return ++gLODProviderCount;
}

void ReleaseLODProviderIdentifier(uint32_t identifier) noexcept
{
    // Identifiers index every camera's provider list: only the newest may be handed back, so the
    // others keep their slots.
    if (identifier != 0 && identifier == gLODProviderCount)
        --gLODProviderCount;
}

uint32_t GetLODProviderCount() noexcept
{
    return gLODProviderCount;
}

void InitializeLODGroupManager() noexcept
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = new LODGroupManager();
}

void CleanupLODGroupManager() noexcept
{
    delete gLODGroupManager;
    gLODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManagerPtr() noexcept
{
    return gLODGroupManager;
}

void PrepareLODProviders(const Camera&, dynamic_array<LODGroupManager*>& providers, bool) noexcept
{
    // No terrain providers exist in this build: the skip flag changes nothing yet.
    providers.clear();
    providers.resize_initialized(GetLODProviderCount(), nullptr);
    if (!providers.empty())
        providers[0] = gLODGroupManager;
}

LODGroupManager::LODGroupManager() noexcept
    : m_ProviderIdentifier(CreateLODProviderIdentifier() - 1), m_Records(kMemRenderer),
      m_CameraData(kMemRenderer)
{
    m_Records.push_back(LODGroupRecord());
}

LODGroupManager::~LODGroupManager() noexcept
{
    for (PerCameraLODData* data : m_CameraData)
        delete data;
    ReleaseLODProviderIdentifier(m_ProviderIdentifier + 1);
}

int32_t LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint,
                                     float worldSize) noexcept
{
    if (m_Records.size() >= kLODGroupIndexLimit)
    {
        WarnAbout("Reaching maximum allowed number of LODGroups. Skipping.", group);
        return 0;
    }
    const int32_t index = int32_t(m_Records.size());
    m_Records.push_back(LODGroupRecord());
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
    for (PerCameraLODData* data : m_CameraData)
    {
        data->masks.push_back(0);
        data->fades.push_back(0.f);
    }
    m_Records[size_t(index)].forcedMask = 0;
    return index;
}

void LODGroupManager::UpdateLODGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint,
                                     float worldSize) noexcept
{
    LODGroupRecord& record = m_Records[size_t(index)];
    // A record has room for eight levels whatever the group holds.
    const int count = std::min(group.GetLODCount(), int(LODGroup::kMaxLODLevels));
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    record.owner = &group;
    record.lodCount = uint32_t(count);
    record.farthestDistance = 0.f;

    const int32_t fadeMode = group.GetFadeMode();
    bool billboardTail = false;
    if (count > 0)
    {
        const std::vector<Renderer*>& last = group.GetRenderers(count - 1);
        billboardTail =
            last.size() == 1 && last[0] != nullptr && last[0]->GetRendererType() == kRendererBillboard;
    }
    int positionCount = 0;
    if (fadeMode == kLODFadeModePosition)
        positionCount = billboardTail ? std::max(count - 2, 0) : count - 1;

    bool animate = group.GetAnimateCrossFading();
    if (animate && count == LODGroup::kMaxLODLevels)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Animated Cross-fading is disabled for LODGroups with %d LODs.",
                      count);
        WarnAbout(text, group);
        animate = false;
    }

    for (int i = 0; i < LODGroup::kMaxLODLevels; ++i)
    {
        record.distances[i] = 0.f;
        record.fadeParameters[i] = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        const LODGroup::LOD& lod = group.GetLOD(i);
        const float h = lod.screenRelativeHeight;
        record.distances[i] = worldSize / h;
        if (std::fabs(worldSize) > 0.000001f)
        {
            if (i >= positionCount && fadeMode != kLODFadeModeNone)
            {
                if (animate)
                    record.fadeParameters[i] = i > positionCount ? kLODFadeAnimateBeyond : kLODFadeAnimate;
                else if (const float w = lod.fadeTransitionWidth; w > 0.00001f)
                {
                    const float g = i == 0 ? 1.f : group.GetLOD(i - 1).screenRelativeHeight;
                    const float band = std::max(0.f, record.distances[i] - worldSize / (h + w * (g - h)));
                    record.fadeParameters[i] = FloatBits(band);
                }
            }
            else if (i < positionCount && fadeMode == kLODFadeModePosition)
                record.fadeParameters[i] = kLODFadePosition;
        }
        record.farthestDistance = std::max(record.farthestDistance, record.distances[i]);
    }
}

void LODGroupManager::RemoveLODGroup(int32_t index) noexcept
{
    const size_t last = m_Records.size() - 1;
    if (index <= 0 || size_t(index) > last)
        return;
    if (size_t(index) != last)
    {
        LODGroup* moved = m_Records[last].owner;
        m_Records[size_t(index)] = m_Records[last];
        if (moved != nullptr)
        {
            moved->SetManagerIndex(index);
            moved->WriteIndexToRenderers(index);
        }
    }
    m_Records.resize_uninitialized(last);
    for (PerCameraLODData* data : m_CameraData)
    {
        data->masks[size_t(index)] = data->masks[last];
        data->fades[size_t(index)] = data->fades[last];
        data->masks.resize_uninitialized(last);
        data->fades.resize_uninitialized(last);
    }
}

LODDataArray LODGroupManager::CalculateLODs(const LODParameters& parameters, const Camera& camera,
                                            double realTime, float deltaTime) noexcept
{
    PerCameraLODData* data = nullptr;
    for (PerCameraLODData* candidate : m_CameraData)
        if (candidate->camera == &camera)
            data = candidate;
    if (data == nullptr)
    {
        data = new PerCameraLODData();
        data->camera = &camera;
        data->masks.resize_initialized(m_Records.size(), 0);
        data->fades.resize_initialized(m_Records.size(), 0.f);
        m_CameraData.push_back(data);
    }
    // A camera rendered twice within a frame keeps its selection, so animated fades advance once.
    if (!data->updated || realTime - data->lastUpdate > 0.001)
    {
        data->lastUpdate = realTime;
        data->updated = true;
        ComputeLODs(parameters, *data, deltaTime);
    }
    LODDataArray result;
    result.masks = data->masks.data();
    result.fades = data->fades.data();
    result.count = uint32_t(m_Records.size());
    return result;
}

void LODGroupManager::ComputeLODs(const LODParameters& parameters, PerCameraLODData& data,
                                  float deltaTime) noexcept
{
    const float t = parameters.orthographic
                        ? parameters.orthoSize
                        : std::tan(parameters.fieldOfView / 360.f * 2.f * float(M_PI) * 0.5f);
    const float k = 2.f * t / m_LODBias;
    const int32_t startLevel = m_MaximumLODLevel;
    const uint8_t startMask = uint8_t(1u << std::clamp(m_MaximumLODLevel, 0, 7));
    const float step = deltaTime / m_CrossFadeDuration;
    data.fades[0] = 0.f;
    for (size_t i = 1; i < m_Records.size(); ++i)
    {
        const LODGroupRecord& record = m_Records[i];
        const float d = parameters.orthographic
                            ? k
                            : k * Magnitude(parameters.cameraPosition - record.worldReferencePoint);
        SelectLOD(record, startLevel, startMask, data.masks[i], data.fades[i], d, step);
    }
}

void LODGroupManager::SelectLOD(const LODGroupRecord& record, int32_t startLevel, uint8_t startMask,
                                uint8_t& mask, float& fade, float d, float step) noexcept
{
    if (record.forcedMask != 0)
    {
        mask = uint8_t(record.forcedMask);
        fade = 0.f;
        return;
    }
    const int32_t count = int32_t(record.lodCount);
    if (count <= startLevel || !(d < record.farthestDistance))
    {
        if (count > 0 && IsAnimationTag(record.fadeParameters[count - 1]))
        {
            // The last level fades out in time towards a pseudo level no renderer belongs to.
            const uint8_t lastLevel = uint8_t(1u << (count - 1));
            const uint8_t beyond = count < 8 ? uint8_t(1u << count) : uint8_t(0);
            if (step > 0.f && mask == lastLevel)
            {
                mask = uint8_t(lastLevel | beyond);
                fade = 1.f;
                return;
            }
            if (step > 0.f && mask == uint8_t(lastLevel | beyond))
            {
                fade -= step;
                if (fade > 0.f)
                    return;
            }
            mask = beyond;
            fade = 0.f;
            return;
        }
        mask = 0;
        fade = 0.f;
        return;
    }

    uint32_t levelMask = startMask;
    int32_t i = startLevel;
    while (i < count && d >= record.distances[i])
    {
        ++i;
        levelMask <<= 1;
    }
    if (i >= count)
    {
        mask = 0;
        fade = 0.f;
        return;
    }
    const uint8_t a = uint8_t(levelMask);
    const uint32_t parameter = record.fadeParameters[i];
    if (parameter == kLODFadePosition)
    {
        const float lower = i == 0 ? record.worldSize : record.distances[i - 1];
        const float range = record.distances[i] - lower;
        mask = a;
        // A band of no width has no position within it.
        fade = range != 0.f ? (d - lower) / range : 0.f;
        if (!std::isfinite(fade))
            fade = 0.f;
        return;
    }
    if (IsAnimationTag(parameter))
    {
        if (!AnimateCrossFade(parameter, a, mask, fade, step))
        {
            mask = a;
            fade = 0.f;
        }
        return;
    }
    const float w = BitsFloat(parameter);
    if (w > 0.f && record.distances[i] - d < w)
    {
        mask = uint8_t(a | a << 1);
        fade = (record.distances[i] - d) / w;
        return;
    }
    mask = a;
    fade = 0.f;
}

bool LODGroupManager::AnimateCrossFade(uint32_t tag, uint8_t a, uint8_t& mask, float& fade,
                                       float step) noexcept
{
    if (!(step > 0.f))
        return false;
    if ((tag & 2u) != 0)
    {
        const uint8_t finer = uint8_t(a >> 1);
        const uint8_t pair = uint8_t(a | finer);
        if (mask == finer)
        {
            mask = pair;
            fade = 1.f;
            return true;
        }
        if (mask == pair)
        {
            fade -= step;
            if (fade <= 0.f)
            {
                mask = a;
                fade = 0.f;
            }
            return true;
        }
    }
    const uint8_t coarser = uint8_t(a << 1);
    const uint8_t pair = uint8_t(a | coarser);
    if (mask == coarser)
    {
        mask = pair;
        fade = 0.f;
        return true;
    }
    if (mask == pair)
    {
        fade += step;
        if (fade >= 1.f)
        {
            mask = a;
            fade = 0.f;
        }
        return true;
    }
    return false;
}

void LODGroupManager::GarbageCollectCameraData(double realTime) noexcept
{
    for (size_t i = 0; i < m_CameraData.size();)
    {
        if (realTime - m_CameraData[i]->lastUpdate > m_CrossFadeDuration)
        {
            delete m_CameraData[i];
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
        }
        else
            ++i;
    }
}

void LODGroupManager::RemoveCamera(const Camera& camera) noexcept
{
    for (size_t i = 0; i < m_CameraData.size(); ++i)
        if (m_CameraData[i]->camera == &camera)
        {
            delete m_CameraData[i];
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
            return;
        }
}

float CalculateLODFade(uint8_t rendererMask, uint8_t groupMask, float fade) noexcept
{
    const int bits = std::popcount(unsigned(groupMask));
    if (bits == 1)
        return std::min(-fade, 0.f);
    if ((rendererMask & groupMask) == groupMask || bits > 2)
        return 0.f;
    const float g = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    const uint8_t finer = uint8_t(groupMask & -groupMask);
    return (rendererMask & finer) != 0 ? g : 1.f - g;
}

float CalculateSceneNodeLODFade(const SceneNode& node, const LODDataArray* lodData,
                                uint32_t providerCount) noexcept
{
    const uint8_t mask = uint8_t(node.lodIndexAndMask >> 16);
    const uint32_t provider = node.lodIndexAndMask & 0xffffu;
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    if (mask == 0 || group == 0 || lodData == nullptr || provider >= providerCount)
        return 0.f;
    const LODDataArray& data = lodData[provider];
    if (group >= data.count || data.masks == nullptr)
        return 0.f;
    return CalculateLODFade(mask, data.masks[group], data.fades[group]);
}
