// The internal calls of Application, SystemInfo, AssetBundle and the asynchronous operations
// scripts hold. The application and device calls forward to the player and platform services;
// operations are pointer wrappers over the engine's native operations, each wrapper owning one
// reference that its finalizer hands back.
//
// Main thread, except AsyncOperation::InternalDestroy, which the wrapper's finalizer reaches on
// its own thread: the release then waits for the main thread.
#include <iterator>
#include <vector>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadAssetOperation.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "Runtime/platform/PlayerCoreServices.h"
#include "Runtime/platform/Screenshot.h"
#include "Runtime/platform/StandardFolders.h"
#include "Runtime/platform/SystemInfo.h"
#include "Runtime/player/AsyncOperation.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
System::String* NewString(const core::string& text)
{
    return ScriptingStringNewLen(text.c_str(), uint32_t(text.size()));
}

// ---- Application ------------------------------------------------------------------------------

bool Application_get_isPlaying()
{
    return IsWorldPlaying();
}

bool Application_get_isEditor()
{
    return false;
}

// The iOS player.
int32_t Application_get_platform()
{
    return 8;
}

void Application_CaptureScreenshot(System::String* fileName, int32_t superSize)
{
    RequestScreenshot(ScriptingStringToCoreString(fileName), superSize);
}

void Application_set_runInBackground(bool value)
{
    SetRunInBackground(value);
}

System::String* Application_get_dataPath()
{
    return NewString(GetDataFolder());
}

System::String* Application_get_persistentDataPath()
{
    return NewString(GetPersistentDataPath());
}

System::String* Application_get_productName()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return NewString(settings != nullptr ? settings->GetProductName() : core::string());
}

void Application_OpenURL(System::String* url)
{
    OpenURL(ScriptingStringToCoreString(url));
}

// Any logging thread: only threads the runtime knows may make managed strings and call in.
void ForwardLogMessageToScripts(const core::string& message, const core::string& stackTrace, LogType type,
                                bool isMainThread)
{
    if (GetMonoManagerPtr() == nullptr || morlat_thread_current() == nullptr)
        return;
    CoreScriptingClasses* classes = TryGetCoreScriptingClasses();
    if (classes == nullptr || classes->callLogCallback.IsNull())
        return;
    ScriptingInvocation invocation(classes->callLogCallback);
    invocation.AddString(message.c_str());
    invocation.AddString(stackTrace.c_str());
    invocation.AddInt(int32_t(type));
    invocation.AddBoolean(isMainThread);
    invocation.Invoke(); // an exception is logged, never passed on
}

void Application_SetLogCallbackDefined(bool defined)
{
    LogMessageCallbackArray& listeners = GetGlobalCallbacks().logMessage;
    if (!defined)
        listeners.Unregister(&ForwardLogMessageToScripts);
    else if (!listeners.IsRegistered(&ForwardLogMessageToScripts))
        listeners.Register(&ForwardLogMessageToScripts);
}

// ---- SystemInfo -------------------------------------------------------------------------------

System::String* SystemInfo_get_operatingSystem()
{
    return NewString(GetOperatingSystemDescription());
}

int32_t SystemInfo_get_operatingSystemFamily()
{
    return 0;
}

System::String* SystemInfo_get_graphicsDeviceVersion()
{
    return NewString(GetGraphicsCaps()->deviceVersionString);
}

int32_t SystemInfo_get_graphicsShaderLevel()
{
    return GetGraphicsCaps()->shaderLevel;
}

bool SystemInfo_get_supportsRenderTextures()
{
    return true;
}

// Image effects render into textures of the screen's size, which needs non-power-of-two render
// textures.
bool SystemInfo_get_supportsImageEffects()
{
    return GetGraphicsCaps()->npotRenderTextureSupport > 0;
}

bool SystemInfo_get_supports3DTextures()
{
    return GetGraphicsCaps()->has3DTextures;
}

bool SystemInfo_get_supportsComputeShaders()
{
    return GetGraphicsCaps()->hasComputeShaders;
}

bool SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    if (uint32_t(format) >= uint32_t(kGraphicsCapsRenderTextureFormatCount))
        RaiseArgumentException(
            "%s", "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return GetGraphicsCaps()->renderTextureFormatSupport[format];
}

System::String* SystemInfo_get_deviceUniqueIdentifier()
{
    return NewString(PlatformGetDeviceUniqueIdentifier());
}

System::String* SystemInfo_get_deviceName()
{
    return NewString(PlatformGetDeviceName());
}

System::String* SystemInfo_get_deviceModel()
{
    return NewString(PlatformGetDeviceModel());
}

// ---- AssetBundle ------------------------------------------------------------------------------

MorlatObject* TwinOf(Object* object)
{
    return object != nullptr ? ScriptingWrapperFor(object) : nullptr;
}

MorlatArray* ObjectArrayOf(const std::vector<Object*>& objects)
{
    std::vector<MorlatObject*> twins;
    twins.reserve(objects.size());
    for (Object* object : objects)
        twins.push_back(TwinOf(object));
    ScriptingClass* objectClass = GetCoreScriptingClasses().object;
    return ScriptingArrayFromPointers(twins.data(), twins.size(),
                                      objectClass != nullptr ? objectClass
                                                             : GetCommonScriptingClasses().object);
}

AssetBundle& BundleOrRaise(MorlatObject* self)
{
    AssetBundle* bundle = ObjectBindingsTwinToNative<AssetBundle>(self);
    if (bundle->IsStreamedSceneAssetBundle())
        RaiseInvalidOperationException("%s", "This method cannot be used on a streamed scene AssetBundle.");
    return *bundle;
}

MorlatObject* AssetBundle_LoadFromFile(System::String* path, uint32_t crc, uint64_t offset)
{
    return TwinOf(LoadAssetBundleFromFile(ScriptingStringToCoreString(path), crc, offset));
}

MorlatObject* AssetBundle_LoadAsset_Internal(MorlatObject* self, System::String* name, MorlatObject* type)
{
    AssetBundle& bundle = BundleOrRaise(self);
    return TwinOf(bundle.LoadAssetOfScriptingType(ScriptingStringToCoreString(name), type));
}

MorlatArray* AssetBundle_LoadAssetWithSubAssets_Internal(MorlatObject* self, System::String* name,
                                                         MorlatObject* type)
{
    AssetBundle& bundle = BundleOrRaise(self);
    std::vector<Object*> assets;
    bundle.LoadAssetWithSubAssetsOfScriptingType(ScriptingStringToCoreString(name), type, assets);
    return ObjectArrayOf(assets);
}

void AssetBundle_Unload(MorlatObject* self, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(ObjectBindingsTwinToNative<AssetBundle>(self), unloadAllLoadedObjects);
}

// ---- Asynchronous operations ------------------------------------------------------------------

AssetBundleLoadFromAsyncOperation& CreateRequestOf(MorlatObject* self)
{
    return *static_cast<AssetBundleLoadFromAsyncOperation*>(PointerWrapperToNative<AsyncOperation>(self));
}

// Blocks until the bundle is there, running the preload queue on this thread meanwhile.
MorlatObject* AssetBundleCreateRequest_get_assetBundle(MorlatObject* self)
{
    AssetBundleLoadFromAsyncOperation& operation = CreateRequestOf(self);
    while (!operation.IsDone())
        GetPreloadManager().IntegrateFrame();
    const int32_t bundle = operation.GetBundleInstanceID();
    return bundle != 0 ? ScriptingWrapperForInstanceID(bundle) : nullptr;
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(MorlatObject* self)
{
    CreateRequestOf(self).SetCompatibilityChecks(false);
}

AssetBundleLoadAssetOperation& AssetRequestOf(MorlatObject* self)
{
    return *static_cast<AssetBundleLoadAssetOperation*>(PointerWrapperToNative<AsyncOperation>(self));
}

MorlatObject* AssetBundleRequest_get_asset(MorlatObject* self)
{
    return TwinOf(AssetBundleRequestGetAsset(AssetRequestOf(self)));
}

MorlatArray* AssetBundleRequest_get_allAssets(MorlatObject* self)
{
    std::vector<Object*> assets;
    AssetBundleRequestGetAllAssets(AssetRequestOf(self), assets);
    return ObjectArrayOf(assets);
}

bool AsyncOperation_get_isDone_Binding(MorlatObject* self)
{
    return AsyncOperation_get_isDone(PointerWrapperToNative<AsyncOperation>(self));
}

float AsyncOperation_get_progress_Binding(MorlatObject* self)
{
    return AsyncOperation_get_progress(PointerWrapperToNative<AsyncOperation>(self));
}

int32_t AsyncOperation_get_priority_Binding(MorlatObject* self)
{
    return AsyncOperation_get_priority(PointerWrapperToNative<AsyncOperation>(self));
}

void AsyncOperation_set_priority_Binding(MorlatObject* self, int32_t priority)
{
    // Checked before the operation is looked at: a released one still logs.
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    PointerWrapperToNative<AsyncOperation>(self)->SetPriority(priority);
}

bool AsyncOperation_get_allowSceneActivation_Binding(MorlatObject* self)
{
    return AsyncOperation_get_allowSceneActivation(PointerWrapperToNative<AsyncOperation>(self));
}

void AsyncOperation_set_allowSceneActivation_Binding(MorlatObject* self, bool allow)
{
    AsyncOperation_set_allowSceneActivation(PointerWrapperToNative<AsyncOperation>(self), allow);
}

void ReleaseOperationNow(void* operation) noexcept
{
    static_cast<AsyncOperation*>(operation)->Release();
}

// The wrapper's field stays as it is: the wrapper calls this only from its finalizer.
void AsyncOperation_InternalDestroy_Binding(MorlatObject* self)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        return;
    if (Thread::CurrentThreadIsMainThread())
        ReleaseOperationNow(native);
    else
        morlat_post_to_main_thread(&ReleaseOperationNow, native);
}

const morlat::InternalCallEntry kApplicationInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Application::get_isPlaying", &Application_get_isPlaying),
    morlat::InternalCall("VemroEngine.Application::get_isEditor", &Application_get_isEditor),
    morlat::InternalCall("VemroEngine.Application::get_platform", &Application_get_platform),
    morlat::InternalCall("VemroEngine.Application::CaptureScreenshot", &Application_CaptureScreenshot),
    morlat::InternalCall("VemroEngine.Application::set_runInBackground", &Application_set_runInBackground),
    morlat::InternalCall("VemroEngine.Application::get_dataPath", &Application_get_dataPath),
    morlat::InternalCall("VemroEngine.Application::get_persistentDataPath",
                         &Application_get_persistentDataPath),
    morlat::InternalCall("VemroEngine.Application::get_productName", &Application_get_productName),
    morlat::InternalCall("VemroEngine.Application::OpenURL", &Application_OpenURL),
    morlat::InternalCall("VemroEngine.Application::SetLogCallbackDefined",
                         &Application_SetLogCallbackDefined),
    morlat::InternalCall("VemroEngine.SystemInfo::get_operatingSystem", &SystemInfo_get_operatingSystem),
    morlat::InternalCall("VemroEngine.SystemInfo::get_operatingSystemFamily",
                         &SystemInfo_get_operatingSystemFamily),
    morlat::InternalCall("VemroEngine.SystemInfo::get_graphicsDeviceVersion",
                         &SystemInfo_get_graphicsDeviceVersion),
    morlat::InternalCall("VemroEngine.SystemInfo::get_graphicsShaderLevel",
                         &SystemInfo_get_graphicsShaderLevel),
    morlat::InternalCall("VemroEngine.SystemInfo::get_supportsRenderTextures",
                         &SystemInfo_get_supportsRenderTextures),
    morlat::InternalCall("VemroEngine.SystemInfo::get_supportsImageEffects",
                         &SystemInfo_get_supportsImageEffects),
    morlat::InternalCall("VemroEngine.SystemInfo::get_supports3DTextures",
                         &SystemInfo_get_supports3DTextures),
    morlat::InternalCall("VemroEngine.SystemInfo::get_supportsComputeShaders",
                         &SystemInfo_get_supportsComputeShaders),
    morlat::InternalCall("VemroEngine.SystemInfo::SupportsRenderTextureFormat",
                         &SystemInfo_SupportsRenderTextureFormat),
    morlat::InternalCall("VemroEngine.SystemInfo::get_deviceUniqueIdentifier",
                         &SystemInfo_get_deviceUniqueIdentifier),
    morlat::InternalCall("VemroEngine.SystemInfo::get_deviceName", &SystemInfo_get_deviceName),
    morlat::InternalCall("VemroEngine.SystemInfo::get_deviceModel", &SystemInfo_get_deviceModel),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadFromFile", &AssetBundle_LoadFromFile),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadAsset_Internal", &AssetBundle_LoadAsset_Internal),
    morlat::InternalCall("VemroEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                         &AssetBundle_LoadAssetWithSubAssets_Internal),
    morlat::InternalCall("VemroEngine.AssetBundle::Unload", &AssetBundle_Unload),
    morlat::InternalCall("VemroEngine.AssetBundleCreateRequest::get_assetBundle",
                         &AssetBundleCreateRequest_get_assetBundle),
    morlat::InternalCall("VemroEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                         &AssetBundleCreateRequest_DisableCompatibilityChecks),
    morlat::InternalCall("VemroEngine.AssetBundleRequest::get_asset", &AssetBundleRequest_get_asset),
    morlat::InternalCall("VemroEngine.AssetBundleRequest::get_allAssets", &AssetBundleRequest_get_allAssets),
    morlat::InternalCall("VemroEngine.AsyncOperation::InternalDestroy",
                         &AsyncOperation_InternalDestroy_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::get_isDone", &AsyncOperation_get_isDone_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::get_progress", &AsyncOperation_get_progress_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::get_priority", &AsyncOperation_get_priority_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::set_priority", &AsyncOperation_set_priority_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::get_allowSceneActivation",
                         &AsyncOperation_get_allowSceneActivation_Binding),
    morlat::InternalCall("VemroEngine.AsyncOperation::set_allowSceneActivation",
                         &AsyncOperation_set_allowSceneActivation_Binding),
};
} // namespace

InternalCallTable GetApplicationBindingsTable() noexcept
{
    return InternalCallTable{kApplicationInternalCalls, std::size(kApplicationInternalCalls)};
}
