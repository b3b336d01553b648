#include "Runtime/Mono/CoreScriptingClasses.h"

#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
enum CoreEntryKind
{
    kCoreOptionalClass,
    kCoreRequiredClass,
    kCoreMethod,
    kCoreOptionalMethod,
};

struct CoreEntry
{
    size_t offset;
    CoreEntryKind kind;
    const char* namespaze;
    const char* klass;
    const char* method;
};

const CoreEntry kCoreEntries[] = {
    {offsetof(CoreScriptingClasses, androidJNIHelperInternal), kCoreOptionalClass, "VemroEngine",
     "_AndroidJNIHelper", nullptr},
    {offsetof(CoreScriptingClasses, androidJNIHelper), kCoreOptionalClass, "VemroEngine", "AndroidJNIHelper",
     nullptr},
    {offsetof(CoreScriptingClasses, animationCurve), kCoreRequiredClass, "VemroEngine", "AnimationCurve",
     nullptr},
    {offsetof(CoreScriptingClasses, callLogCallback), kCoreMethod, "VemroEngine", "Application",
     "CallLogCallback"},
    {offsetof(CoreScriptingClasses, callLowMemory), kCoreMethod, "VemroEngine", "Application",
     "CallLowMemory"},
    {offsetof(CoreScriptingClasses, assemblyIsEditorAssembly), kCoreRequiredClass, "VemroEngine",
     "AssemblyIsEditorAssembly", nullptr},
    {offsetof(CoreScriptingClasses, assetBundleCreateRequest), kCoreRequiredClass, "VemroEngine",
     "AssetBundleCreateRequest", nullptr},
    {offsetof(CoreScriptingClasses, assetBundleRequest), kCoreRequiredClass, "VemroEngine",
     "AssetBundleRequest", nullptr},
    {offsetof(CoreScriptingClasses, asyncOperation), kCoreRequiredClass, "VemroEngine", "AsyncOperation",
     nullptr},
    {offsetof(CoreScriptingClasses, atomicSafetyHandle), kCoreOptionalClass, "VemroEngine",
     "AtomicSafetyHandle", nullptr},
    {offsetof(CoreScriptingClasses, checkIsEditorScript), kCoreMethod, "VemroEngine", "AttributeHelperEngine",
     "CheckIsEditorScript"},
    {offsetof(CoreScriptingClasses, getDefaultExecutionOrderFor), kCoreMethod, "VemroEngine",
     "AttributeHelperEngine", "GetDefaultExecutionOrderFor"},
    {offsetof(CoreScriptingClasses, getParentTypeDisallowingMultipleInclusion), kCoreMethod, "VemroEngine",
     "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"},
    {offsetof(CoreScriptingClasses, getRequiredComponents), kCoreMethod, "VemroEngine",
     "AttributeHelperEngine", "GetRequiredComponents"},
    {offsetof(CoreScriptingClasses, behaviour), kCoreOptionalClass, "VemroEngine", "Behaviour", nullptr},
    {offsetof(CoreScriptingClasses, bitStream), kCoreOptionalClass, "VemroEngine", "BitStream", nullptr},
    {offsetof(CoreScriptingClasses, boneWeight), kCoreOptionalClass, "VemroEngine", "BoneWeight", nullptr},
    {offsetof(CoreScriptingClasses, bounds), kCoreOptionalClass, "VemroEngine", "Bounds", nullptr},
    {offsetof(CoreScriptingClasses, cacheIndex), kCoreOptionalClass, "VemroEngine", "CacheIndex", nullptr},
    {offsetof(CoreScriptingClasses, camera), kCoreOptionalClass, "VemroEngine", "Camera", nullptr},
    {offsetof(CoreScriptingClasses, fireOnPostRender), kCoreMethod, "VemroEngine", "Camera",
     "FireOnPostRender"},
    {offsetof(CoreScriptingClasses, fireOnPreCull), kCoreMethod, "VemroEngine", "Camera", "FireOnPreCull"},
    {offsetof(CoreScriptingClasses, fireOnPreRender), kCoreMethod, "VemroEngine", "Camera",
     "FireOnPreRender"},
    {offsetof(CoreScriptingClasses, allocator), kCoreOptionalClass, "VemroEngine.Collections", "Allocator",
     nullptr},
    {offsetof(CoreScriptingClasses, deallocateOnJobCompletionAttribute), kCoreRequiredClass,
     "VemroEngine.Collections", "DeallocateOnJobCompletionAttribute", nullptr},
    {offsetof(CoreScriptingClasses, nativeContainerAttribute), kCoreRequiredClass, "VemroEngine.Collections",
     "NativeContainerAttribute", nullptr},
    {offsetof(CoreScriptingClasses, nativeContainerSupportsAtomicWriteAttribute), kCoreRequiredClass,
     "VemroEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute", nullptr},
    {offsetof(CoreScriptingClasses, nativeContainerSupportsMinMaxWriteRestrictionAttribute),
     kCoreRequiredClass, "VemroEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute",
     nullptr},
    {offsetof(CoreScriptingClasses, readOnlyAttribute), kCoreRequiredClass, "VemroEngine.Collections",
     "ReadOnlyAttribute", nullptr},
    {offsetof(CoreScriptingClasses, readWriteAttribute), kCoreRequiredClass, "VemroEngine.Collections",
     "ReadWriteAttribute", nullptr},
    {offsetof(CoreScriptingClasses, writeOnlyAttribute), kCoreRequiredClass, "VemroEngine.Collections",
     "WriteOnlyAttribute", nullptr},
    {offsetof(CoreScriptingClasses, color), kCoreOptionalClass, "VemroEngine", "Color", nullptr},
    {offsetof(CoreScriptingClasses, color32), kCoreOptionalClass, "VemroEngine", "Color32", nullptr},
    {offsetof(CoreScriptingClasses, component), kCoreRequiredClass, "VemroEngine", "Component", nullptr},
    {offsetof(CoreScriptingClasses, contextMenu), kCoreRequiredClass, "VemroEngine", "ContextMenu", nullptr},
    {offsetof(CoreScriptingClasses, coroutine), kCoreRequiredClass, "VemroEngine", "Coroutine", nullptr},
    {offsetof(CoreScriptingClasses, cullingGroupSendEvents), kCoreMethod, "VemroEngine", "CullingGroup",
     "SendEvents"},
    {offsetof(CoreScriptingClasses, defaultExecutionOrder), kCoreOptionalClass, "VemroEngine",
     "DefaultExecutionOrder", nullptr},
    {offsetof(CoreScriptingClasses, diagnosticSwitch), kCoreOptionalClass, "VemroEngine", "DiagnosticSwitch",
     nullptr},
    {offsetof(CoreScriptingClasses, appendDiagnosticSwitchToList), kCoreOptionalMethod, "VemroEngine",
     "DiagnosticSwitch", "AppendDiagnosticSwitchToList"},
    {offsetof(CoreScriptingClasses, display), kCoreOptionalClass, "VemroEngine", "Display", nullptr},
    {offsetof(CoreScriptingClasses, fireDisplaysUpdated), kCoreMethod, "VemroEngine", "Display",
     "FireDisplaysUpdated"},
    {offsetof(CoreScriptingClasses, recreateDisplayList), kCoreMethod, "VemroEngine", "Display",
     "RecreateDisplayList"},
    {offsetof(CoreScriptingClasses, createEnumInfoFromNativeEnum), kCoreOptionalMethod, "VemroEngine",
     "EnumInfo", "CreateEnumInfoFromNativeEnum"},
    {offsetof(CoreScriptingClasses, vemroEventBase), kCoreOptionalClass, "VemroEngine.Events",
     "VemroEventBase", nullptr},
    {offsetof(CoreScriptingClasses, playable), kCoreRequiredClass, "VemroEngine.Experimental.Director",
     "Playable", nullptr},
    {offsetof(CoreScriptingClasses, playableGraph), kCoreOptionalClass, "VemroEngine.Experimental.Director",
     "PlayableGraph", nullptr},
    {offsetof(CoreScriptingClasses, playableHandle), kCoreOptionalClass, "VemroEngine.Experimental.Director",
     "PlayableHandle", nullptr},
    {offsetof(CoreScriptingClasses, playableOutput), kCoreOptionalClass, "VemroEngine.Experimental.Director",
     "PlayableOutput", nullptr},
    {offsetof(CoreScriptingClasses, scriptPlayable), kCoreRequiredClass, "VemroEngine.Experimental.Director",
     "ScriptPlayable", nullptr},
    {offsetof(CoreScriptingClasses, scriptPlayableOutput), kCoreOptionalClass,
     "VemroEngine.Experimental.Director", "ScriptPlayableOutput", nullptr},
    {offsetof(CoreScriptingClasses, cullingParameters), kCoreOptionalClass,
     "VemroEngine.Experimental.Rendering", "CullingParameters", nullptr},
    {offsetof(CoreScriptingClasses, cullResults), kCoreOptionalClass, "VemroEngine.Experimental.Rendering",
     "CullResults", nullptr},
    {offsetof(CoreScriptingClasses, drawShadowsSettings), kCoreOptionalClass,
     "VemroEngine.Experimental.Rendering", "DrawShadowsSettings", nullptr},
    {offsetof(CoreScriptingClasses, doRenderLoop_Internal), kCoreMethod, "VemroEngine.Experimental.Rendering",
     "RenderPipelineManager", "DoRenderLoop_Internal"},
    {offsetof(CoreScriptingClasses, cleanupRenderPipeline), kCoreMethod, "VemroEngine.Experimental.Rendering",
     "RenderPipelineManager", "CleanupRenderPipeline"},
    {offsetof(CoreScriptingClasses, shadowSplitData), kCoreOptionalClass,
     "VemroEngine.Experimental.Rendering", "ShadowSplitData", nullptr},
    {offsetof(CoreScriptingClasses, visibleLight), kCoreOptionalClass, "VemroEngine.Experimental.Rendering",
     "VisibleLight", nullptr},
    {offsetof(CoreScriptingClasses, visibleReflectionProbe), kCoreOptionalClass,
     "VemroEngine.Experimental.Rendering", "VisibleReflectionProbe", nullptr},
    {offsetof(CoreScriptingClasses, exposedReference), kCoreOptionalClass, "VemroEngine",
     "ExposedReference`1", nullptr},
    {offsetof(CoreScriptingClasses, gradient), kCoreRequiredClass, "VemroEngine", "Gradient", nullptr},
    {offsetof(CoreScriptingClasses, gradientAlphaKey), kCoreOptionalClass, "VemroEngine", "GradientAlphaKey",
     nullptr},
    {offsetof(CoreScriptingClasses, gradientColorKey), kCoreOptionalClass, "VemroEngine", "GradientColorKey",
     nullptr},
    {offsetof(CoreScriptingClasses, helpURLAttribute), kCoreOptionalClass, "VemroEngine", "HelpURLAttribute",
     nullptr},
    {offsetof(CoreScriptingClasses, hideInInspector), kCoreOptionalClass, "VemroEngine", "HideInInspector",
     nullptr},
    {offsetof(CoreScriptingClasses, hostData), kCoreOptionalClass, "VemroEngine", "HostData", nullptr},
    {offsetof(CoreScriptingClasses, imageEffectOpaque), kCoreOptionalClass, "VemroEngine",
     "ImageEffectOpaque", nullptr},
    {offsetof(CoreScriptingClasses, imageEffectTransformsToLDR), kCoreOptionalClass, "VemroEngine",
     "ImageEffectTransformsToLDR", nullptr},
    {offsetof(CoreScriptingClasses, localNotification), kCoreRequiredClass, "VemroEngine.iOS",
     "LocalNotification", nullptr},
    {offsetof(CoreScriptingClasses, onDemandResourcesRequest), kCoreOptionalClass, "VemroEngine.iOS",
     "OnDemandResourcesRequest", nullptr},
    {offsetof(CoreScriptingClasses, remoteNotification), kCoreRequiredClass, "VemroEngine.iOS",
     "RemoteNotification", nullptr},
    {offsetof(CoreScriptingClasses, iSerializationCallbackReceiver), kCoreRequiredClass, "VemroEngine",
     "ISerializationCallbackReceiver", nullptr},
    {offsetof(CoreScriptingClasses, onAfterDeserialize), kCoreOptionalMethod, "VemroEngine",
     "ISerializationCallbackReceiver", "OnAfterDeserialize"},
    {offsetof(CoreScriptingClasses, onBeforeSerialize), kCoreOptionalMethod, "VemroEngine",
     "ISerializationCallbackReceiver", "OnBeforeSerialize"},
    {offsetof(CoreScriptingClasses, keyframe), kCoreRequiredClass, "VemroEngine", "Keyframe", nullptr},
    {offsetof(CoreScriptingClasses, layerMask), kCoreOptionalClass, "VemroEngine", "LayerMask", nullptr},
    {offsetof(CoreScriptingClasses, lightmapData), kCoreOptionalClass, "VemroEngine", "LightmapData",
     nullptr},
    {offsetof(CoreScriptingClasses, lod), kCoreOptionalClass, "VemroEngine", "LOD", nullptr},
    {offsetof(CoreScriptingClasses, matrix4x4), kCoreOptionalClass, "VemroEngine", "Matrix4x4", nullptr},
    {offsetof(CoreScriptingClasses, monoBehaviour), kCoreRequiredClass, "VemroEngine", "MonoBehaviour",
     nullptr},
    {offsetof(CoreScriptingClasses, connectedCallbackInternal), kCoreMethod,
     "VemroEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal"},
    {offsetof(CoreScriptingClasses, disconnectedCallback), kCoreMethod,
     "VemroEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback"},
    {offsetof(CoreScriptingClasses, messageCallbackInternal), kCoreMethod,
     "VemroEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal"},
    {offsetof(CoreScriptingClasses, networkMessageInfo), kCoreOptionalClass, "VemroEngine",
     "NetworkMessageInfo", nullptr},
    {offsetof(CoreScriptingClasses, networkPlayer), kCoreOptionalClass, "VemroEngine", "NetworkPlayer",
     nullptr},
    {offsetof(CoreScriptingClasses, networkViewID), kCoreOptionalClass, "VemroEngine", "NetworkViewID",
     nullptr},
    {offsetof(CoreScriptingClasses, object), kCoreRequiredClass, "VemroEngine", "Object", nullptr},
    {offsetof(CoreScriptingClasses, plane), kCoreOptionalClass, "VemroEngine", "Plane", nullptr},
    {offsetof(CoreScriptingClasses, preferBinarySerialization), kCoreRequiredClass, "VemroEngine",
     "PreferBinarySerialization", nullptr},
    {offsetof(CoreScriptingClasses, proceduralPropertyDescription), kCoreOptionalClass, "VemroEngine",
     "ProceduralPropertyDescription", nullptr},
    {offsetof(CoreScriptingClasses, customSampler), kCoreOptionalClass, "VemroEngine.Profiling",
     "CustomSampler", nullptr},
    {offsetof(CoreScriptingClasses, recorder), kCoreOptionalClass, "VemroEngine.Profiling", "Recorder",
     nullptr},
    {offsetof(CoreScriptingClasses, sampler), kCoreOptionalClass, "VemroEngine.Profiling", "Sampler",
     nullptr},
    {offsetof(CoreScriptingClasses, propertyName), kCoreOptionalClass, "VemroEngine", "PropertyName",
     nullptr},
    {offsetof(CoreScriptingClasses, quaternion), kCoreOptionalClass, "VemroEngine", "Quaternion", nullptr},
    {offsetof(CoreScriptingClasses, rect), kCoreOptionalClass, "VemroEngine", "Rect", nullptr},
    {offsetof(CoreScriptingClasses, rectOffset), kCoreOptionalClass, "VemroEngine", "RectOffset", nullptr},
    {offsetof(CoreScriptingClasses, sendReapplyDrivenProperties), kCoreMethod, "VemroEngine", "RectTransform",
     "SendReapplyDrivenProperties"},
    {offsetof(CoreScriptingClasses, commandBuffer), kCoreOptionalClass, "VemroEngine.Rendering",
     "CommandBuffer", nullptr},
    {offsetof(CoreScriptingClasses, graphicsDeviceType), kCoreOptionalClass, "VemroEngine.Rendering",
     "GraphicsDeviceType", nullptr},
    {offsetof(CoreScriptingClasses, reflectionProbeBlendInfo), kCoreOptionalClass, "VemroEngine.Rendering",
     "ReflectionProbeBlendInfo", nullptr},
    {offsetof(CoreScriptingClasses, sphericalHarmonicsL2), kCoreOptionalClass, "VemroEngine.Rendering",
     "SphericalHarmonicsL2", nullptr},
    {offsetof(CoreScriptingClasses, renderTexture), kCoreOptionalClass, "VemroEngine", "RenderTexture",
     nullptr},
    {offsetof(CoreScriptingClasses, resolution), kCoreOptionalClass, "VemroEngine", "Resolution", nullptr},
    {offsetof(CoreScriptingClasses, resourceRequest), kCoreRequiredClass, "VemroEngine", "ResourceRequest",
     nullptr},
    {offsetof(CoreScriptingClasses, rpc), kCoreOptionalClass, "VemroEngine", "RPC", nullptr},
    {offsetof(CoreScriptingClasses, sceneManager), kCoreRequiredClass, "VemroEngine.SceneManagement",
     "SceneManager", nullptr},
    {offsetof(CoreScriptingClasses, internal_ActiveSceneChanged), kCoreMethod, "VemroEngine.SceneManagement",
     "SceneManager", "Internal_ActiveSceneChanged"},
    {offsetof(CoreScriptingClasses, internal_SceneLoaded), kCoreMethod, "VemroEngine.SceneManagement",
     "SceneManager", "Internal_SceneLoaded"},
    {offsetof(CoreScriptingClasses, internal_SceneUnloaded), kCoreMethod, "VemroEngine.SceneManagement",
     "SceneManager", "Internal_SceneUnloaded"},
    {offsetof(CoreScriptingClasses, scriptableObject), kCoreRequiredClass, "VemroEngine", "ScriptableObject",
     nullptr},
    {offsetof(CoreScriptingClasses, doSendMouseEvents), kCoreMethod, "VemroEngine", "SendMouseEvents",
     "DoSendMouseEvents"},
    {offsetof(CoreScriptingClasses, setMouseMoved), kCoreMethod, "VemroEngine", "SendMouseEvents",
     "SetMouseMoved"},
    {offsetof(CoreScriptingClasses, formerlySerializedAsAttribute), kCoreRequiredClass,
     "VemroEngine.Serialization", "FormerlySerializedAsAttribute", nullptr},
    {offsetof(CoreScriptingClasses, serializeField), kCoreRequiredClass, "VemroEngine", "SerializeField",
     nullptr},
    {offsetof(CoreScriptingClasses, serializePrivateVariables), kCoreRequiredClass, "VemroEngine",
     "SerializePrivateVariables", nullptr},
    {offsetof(CoreScriptingClasses, setupCoroutine), kCoreRequiredClass, "VemroEngine", "SetupCoroutine",
     nullptr},
    {offsetof(CoreScriptingClasses, invokeMember), kCoreMethod, "VemroEngine", "SetupCoroutine",
     "InvokeMember"},
    {offsetof(CoreScriptingClasses, invokeMoveNext), kCoreMethod, "VemroEngine", "SetupCoroutine",
     "InvokeMoveNext"},
    {offsetof(CoreScriptingClasses, gameCenterPlatform), kCoreRequiredClass,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr},
    {offsetof(CoreScriptingClasses, achievementCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AchievementCallbackWrapper"},
    {offsetof(CoreScriptingClasses, authenticateCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "AuthenticateCallbackWrapper"},
    {offsetof(CoreScriptingClasses, clearAchievementDescriptions), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ClearAchievementDescriptions"},
    {offsetof(CoreScriptingClasses, clearFriends), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "ClearFriends"},
    {offsetof(CoreScriptingClasses, clearUsers), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "ClearUsers"},
    {offsetof(CoreScriptingClasses, leaderboardCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "LeaderboardCallbackWrapper"},
    {offsetof(CoreScriptingClasses, populateLocalUser), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "PopulateLocalUser"},
    {offsetof(CoreScriptingClasses, progressCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ProgressCallbackWrapper"},
    {offsetof(CoreScriptingClasses, safeSetUserImage), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "SafeSetUserImage"},
    {offsetof(CoreScriptingClasses, scoreCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreCallbackWrapper"},
    {offsetof(CoreScriptingClasses, scoreLoaderCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "ScoreLoaderCallbackWrapper"},
    {offsetof(CoreScriptingClasses, setAchievementDescription), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescription"},
    {offsetof(CoreScriptingClasses, setAchievementDescriptionImage), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "SetAchievementDescriptionImage"},
    {offsetof(CoreScriptingClasses, setFriendImage), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "SetFriendImage"},
    {offsetof(CoreScriptingClasses, setFriends), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "SetFriends"},
    {offsetof(CoreScriptingClasses, setUser), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "SetUser"},
    {offsetof(CoreScriptingClasses, setUserImage), kCoreMethod, "VemroEngine.SocialPlatforms.GameCenter",
     "GameCenterPlatform", "SetUserImage"},
    {offsetof(CoreScriptingClasses, triggerAchievementDescriptionCallback), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerAchievementDescriptionCallback"},
    {offsetof(CoreScriptingClasses, triggerFriendsCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerFriendsCallbackWrapper"},
    {offsetof(CoreScriptingClasses, triggerResetAchievementCallback), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerResetAchievementCallback"},
    {offsetof(CoreScriptingClasses, triggerUsersCallbackWrapper), kCoreMethod,
     "VemroEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "TriggerUsersCallbackWrapper"},
    {offsetof(CoreScriptingClasses, gcAchievementData), kCoreRequiredClass,
     "VemroEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr},
    {offsetof(CoreScriptingClasses, gcAchievementDescriptionData), kCoreRequiredClass,
     "VemroEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr},
    {offsetof(CoreScriptingClasses, gcScoreData), kCoreRequiredClass,
     "VemroEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr},
    {offsetof(CoreScriptingClasses, gcUserProfileData), kCoreRequiredClass,
     "VemroEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr},
    {offsetof(CoreScriptingClasses, extractStackTrace), kCoreMethod, "VemroEngine", "StackTraceUtility",
     "ExtractStackTrace"},
    {offsetof(CoreScriptingClasses, postprocessStacktrace), kCoreMethod, "VemroEngine", "StackTraceUtility",
     "PostprocessStacktrace"},
    {offsetof(CoreScriptingClasses, extractStringFromExceptionInternal), kCoreMethod, "VemroEngine",
     "StackTraceUtility", "ExtractStringFromExceptionInternal"},
    {offsetof(CoreScriptingClasses, setProjectFolder), kCoreMethod, "VemroEngine", "StackTraceUtility",
     "SetProjectFolder"},
    {offsetof(CoreScriptingClasses, texture), kCoreOptionalClass, "VemroEngine", "Texture", nullptr},
    {offsetof(CoreScriptingClasses, trackedReference), kCoreOptionalClass, "VemroEngine", "TrackedReference",
     nullptr},
    {offsetof(CoreScriptingClasses, registerUECatcher), kCoreMethod, "VemroEngine",
     "UnhandledExceptionHandler", "RegisterUECatcher"},
    {offsetof(CoreScriptingClasses, vemroException), kCoreRequiredClass, "VemroEngine", "VemroException",
     nullptr},
    {offsetof(CoreScriptingClasses, vector2), kCoreOptionalClass, "VemroEngine", "Vector2", nullptr},
    {offsetof(CoreScriptingClasses, vector3), kCoreOptionalClass, "VemroEngine", "Vector3", nullptr},
    {offsetof(CoreScriptingClasses, vector4), kCoreOptionalClass, "VemroEngine", "Vector4", nullptr},
    {offsetof(CoreScriptingClasses, waitForEndOfFrame), kCoreRequiredClass, "VemroEngine",
     "WaitForEndOfFrame", nullptr},
    {offsetof(CoreScriptingClasses, waitForFixedUpdate), kCoreRequiredClass, "VemroEngine",
     "WaitForFixedUpdate", nullptr},
    {offsetof(CoreScriptingClasses, waitForSeconds), kCoreRequiredClass, "VemroEngine", "WaitForSeconds",
     nullptr},
    {offsetof(CoreScriptingClasses, www), kCoreOptionalClass, "VemroEngine", "WWW", nullptr},
    {offsetof(CoreScriptingClasses, yieldInstruction), kCoreOptionalClass, "VemroEngine", "YieldInstruction",
     nullptr},
    // Web requests resolve redirects natively when the managed API has no resolver.
    {offsetof(CoreScriptingClasses, redirectTo), kCoreOptionalMethod, "VemroEngineInternal",
     "WebRequestUtils", "RedirectTo"},
};
static_assert(sizeof(kCoreEntries) / sizeof(kCoreEntries[0]) == 162, "one lookup per entry of the record");

CoreScriptingClasses* gCoreScriptingClasses = nullptr;

// The script manager's images; before it exists (tools, tests of one layer) the engine assembly
// opened by its file name.
ScriptingImageList CoreScriptingImages(ScriptingImage*& fallback) noexcept
{
    ScriptingImageList images = GetScriptingImages();
    if (!images.empty())
        return images;
    fallback = morlat_assembly_get_image(morlat_domain_assembly_open(morlat_domain_get(), "VemroEngine.dll"));
    return ScriptingImageList(&fallback, 1);
}

void BuildCoreScriptingClasses() noexcept
{
    void* memory = VEMRO_MALLOC_ALIGNED(kMemScriptManager, sizeof(CoreScriptingClasses), 16);
    std::memset(memory, 0, sizeof(CoreScriptingClasses));
    CoreScriptingClasses* record = static_cast<CoreScriptingClasses*>(memory);
    gCoreScriptingClasses = record;

    ScriptingImage* fallback = nullptr;
    ScriptingImageList images = CoreScriptingImages(fallback);
    char* base = reinterpret_cast<char*>(record);
    for (const CoreEntry& entry : kCoreEntries)
    {
        void* field = base + entry.offset;
        switch (entry.kind)
        {
        case kCoreOptionalClass:
            *static_cast<ScriptingClass**>(field) =
                FindScriptingClass(images, "VemroEngine.dll", entry.namespaze, entry.klass);
            break;
        case kCoreRequiredClass:
            *static_cast<ScriptingClass**>(field) =
                FindScriptingClassOrLog(images, "VemroEngine.dll", entry.namespaze, entry.klass);
            break;
        case kCoreMethod:
            *static_cast<ScriptingMethodPtr*>(field) = FindScriptingMethodOrLog(
                images, "VemroEngine.dll", entry.namespaze, entry.klass, entry.method);
            break;
        case kCoreOptionalMethod:
            *static_cast<ScriptingMethodPtr*>(field) =
                FindScriptingMethod(images, "VemroEngine.dll", entry.namespaze, entry.klass, entry.method);
            break;
        }
    }
}

// A new domain has new classes: the old record's handles mean nothing there.
void BuildCoreScriptingClassesForDomain() noexcept
{
    ReleaseCoreScriptingClasses();
    BuildCoreScriptingClasses();
}
} // namespace

CoreScriptingClasses& CoreScriptingClasses::GetOrCreate() noexcept
{
    if (gCoreScriptingClasses == nullptr)
    {
        BuildCoreScriptingClasses();
        RegisterScriptingDomainCallbacks(&BuildCoreScriptingClassesForDomain, &ReleaseCoreScriptingClasses);
    }
    return *gCoreScriptingClasses;
}

CoreScriptingClasses& GetCoreScriptingClasses() noexcept
{
    return CoreScriptingClasses::GetOrCreate();
}

CoreScriptingClasses* TryGetCoreScriptingClasses() noexcept
{
    return gCoreScriptingClasses;
}

void ReleaseCoreScriptingClasses() noexcept
{
    if (gCoreScriptingClasses == nullptr)
        return;
    VEMRO_FREE(kMemScriptManager, gCoreScriptingClasses);
    gCoreScriptingClasses = nullptr;
}
