#pragma once
// The classes and methods of the engine's own managed assembly ("VemroEngine.dll") that native
// code calls or instantiates, looked up by name once per managed domain and kept in one record.
//
// The record is built when the domain is set up (a domain callback) and dropped when it is torn
// down. It is published before it is filled, so code that runs during the build (the stack-trace
// processing of the error a missing required class logs) sees the entries filled so far and null
// for the rest. Every reader copes with a null entry. Main thread; no lock.
#include <cstddef>

#include "Runtime/Mono/ScriptingClassLookup.h"

// Entries in record order. A missing required class, or a missing method that is not optional,
// logs once while the record is built; a missing optional one logs nothing.
struct CoreScriptingClasses
{
    ScriptingClass* androidJNIHelperInternal; // VemroEngine._AndroidJNIHelper
    ScriptingClass* androidJNIHelper;         // VemroEngine.AndroidJNIHelper
    ScriptingClass* animationCurve;           // VemroEngine.AnimationCurve (required)
    ScriptingMethodPtr callLogCallback;       // VemroEngine.Application::CallLogCallback
    ScriptingMethodPtr callLowMemory;         // VemroEngine.Application::CallLowMemory
    ScriptingClass* assemblyIsEditorAssembly; // VemroEngine.AssemblyIsEditorAssembly (required)
    ScriptingClass* assetBundleCreateRequest; // VemroEngine.AssetBundleCreateRequest (required)
    ScriptingClass* assetBundleRequest;       // VemroEngine.AssetBundleRequest (required)
    ScriptingClass* asyncOperation;           // VemroEngine.AsyncOperation (required)
    ScriptingClass* atomicSafetyHandle;       // VemroEngine.AtomicSafetyHandle
    ScriptingMethodPtr checkIsEditorScript;   // VemroEngine.AttributeHelperEngine::CheckIsEditorScript
    ScriptingMethodPtr
        getDefaultExecutionOrderFor; // VemroEngine.AttributeHelperEngine::GetDefaultExecutionOrderFor
    ScriptingMethodPtr
        getParentTypeDisallowingMultipleInclusion; // VemroEngine.AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion
    ScriptingMethodPtr getRequiredComponents; // VemroEngine.AttributeHelperEngine::GetRequiredComponents
    ScriptingClass* behaviour;                // VemroEngine.Behaviour
    ScriptingClass* bitStream;                // VemroEngine.BitStream
    ScriptingClass* boneWeight;               // VemroEngine.BoneWeight
    ScriptingClass* bounds;                   // VemroEngine.Bounds
    ScriptingClass* cacheIndex;               // VemroEngine.CacheIndex
    ScriptingClass* camera;                   // VemroEngine.Camera
    ScriptingMethodPtr fireOnPostRender;      // VemroEngine.Camera::FireOnPostRender
    ScriptingMethodPtr fireOnPreCull;         // VemroEngine.Camera::FireOnPreCull
    ScriptingMethodPtr fireOnPreRender;       // VemroEngine.Camera::FireOnPreRender
    ScriptingClass* allocator;                // VemroEngine.Collections.Allocator
    ScriptingClass*
        deallocateOnJobCompletionAttribute;   // VemroEngine.Collections.DeallocateOnJobCompletionAttribute
                                              // (required)
    ScriptingClass* nativeContainerAttribute; // VemroEngine.Collections.NativeContainerAttribute (required)
    ScriptingClass*
        nativeContainerSupportsAtomicWriteAttribute; // VemroEngine.Collections.NativeContainerSupportsAtomicWriteAttribute
                                                     // (required)
    ScriptingClass*
        nativeContainerSupportsMinMaxWriteRestrictionAttribute; // VemroEngine.Collections.NativeContainerSupportsMinMaxWriteRestrictionAttribute
                                                                // (required)
    ScriptingClass* readOnlyAttribute;         // VemroEngine.Collections.ReadOnlyAttribute (required)
    ScriptingClass* readWriteAttribute;        // VemroEngine.Collections.ReadWriteAttribute (required)
    ScriptingClass* writeOnlyAttribute;        // VemroEngine.Collections.WriteOnlyAttribute (required)
    ScriptingClass* color;                     // VemroEngine.Color
    ScriptingClass* color32;                   // VemroEngine.Color32
    ScriptingClass* component;                 // VemroEngine.Component (required)
    ScriptingClass* contextMenu;               // VemroEngine.ContextMenu (required)
    ScriptingClass* coroutine;                 // VemroEngine.Coroutine (required)
    ScriptingMethodPtr cullingGroupSendEvents; // VemroEngine.CullingGroup::SendEvents
    ScriptingClass* defaultExecutionOrder;     // VemroEngine.DefaultExecutionOrder
    ScriptingClass* diagnosticSwitch;          // VemroEngine.DiagnosticSwitch
    ScriptingMethodPtr
        appendDiagnosticSwitchToList; // VemroEngine.DiagnosticSwitch::AppendDiagnosticSwitchToList (optional)
    ScriptingClass* display;          // VemroEngine.Display
    ScriptingMethodPtr fireDisplaysUpdated; // VemroEngine.Display::FireDisplaysUpdated
    ScriptingMethodPtr recreateDisplayList; // VemroEngine.Display::RecreateDisplayList
    ScriptingMethodPtr
        createEnumInfoFromNativeEnum;     // VemroEngine.EnumInfo::CreateEnumInfoFromNativeEnum (optional)
    ScriptingClass* vemroEventBase;       // VemroEngine.Events.VemroEventBase
    ScriptingClass* playable;             // VemroEngine.Experimental.Director.Playable (required)
    ScriptingClass* playableGraph;        // VemroEngine.Experimental.Director.PlayableGraph
    ScriptingClass* playableHandle;       // VemroEngine.Experimental.Director.PlayableHandle
    ScriptingClass* playableOutput;       // VemroEngine.Experimental.Director.PlayableOutput
    ScriptingClass* scriptPlayable;       // VemroEngine.Experimental.Director.ScriptPlayable (required)
    ScriptingClass* scriptPlayableOutput; // VemroEngine.Experimental.Director.ScriptPlayableOutput
    ScriptingClass* cullingParameters;    // VemroEngine.Experimental.Rendering.CullingParameters
    ScriptingClass* cullResults;          // VemroEngine.Experimental.Rendering.CullResults
    ScriptingClass* drawShadowsSettings;  // VemroEngine.Experimental.Rendering.DrawShadowsSettings
    ScriptingMethodPtr
        doRenderLoop_Internal; // VemroEngine.Experimental.Rendering.RenderPipelineManager::DoRenderLoop_Internal
    ScriptingMethodPtr
        cleanupRenderPipeline; // VemroEngine.Experimental.Rendering.RenderPipelineManager::CleanupRenderPipeline
    ScriptingClass* shadowSplitData;            // VemroEngine.Experimental.Rendering.ShadowSplitData
    ScriptingClass* visibleLight;               // VemroEngine.Experimental.Rendering.VisibleLight
    ScriptingClass* visibleReflectionProbe;     // VemroEngine.Experimental.Rendering.VisibleReflectionProbe
    ScriptingClass* exposedReference;           // VemroEngine.ExposedReference`1
    ScriptingClass* gradient;                   // VemroEngine.Gradient (required)
    ScriptingClass* gradientAlphaKey;           // VemroEngine.GradientAlphaKey
    ScriptingClass* gradientColorKey;           // VemroEngine.GradientColorKey
    ScriptingClass* helpURLAttribute;           // VemroEngine.HelpURLAttribute
    ScriptingClass* hideInInspector;            // VemroEngine.HideInInspector
    ScriptingClass* hostData;                   // VemroEngine.HostData
    ScriptingClass* imageEffectOpaque;          // VemroEngine.ImageEffectOpaque
    ScriptingClass* imageEffectTransformsToLDR; // VemroEngine.ImageEffectTransformsToLDR
    ScriptingClass* localNotification;          // VemroEngine.iOS.LocalNotification (required)
    ScriptingClass* onDemandResourcesRequest;   // VemroEngine.iOS.OnDemandResourcesRequest
    ScriptingClass* remoteNotification;         // VemroEngine.iOS.RemoteNotification (required)
    ScriptingClass* iSerializationCallbackReceiver; // VemroEngine.ISerializationCallbackReceiver (required)
    ScriptingMethodPtr
        onAfterDeserialize; // VemroEngine.ISerializationCallbackReceiver::OnAfterDeserialize (optional)
    ScriptingMethodPtr
        onBeforeSerialize;         // VemroEngine.ISerializationCallbackReceiver::OnBeforeSerialize (optional)
    ScriptingClass* keyframe;      // VemroEngine.Keyframe (required)
    ScriptingClass* layerMask;     // VemroEngine.LayerMask
    ScriptingClass* lightmapData;  // VemroEngine.LightmapData
    ScriptingClass* lod;           // VemroEngine.LOD
    ScriptingClass* matrix4x4;     // VemroEngine.Matrix4x4
    ScriptingClass* monoBehaviour; // VemroEngine.MonoBehaviour (required)
    ScriptingMethodPtr
        connectedCallbackInternal; // VemroEngine.Networking.PlayerConnection.PlayerConnection::ConnectedCallbackInternal
    ScriptingMethodPtr
        disconnectedCallback; // VemroEngine.Networking.PlayerConnection.PlayerConnection::DisconnectedCallback
    ScriptingMethodPtr
        messageCallbackInternal; // VemroEngine.Networking.PlayerConnection.PlayerConnection::MessageCallbackInternal
    ScriptingClass* networkMessageInfo;             // VemroEngine.NetworkMessageInfo
    ScriptingClass* networkPlayer;                  // VemroEngine.NetworkPlayer
    ScriptingClass* networkViewID;                  // VemroEngine.NetworkViewID
    ScriptingClass* object;                         // VemroEngine.Object (required)
    ScriptingClass* plane;                          // VemroEngine.Plane
    ScriptingClass* preferBinarySerialization;      // VemroEngine.PreferBinarySerialization (required)
    ScriptingClass* proceduralPropertyDescription;  // VemroEngine.ProceduralPropertyDescription
    ScriptingClass* customSampler;                  // VemroEngine.Profiling.CustomSampler
    ScriptingClass* recorder;                       // VemroEngine.Profiling.Recorder
    ScriptingClass* sampler;                        // VemroEngine.Profiling.Sampler
    ScriptingClass* propertyName;                   // VemroEngine.PropertyName
    ScriptingClass* quaternion;                     // VemroEngine.Quaternion
    ScriptingClass* rect;                           // VemroEngine.Rect
    ScriptingClass* rectOffset;                     // VemroEngine.RectOffset
    ScriptingMethodPtr sendReapplyDrivenProperties; // VemroEngine.RectTransform::SendReapplyDrivenProperties
    ScriptingClass* commandBuffer;                  // VemroEngine.Rendering.CommandBuffer
    ScriptingClass* graphicsDeviceType;             // VemroEngine.Rendering.GraphicsDeviceType
    ScriptingClass* reflectionProbeBlendInfo;       // VemroEngine.Rendering.ReflectionProbeBlendInfo
    ScriptingClass* sphericalHarmonicsL2;           // VemroEngine.Rendering.SphericalHarmonicsL2
    ScriptingClass* renderTexture;                  // VemroEngine.RenderTexture
    ScriptingClass* resolution;                     // VemroEngine.Resolution
    ScriptingClass* resourceRequest;                // VemroEngine.ResourceRequest (required)
    ScriptingClass* rpc;                            // VemroEngine.RPC
    ScriptingClass* sceneManager;                   // VemroEngine.SceneManagement.SceneManager (required)
    ScriptingMethodPtr
        internal_ActiveSceneChanged; // VemroEngine.SceneManagement.SceneManager::Internal_ActiveSceneChanged
    ScriptingMethodPtr internal_SceneLoaded; // VemroEngine.SceneManagement.SceneManager::Internal_SceneLoaded
    ScriptingMethodPtr
        internal_SceneUnloaded;           // VemroEngine.SceneManagement.SceneManager::Internal_SceneUnloaded
    ScriptingClass* scriptableObject;     // VemroEngine.ScriptableObject (required)
    ScriptingMethodPtr doSendMouseEvents; // VemroEngine.SendMouseEvents::DoSendMouseEvents
    ScriptingMethodPtr setMouseMoved;     // VemroEngine.SendMouseEvents::SetMouseMoved
    ScriptingClass*
        formerlySerializedAsAttribute; // VemroEngine.Serialization.FormerlySerializedAsAttribute (required)
    ScriptingClass* serializeField;    // VemroEngine.SerializeField (required)
    ScriptingClass* serializePrivateVariables; // VemroEngine.SerializePrivateVariables (required)
    ScriptingClass* setupCoroutine;            // VemroEngine.SetupCoroutine (required)
    ScriptingMethodPtr invokeMember;           // VemroEngine.SetupCoroutine::InvokeMember
    ScriptingMethodPtr invokeMoveNext;         // VemroEngine.SetupCoroutine::InvokeMoveNext
    ScriptingClass*
        gameCenterPlatform; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform (required)
    ScriptingMethodPtr
        achievementCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::AchievementCallbackWrapper
    ScriptingMethodPtr
        authenticateCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::AuthenticateCallbackWrapper
    ScriptingMethodPtr
        clearAchievementDescriptions; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearAchievementDescriptions
    ScriptingMethodPtr
        clearFriends;              // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearFriends
    ScriptingMethodPtr clearUsers; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearUsers
    ScriptingMethodPtr
        leaderboardCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LeaderboardCallbackWrapper
    ScriptingMethodPtr
        populateLocalUser; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::PopulateLocalUser
    ScriptingMethodPtr
        progressCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ProgressCallbackWrapper
    ScriptingMethodPtr
        safeSetUserImage; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SafeSetUserImage
    ScriptingMethodPtr
        scoreCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ScoreCallbackWrapper
    ScriptingMethodPtr
        scoreLoaderCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ScoreLoaderCallbackWrapper
    ScriptingMethodPtr
        setAchievementDescription; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetAchievementDescription
    ScriptingMethodPtr
        setAchievementDescriptionImage; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetAchievementDescriptionImage
    ScriptingMethodPtr
        setFriendImage; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetFriendImage
    ScriptingMethodPtr setFriends; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetFriends
    ScriptingMethodPtr setUser;    // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetUser
    ScriptingMethodPtr
        setUserImage; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetUserImage
    ScriptingMethodPtr
        triggerAchievementDescriptionCallback; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerAchievementDescriptionCallback
    ScriptingMethodPtr
        triggerFriendsCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerFriendsCallbackWrapper
    ScriptingMethodPtr
        triggerResetAchievementCallback; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerResetAchievementCallback
    ScriptingMethodPtr
        triggerUsersCallbackWrapper; // VemroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerUsersCallbackWrapper
    ScriptingClass* gcAchievementData; // VemroEngine.SocialPlatforms.GameCenter.GcAchievementData (required)
    ScriptingClass*
        gcAchievementDescriptionData;  // VemroEngine.SocialPlatforms.GameCenter.GcAchievementDescriptionData
                                       // (required)
    ScriptingClass* gcScoreData;       // VemroEngine.SocialPlatforms.GameCenter.GcScoreData (required)
    ScriptingClass* gcUserProfileData; // VemroEngine.SocialPlatforms.GameCenter.GcUserProfileData (required)
    ScriptingMethodPtr extractStackTrace;     // VemroEngine.StackTraceUtility::ExtractStackTrace
    ScriptingMethodPtr postprocessStacktrace; // VemroEngine.StackTraceUtility::PostprocessStacktrace
    ScriptingMethodPtr
        extractStringFromExceptionInternal; // VemroEngine.StackTraceUtility::ExtractStringFromExceptionInternal
    ScriptingMethodPtr setProjectFolder;    // VemroEngine.StackTraceUtility::SetProjectFolder
    ScriptingClass* texture;                // VemroEngine.Texture
    ScriptingClass* trackedReference;       // VemroEngine.TrackedReference
    ScriptingMethodPtr registerUECatcher;   // VemroEngine.UnhandledExceptionHandler::RegisterUECatcher
    ScriptingClass* vemroException;         // VemroEngine.VemroException (required)
    ScriptingClass* vector2;                // VemroEngine.Vector2
    ScriptingClass* vector3;                // VemroEngine.Vector3
    ScriptingClass* vector4;                // VemroEngine.Vector4
    ScriptingClass* waitForEndOfFrame;      // VemroEngine.WaitForEndOfFrame (required)
    ScriptingClass* waitForFixedUpdate;     // VemroEngine.WaitForFixedUpdate (required)
    ScriptingClass* waitForSeconds;         // VemroEngine.WaitForSeconds (required)
    ScriptingClass* www;                    // VemroEngine.WWW
    ScriptingClass* yieldInstruction;       // VemroEngine.YieldInstruction
    ScriptingMethodPtr redirectTo;          // VemroEngineInternal.WebRequestUtils::RedirectTo

    // The current record, building it (and registering its rebuild with the domain callbacks)
    // when none exists.
    static CoreScriptingClasses& GetOrCreate() noexcept;
};

// The current record, built on first use.
CoreScriptingClasses& GetCoreScriptingClasses() noexcept;
// The current record, or null when none has been built for this domain.
CoreScriptingClasses* TryGetCoreScriptingClasses() noexcept;
// Drops the current record (the domain tear-down does this); the next use builds it anew.
void ReleaseCoreScriptingClasses() noexcept;
