#pragma once
// What a coroutine may yield to tell the engine when it runs next, and the handle of a running
// coroutine. The engine reads these by class: a yielded WaitForSeconds is matched by class and
// its single float field read, so that field stays the class's only one. A Coroutine and an
// AsyncOperation keep their native record's address in their first field; they are made by the
// engine without a constructor. Their finalizers run on the runtime's finalizer thread, where no
// engine state may be touched: each keeps its object with a strong handle and posts the release
// to the runtime's main-thread queue, which the scripting bridge drains once per frame.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

class AssetBundle;

class YieldInstruction : public System::Object
{
    MORLAT_CLASS(YieldInstruction, System::Object, "VemroEngine.dll", "VemroEngine", "YieldInstruction")
    YieldInstruction() = default;
};

// Resumes the coroutine after the time, counted in scaled frame time; 0 means the next frame.
class WaitForSeconds final : public YieldInstruction
{
    MORLAT_CLASS(WaitForSeconds, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForSeconds")
    MORLAT_MEMBERS(WaitForSeconds);
    explicit WaitForSeconds(float seconds) noexcept : m_Seconds(seconds) {}

    float m_Seconds; // 4 bytes: the engine reads it by position
};

// Resumes the coroutine at the end of the next fixed step (of this one, from FixedUpdate).
class WaitForFixedUpdate final : public YieldInstruction
{
    MORLAT_CLASS(WaitForFixedUpdate, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForFixedUpdate")
    WaitForFixedUpdate() = default;
};

// Resumes the coroutine once the frame is rendered, before it is shown.
class WaitForEndOfFrame final : public YieldInstruction
{
    MORLAT_CLASS(WaitForEndOfFrame, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForEndOfFrame")
    WaitForEndOfFrame() = default;
};

// A running coroutine, as StartCoroutine returns it; yielding it waits until it has finished.
class Coroutine final : public YieldInstruction
{
    MORLAT_CLASS(Coroutine, YieldInstruction, "VemroEngine.dll", "VemroEngine", "Coroutine")
    MORLAT_MEMBERS(Coroutine);

    // Runs on the finalizer thread; the release follows on the main thread.
    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native coroutine

private:
    friend struct MainThreadRelease;
    void ReleaseCoroutine();
};

// An engine operation that runs over several frames; yielding it waits until it is done.
class AsyncOperation : public YieldInstruction
{
    MORLAT_CLASS(AsyncOperation, YieldInstruction, "VemroEngine.dll", "VemroEngine", "AsyncOperation")
    MORLAT_MEMBERS(AsyncOperation);
    AsyncOperation() = default;

    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);

    // Runs on the finalizer thread; the wrapper's reference to the native operation is dropped on
    // the main thread.
    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native operation, 0 for none

private:
    friend struct MainThreadRelease;
    void InternalDestroy();
    void ReleaseOperation();
};

// The engine's bundle load; the bundle once it is done (null before).
class AssetBundleCreateRequest final : public AsyncOperation
{
    MORLAT_CLASS(AssetBundleCreateRequest, AsyncOperation, "VemroEngine.dll", "VemroEngine",
                 "AssetBundleCreateRequest")
    MORLAT_MEMBERS(AssetBundleCreateRequest);
    AssetBundleCreateRequest() = default;

    morlat::Ref<AssetBundle> get_assetBundle();
    void DisableCompatibilityChecks();
};

// An asset load from a bundle: the asset, or every asset the load found.
class AssetBundleRequest final : public AsyncOperation
{
    MORLAT_CLASS(AssetBundleRequest, AsyncOperation, "VemroEngine.dll", "VemroEngine", "AssetBundleRequest")
    MORLAT_MEMBERS(AssetBundleRequest);
    AssetBundleRequest() = default;

    morlat::Ref<VemroEngine::Object> get_asset();
    morlat::Ref<morlat::Array<morlat::Ref<VemroEngine::Object>>> get_allAssets();
};

// A wait the engine polls once a frame through the enumerator: the coroutine goes on once
// keepWaiting turns false.
class CustomYieldInstruction : public System::Object, public System::Collections::IEnumerator
{
    MORLAT_CLASS(CustomYieldInstruction, System::Object, "VemroEngine.dll", "VemroEngine",
                 "CustomYieldInstruction")
    MORLAT_MEMBERS(CustomYieldInstruction);
    MORLAT_INTERFACES(CustomYieldInstruction, System::Collections::IEnumerator);
    CustomYieldInstruction() = default;

    virtual bool get_keepWaiting() = 0;

    morlat::Ref<System::Object> get_Current() override { return nullptr; }
    bool MoveNext() override { return get_keepWaiting(); }
    void Reset() override {}
};

// Waits in real time, whatever the time scale; the deadline is fixed when it is made.
class WaitForSecondsRealtime final : public CustomYieldInstruction
{
    MORLAT_CLASS(WaitForSecondsRealtime, CustomYieldInstruction, "VemroEngine.dll", "VemroEngine",
                 "WaitForSecondsRealtime")
    MORLAT_MEMBERS(WaitForSecondsRealtime);
    explicit WaitForSecondsRealtime(float time);

    bool get_keepWaiting() override;

    float waitTime; // 4 bytes: the real time since start-up to wait for
};

// A loaded bundle of assets.
class AssetBundle final : public VemroEngine::Object
{
    MORLAT_CLASS(AssetBundle, VemroEngine::Object, "VemroEngine.dll", "VemroEngine", "AssetBundle")
    MORLAT_MEMBERS(AssetBundle);
    AssetBundle() = default;

    static morlat::Ref<AssetBundle> LoadFromFile(morlat::Ref<System::String> path, uint32_t crc,
                                                 uint64_t offset);
    static morlat::Ref<AssetBundle> LoadFromFile(morlat::Ref<System::String> path);
    // A null name, an empty name and a null type are refused in that order, before any native call.
    morlat::Ref<VemroEngine::Object> LoadAsset(morlat::Ref<System::String> name,
                                               morlat::Ref<System::Type> type);
    morlat::Ref<morlat::Array<morlat::Ref<VemroEngine::Object>>>
    LoadAllAssets(morlat::Ref<System::Type> type);
    void Unload(bool unloadAllLoadedObjects);

private:
    morlat::Ref<VemroEngine::Object> LoadAsset_Internal(morlat::Ref<System::String> name,
                                                        morlat::Ref<System::Type> type);
    morlat::Ref<morlat::Array<morlat::Ref<VemroEngine::Object>>>
    LoadAssetWithSubAssets_Internal(morlat::Ref<System::String> name, morlat::Ref<System::Type> type);
};

} // namespace VemroEngine
