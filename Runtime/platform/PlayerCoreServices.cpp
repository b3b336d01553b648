#include "Runtime/platform/PlayerCoreServices.h"

#include <unistd.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/utilities/LogMessageOnce.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
// The player loop's renderer update pass.
constexpr size_t kRendererUpdateStep = 81;

PresentParameters s_PresentParameters = {};
} // namespace

void UnloadBeforeLevelLoad() noexcept
{
    GetGlobalCallbacks().beforeLevelLoadCleanup.Invoke();
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearLogMessagesOnce();
    if (morlat_domain_get() != nullptr)
        morlat_gc_collect(2);
    if (PlayerLoopStepFunction rendererUpdate = PlayerLoopCallbacks[kRendererUpdateStep])
        rendererUpdate();
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->ClearCallsWithMode(DelayedCallManager::kAfterLoadingCompleted);
}

AssetBundle* GetAssetBundleFromInstanceID(int32_t instanceID) noexcept
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if (InstanceIDMap* map = Object::GetInstanceIDMap())
    {
        InstanceIDMap::const_iterator found = map->find(instanceID);
        if (found != map->end())
            object = found->second;
    }
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    // Any object may carry the identifier; only an asset bundle may be used as one.
    if (object == nullptr || !object->IsDerivedFrom(AssetBundle::GetTypeStatic()))
        return nullptr;
    return static_cast<AssetBundle*>(object);
}

void ReleaseResourceFile(AssetBundle* bundle, bool unloadAllObjects) noexcept
{
    if (bundle == nullptr)
        return;
    AssetBundle* registered = GetAssetBundleFromInstanceID(bundle->GetInstanceID());
    UnloadAssetBundle(registered != nullptr ? registered : bundle, unloadAllObjects);
}

void CollectObjectIDsOfType(const TypeRTTI* type, dynamic_array<int32_t>& out) noexcept
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfTypeInMap(type, objects, false);
    constexpr int kSkippedHideFlag = 4;
    for (Object* object : objects)
    {
        if (object->IsPersistent() || (object->GetHideFlags() & kSkippedHideFlag) != 0)
            continue;
        out.push_back(object->GetInstanceID());
    }
}

void SleepTenMilliseconds() noexcept
{
    usleep(10000);
}

const PresentParameters& GetPresentParameters() noexcept
{
    return s_PresentParameters;
}

bool IsVRSupportEnabled() noexcept
{
    return false;
}

void SetRunInBackground(bool) noexcept {}
