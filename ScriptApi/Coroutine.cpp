#include "ScriptApi/Coroutine.h"

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/MainThreadRelease.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Time.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*)> gReleaseCoroutineSlot("VemroEngine.Coroutine::ReleaseCoroutine()");

WrapperSlot<bool (*)(System::Object*)> gOperationIsDoneSlot("VemroEngine.AsyncOperation::get_isDone()");
WrapperSlot<float (*)(System::Object*)> gOperationProgressSlot("VemroEngine.AsyncOperation::get_progress()");
WrapperSlot<int32_t (*)(System::Object*)>
    gOperationGetPrioritySlot("VemroEngine.AsyncOperation::get_priority()");
WrapperSlot<void (*)(System::Object*, int32_t)>
    gOperationSetPrioritySlot("VemroEngine.AsyncOperation::set_priority(System.Int32)");
WrapperSlot<bool (*)(System::Object*)>
    gOperationGetActivationSlot("VemroEngine.AsyncOperation::get_allowSceneActivation()");
WrapperSlot<void (*)(System::Object*, bool)>
    gOperationSetActivationSlot("VemroEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
WrapperSlot<void (*)(System::Object*)> gOperationDestroySlot("VemroEngine.AsyncOperation::InternalDestroy()");

WrapperSlot<System::Object* (*)(System::Object*)>
    gCreateRequestBundleSlot("VemroEngine.AssetBundleCreateRequest::get_assetBundle()");
WrapperSlot<void (*)(System::Object*)>
    gCreateRequestDisableChecksSlot("VemroEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()");
WrapperSlot<System::Object* (*)(System::Object*)>
    gBundleRequestAssetSlot("VemroEngine.AssetBundleRequest::get_asset()");
WrapperSlot<System::Array* (*)(System::Object*)>
    gBundleRequestAllAssetsSlot("VemroEngine.AssetBundleRequest::get_allAssets()");
WrapperSlot<System::Object* (*)(System::String*, uint32_t, uint64_t)> gBundleLoadFromFileSlot(
    "VemroEngine.AssetBundle::LoadFromFile(System.String,System.UInt32,System.UInt64)");
WrapperSlot<System::Object* (*)(System::Object*, System::String*, System::Object*)>
    gBundleLoadAssetSlot("VemroEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)");
WrapperSlot<System::Array* (*)(System::Object*, System::String*, System::Object*)>
    gBundleLoadWithSubAssetsSlot(
        "VemroEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)");
WrapperSlot<void (*)(System::Object*, bool)>
    gBundleUnloadSlot("VemroEngine.AssetBundle::Unload(System.Boolean)");

template <class T>
morlat::Ref<T> ResultAs(System::Object* result) noexcept
{
    return morlat::Ref<T>(static_cast<T*>(result));
}

using AssetArray = morlat::Array<morlat::Ref<VemroEngine::Object>>;

morlat::Ref<AssetArray> AssetArrayOf(System::Array* result) noexcept
{
    return morlat::Ref<AssetArray>(static_cast<AssetArray*>(result));
}
} // namespace

void Coroutine::Finalize()
{
    MainThreadRelease::Post<Coroutine, &Coroutine::ReleaseCoroutine>(this);
}

void Coroutine::ReleaseCoroutine()
{
    gReleaseCoroutineSlot.Get()(this);
}

bool AsyncOperation::get_isDone()
{
    return gOperationIsDoneSlot.Get()(this);
}

float AsyncOperation::get_progress()
{
    return gOperationProgressSlot.Get()(this);
}

int32_t AsyncOperation::get_priority()
{
    return gOperationGetPrioritySlot.Get()(this);
}

void AsyncOperation::set_priority(int32_t priority)
{
    gOperationSetPrioritySlot.Get()(this, priority);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return gOperationGetActivationSlot.Get()(this);
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    gOperationSetActivationSlot.Get()(this, allow);
}

void AsyncOperation::Finalize()
{
    if (m_Ptr != 0)
        MainThreadRelease::Post<AsyncOperation, &AsyncOperation::ReleaseOperation>(this);
}

void AsyncOperation::ReleaseOperation()
{
    // Released once, however often a release was posted: the engine leaves the field as it is.
    if (m_Ptr == 0)
        return;
    InternalDestroy();
    m_Ptr = 0;
}

void AsyncOperation::InternalDestroy()
{
    gOperationDestroySlot.Get()(this);
}

morlat::Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle()
{
    return ResultAs<AssetBundle>(gCreateRequestBundleSlot.Get()(this));
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    gCreateRequestDisableChecksSlot.Get()(this);
}

morlat::Ref<VemroEngine::Object> AssetBundleRequest::get_asset()
{
    return ResultAs<VemroEngine::Object>(gBundleRequestAssetSlot.Get()(this));
}

morlat::Ref<AssetArray> AssetBundleRequest::get_allAssets()
{
    return AssetArrayOf(gBundleRequestAllAssetsSlot.Get()(this));
}

WaitForSecondsRealtime::WaitForSecondsRealtime(float time) : waitTime(Time::get_realtimeSinceStartup() + time)
{
}

bool WaitForSecondsRealtime::get_keepWaiting()
{
    return Time::get_realtimeSinceStartup() < waitTime;
}

morlat::Ref<AssetBundle> AssetBundle::LoadFromFile(morlat::Ref<System::String> path, uint32_t crc,
                                                   uint64_t offset)
{
    return ResultAs<AssetBundle>(gBundleLoadFromFileSlot.Get()(path.Get(), crc, offset));
}

morlat::Ref<AssetBundle> AssetBundle::LoadFromFile(morlat::Ref<System::String> path)
{
    return LoadFromFile(path, 0, 0);
}

morlat::Ref<VemroEngine::Object> AssetBundle::LoadAsset(morlat::Ref<System::String> name,
                                                        morlat::Ref<System::Type> type)
{
    if (name.IsNull())
        morlat::RaiseNew<System::NullReferenceException>(
            MORLAT_LITERAL(u"The input asset name cannot be null."));
    if (name->get_Length() == 0)
        morlat::RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"The input asset name cannot be empty."));
    if (type.IsNull())
        morlat::RaiseNew<System::NullReferenceException>(MORLAT_LITERAL(u"The input type cannot be null."));
    return LoadAsset_Internal(name, type);
}

morlat::Ref<AssetArray> AssetBundle::LoadAllAssets(morlat::Ref<System::Type> type)
{
    if (type.IsNull())
        morlat::RaiseNew<System::NullReferenceException>(MORLAT_LITERAL(u"The input type cannot be null."));
    return LoadAssetWithSubAssets_Internal(System::String::Empty(), type);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    gBundleUnloadSlot.Get()(this, unloadAllLoadedObjects);
}

morlat::Ref<VemroEngine::Object> AssetBundle::LoadAsset_Internal(morlat::Ref<System::String> name,
                                                                 morlat::Ref<System::Type> type)
{
    return ResultAs<VemroEngine::Object>(gBundleLoadAssetSlot.Get()(this, name.Get(), type.Get()));
}

morlat::Ref<AssetArray> AssetBundle::LoadAssetWithSubAssets_Internal(morlat::Ref<System::String> name,
                                                                     morlat::Ref<System::Type> type)
{
    return AssetArrayOf(gBundleLoadWithSubAssetsSlot.Get()(this, name.Get(), type.Get()));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::WaitForSeconds, r)
{
    r.field("m_Seconds", &WaitForSeconds::m_Seconds);
}
MORLAT_DESCRIBE(VemroEngine::Coroutine, r)
{
    r.field("m_Ptr", &Coroutine::m_Ptr);
    r.method("ReleaseCoroutine", &Coroutine::ReleaseCoroutine);
}
MORLAT_DESCRIBE(VemroEngine::AsyncOperation, r)
{
    r.field("m_Ptr", &AsyncOperation::m_Ptr);
    r.property("isDone", &AsyncOperation::get_isDone);
    r.property("progress", &AsyncOperation::get_progress);
    r.property("priority", &AsyncOperation::get_priority, &AsyncOperation::set_priority);
    r.property("allowSceneActivation", &AsyncOperation::get_allowSceneActivation,
               &AsyncOperation::set_allowSceneActivation);
    r.method("InternalDestroy", &AsyncOperation::InternalDestroy);
}
MORLAT_DESCRIBE(VemroEngine::AssetBundleCreateRequest, r)
{
    r.property("assetBundle", &AssetBundleCreateRequest::get_assetBundle);
    r.method("DisableCompatibilityChecks", &AssetBundleCreateRequest::DisableCompatibilityChecks);
}
MORLAT_DESCRIBE(VemroEngine::AssetBundleRequest, r)
{
    r.property("asset", &AssetBundleRequest::get_asset);
    r.property("allAssets", &AssetBundleRequest::get_allAssets);
}
MORLAT_DESCRIBE(VemroEngine::CustomYieldInstruction, r)
{
    r.property("keepWaiting", &CustomYieldInstruction::get_keepWaiting);
    r.property("Current", &CustomYieldInstruction::get_Current);
    r.method("MoveNext", &CustomYieldInstruction::MoveNext);
    r.method("Reset", &CustomYieldInstruction::Reset);
}
MORLAT_DESCRIBE(VemroEngine::WaitForSecondsRealtime, r)
{
    r.field("waitTime", &WaitForSecondsRealtime::waitTime);
    r.property("keepWaiting", &WaitForSecondsRealtime::get_keepWaiting);
}
MORLAT_DESCRIBE(VemroEngine::AssetBundle, r)
{
    using Text = morlat::Ref<System::String>;
    r.method("LoadFromFile",
             static_cast<morlat::Ref<AssetBundle> (*)(Text, uint32_t, uint64_t)>(&AssetBundle::LoadFromFile));
    r.method("LoadFromFile", static_cast<morlat::Ref<AssetBundle> (*)(Text)>(&AssetBundle::LoadFromFile));
    r.method("LoadAsset", &AssetBundle::LoadAsset);
    r.method("LoadAllAssets", &AssetBundle::LoadAllAssets);
    r.method("Unload", &AssetBundle::Unload);
    r.method("LoadAsset_Internal", &AssetBundle::LoadAsset_Internal);
    r.method("LoadAssetWithSubAssets_Internal", &AssetBundle::LoadAssetWithSubAssets_Internal);
}
