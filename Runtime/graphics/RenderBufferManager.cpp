#include "Runtime/graphics/RenderBufferManager.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;
RenderBufferManager* gInstalledRenderBufferManager = nullptr;

constexpr int kTempBufferHideFlags = 61;
// The player loop's step that collects the pool once per frame.
constexpr size_t kCollectTemporariesStep = 119;
constexpr int32_t kFrameCollectionMaxAge = 15;

void CollectTemporariesStep()
{
    if (gRenderBufferManager != nullptr)
        gRenderBufferManager->GarbageCollect(kFrameCollectionMaxAge);
}

// A finished scene load frees every temporary nobody holds.
void CollectTemporariesAfterLevelLoad()
{
    if (gRenderBufferManager != nullptr)
        gRenderBufferManager->GarbageCollect(0);
}

bool PoolIsPowerOfTwo(int32_t v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

RenderTexture* LiveTexture(int32_t instanceID) noexcept
{
    Object* object = Object::ResolveInstanceID(instanceID);
    return object != nullptr && object->GetType() == RenderTexture::GetTypeStatic()
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void DestroyTexture(int32_t instanceID) noexcept
{
    if (Object* object = Object::ResolveInstanceID(instanceID))
        DestroyObjectHighLevel(object, true);
}
} // namespace

bool RenderBufferManager::KeysMatch(const RenderTextureDesc& a, const RenderTextureDesc& b) noexcept
{
    return a.width == b.width && a.height == b.height && a.antiAliasing == b.antiAliasing &&
           a.volumeDepth == b.volumeDepth && a.colorFormat == b.colorFormat &&
           a.depthFormat == b.depthFormat && a.dimension == b.dimension && a.vrUsage == b.vrUsage &&
           ((a.flags ^ b.flags) & kKeyFlags) == 0;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                                  int32_t colorFormat, uint32_t usage, int32_t readWrite,
                                                  int32_t vrUsage, int32_t antiAliasing) noexcept
{
    return GetTempBufferWithVolume(width, height, 1, depthFormat, colorFormat, usage, readWrite, vrUsage,
                                   antiAliasing);
}

RenderTexture* RenderBufferManager::GetTempBufferWithVolume(int32_t width, int32_t height,
                                                            int32_t volumeDepth, int32_t depthFormat,
                                                            int32_t colorFormat, uint32_t usage,
                                                            int32_t readWrite, int32_t vrUsage,
                                                            int32_t antiAliasing) noexcept
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    desc.dimension = (usage & kTempBufferCube) != 0      ? kTexDimCUBE
                     : (usage & kTempBuffer2DArray) != 0 ? kTexDim2DArray
                                                         : kTexDim2D;
    desc.shadowSamplingMode = 2;
    desc.vrUsage = vrUsage;
    desc.flags = kRTGenerateMips | kRTFlipProjection;
    if (readWrite != 1)
        desc.flags |= kRTSRGB;
    if ((usage & kTempBufferCreateOnDemand) != 0)
        desc.flags |= kRTCreateOnDemand;
    if ((usage & kTempBufferDepthSurfaceOption) != 0)
        desc.flags |= kRTDepthSurfaceOption;
    if ((usage & kTempBufferRandomWrite) != 0)
        desc.flags |= kRTRandomWrite;
    return GetTempBufferFromDesc(desc);
}

RenderTexture* RenderBufferManager::GetTempBufferFromDesc(RenderTextureDesc& desc) noexcept
{
    if (IsGfxDevice())
    {
        if (desc.colorFormat == kRTFormatDefaultHDR)
            desc.colorFormat = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
        else if (desc.colorFormat == kRTFormatDefault)
            desc.colorFormat = GetGfxDevice().GetDefaultRenderTextureFormat();
    }
    const int32_t hdrFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : -1;
    if (GetActiveColorSpace() != 1 || desc.colorFormat == hdrFormat)
        desc.flags &= ~uint32_t(kRTSRGB);

    if (desc.width < 1 || desc.height < 1)
    {
        if (desc.dimension == kTexDimCUBE)
            return nullptr;
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return nullptr;
        const RectInt viewport = RoundRectToInt(camera->GetScreenViewportRect(false));
        desc.width = desc.width < 0 ? viewport.width / -desc.width : viewport.width;
        desc.height = desc.height < 0 ? viewport.height / -desc.height : viewport.height;
    }
    if (desc.dimension == kTexDimCUBE && (desc.width != desc.height || !PoolIsPowerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing != 1 && desc.antiAliasing != 2 && desc.antiAliasing != 4 && desc.antiAliasing != 8)
        return nullptr;

    for (std::list<FreeEntry>::iterator it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        if (!KeysMatch(it->desc, desc))
            continue;
        RenderTexture* texture = LiveTexture(it->instanceID);
        if (texture == nullptr)
            continue;
        m_Taken[it->instanceID] = it->desc;
        m_Free.erase(it);
        --m_FreeCount;
        GLTextureSettings settings;
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->SetSettingsAndApply(settings);
        const uint32_t onDemand = desc.flags & kRTCreateOnDemand;
        texture->SetFlags((texture->GetFlags() & ~uint32_t(kRTCreateOnDemand)) | onDemand);
        if (onDemand != 0)
            texture->DiscardContents();
        texture->SetTexelSizeYSign(true);
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height);
    texture->SetName(name);
    texture->SetRenderTextureDesc(desc);
    texture->AfterLoad(4);
    if ((desc.flags & kRTCreateOnDemand) == 0)
        texture->Create();
    m_Taken[texture->GetInstanceID()] = desc;
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture) noexcept
{
    if (texture == nullptr)
        return;
    std::map<int32_t, RenderTextureDesc>::iterator found = m_Taken.find(texture->GetInstanceID());
    if (found == m_Taken.end())
    {
        LogMessage("Attempting to release RenderTexture that were not gotten as a temp buffer", 0, "",
                   __LINE__, kError, texture->GetInstanceID(), 0, nullptr);
        return;
    }
    m_Free.push_back(FreeEntry{m_FrameCounter, found->first, found->second});
    ++m_FreeCount;
    m_Taken.erase(found);
}

void RenderBufferManager::GarbageCollect(int32_t maxAge) noexcept
{
    ++m_FrameCounter;
    for (std::list<FreeEntry>::iterator it = m_Free.begin(); it != m_Free.end();)
    {
        const int32_t age = m_FrameCounter - it->frame;
        if (age > maxAge || age < 0)
        {
            const int32_t instanceID = it->instanceID;
            it = m_Free.erase(it);
            --m_FreeCount;
            DestroyTexture(instanceID);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup() noexcept
{
    std::map<int32_t, RenderTextureDesc> taken;
    taken.swap(m_Taken);
    std::list<FreeEntry> free;
    free.swap(m_Free);
    m_FreeCount = 0;
    for (const auto& entry : taken)
        DestroyTexture(entry.first);
    for (const FreeEntry& entry : free)
        DestroyTexture(entry.instanceID);
}

void InitializeRenderBufferManager() noexcept
{
    if (gRenderBufferManager == nullptr)
    {
        gRenderBufferManager = VEMRO_NEW(RenderBufferManager, kMemRenderer)();
        GetGlobalCallbacks().afterLevelLoad.Register(&CollectTemporariesAfterLevelLoad);
    }
    if (PlayerLoopCallbacks[kCollectTemporariesStep] == nullptr)
        PlayerLoopCallbacks[kCollectTemporariesStep] = &CollectTemporariesStep;
}

void CleanupRenderBufferManager() noexcept
{
    if (PlayerLoopCallbacks[kCollectTemporariesStep] == &CollectTemporariesStep)
        PlayerLoopCallbacks[kCollectTemporariesStep] = nullptr;
    if (gRenderBufferManager == nullptr)
        return;
    GetGlobalCallbacks().afterLevelLoad.Unregister(&CollectTemporariesAfterLevelLoad);
    gRenderBufferManager->Cleanup();
    VEMRO_DELETE(gRenderBufferManager, kMemRenderer);
}

RenderBufferManager* GetRenderBufferManagerPtr() noexcept
{
    return gInstalledRenderBufferManager != nullptr ? gInstalledRenderBufferManager : gRenderBufferManager;
}

void SetRenderBufferManager(RenderBufferManager* manager) noexcept
{
    gInstalledRenderBufferManager = manager;
}

RenderBufferManager& GetRenderBufferManager() noexcept
{
    if (gInstalledRenderBufferManager != nullptr)
        return *gInstalledRenderBufferManager;
    if (gRenderBufferManager == nullptr)
        InitializeRenderBufferManager();
    return *gRenderBufferManager;
}
