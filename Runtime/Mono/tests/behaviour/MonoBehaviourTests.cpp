#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/SendMessageToGameObject.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RenderTexture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"

// What the scripts of these tests did, in order: "<tag>:<message>".
std::vector<std::string>& ScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace BehaviourScripts
{
// Each script records its messages under the tag the test gave its behaviour.
class Recorder : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Recorder, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Team", "Recorder")
    MORLAT_MEMBERS(Recorder);
    Recorder() = default;

protected:
    ::MonoBehaviour* Native() { return static_cast<::MonoBehaviour*>(ScriptingObjectGetCachedPtr(this)); }
    void Note(const char* message)
    {
        ::MonoBehaviour* native = Native();
        ScriptCalls().push_back(std::string(native != nullptr ? native->GetName() : "?") + ":" + message);
    }

public:
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
};

// Its Awake raises.
class FailingAwake final : public Recorder
{
    MORLAT_CLASS(FailingAwake, Recorder, "Assembly-CSharp.dll", "Team", "FailingAwake")
    MORLAT_MEMBERS(FailingAwake);
    FailingAwake() = default;
    void Awake()
    {
        Note("Awake");
        morlat::RaiseNew<System::InvalidOperationException>(System::String::FromUtf8("no glove"));
    }
};

// Adds a recording behaviour to the game object named "Bench" during its first Update.
class Spawner final : public Recorder
{
    MORLAT_CLASS(Spawner, Recorder, "Assembly-CSharp.dll", "Team", "Spawner")
    MORLAT_MEMBERS(Spawner);
    Spawner() = default;
    void Update();
    int32_t spawned;
};

// A constructor that reaches its native object.
class Constructed final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Constructed, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Team", "Constructed")
    MORLAT_MEMBERS(Constructed);
    Constructed() { sawNative = ScriptingObjectGetCachedPtr(this) != nullptr ? 1 : 0; }
    int32_t sawNative;
};
// Methods called by name and engine messages. The two OnPlay names share their 32-bit hash.
class Messenger final : public Recorder
{
    MORLAT_CLASS(Messenger, Recorder, "Assembly-CSharp.dll", "Team", "Messenger")
    MORLAT_MEMBERS(Messenger);
    Messenger() = default;
    void OnPlay21958() { Note("OnPlay21958"); }
    void OnPlay377403() { Note("OnPlay377403"); }
    void Pitch(float speed) { Note(("Pitch " + std::to_string(speed)).c_str()); }
    void Relay(double speed) { Note(("Relay " + std::to_string(speed)).c_str()); }
    void Count(int32_t balls) { Note(("Count " + std::to_string(balls)).c_str()); }
    void Call(morlat::Ref<System::String> play) { Note(("Call " + play->ToUtf8()).c_str()); }
    void Swap(int32_t, int32_t) { Note("Swap"); }
    void OnWhistle() { Note("OnWhistle"); }
    void OnHorn(int32_t times) { Note(("OnHorn " + std::to_string(times)).c_str()); }
    void OnFlag(morlat::Ref<Recorder> flag) { Note("OnFlag"); }
    morlat::Ref<System::Collections::IEnumerator> Rally()
    {
        Note("Rally:first");
        co_yield nullptr;
        Note("Rally:second");
    }
};

// Loses its native object inside its own Awake, as a behaviour destroyed there does.
class Vanishing final : public Recorder
{
    MORLAT_CLASS(Vanishing, Recorder, "Assembly-CSharp.dll", "Team", "Vanishing")
    MORLAT_MEMBERS(Vanishing);
    Vanishing() = default;
    void Awake()
    {
        Note("Awake");
        Native()->SetManagedTwin(nullptr);
    }
};
// A script object: the same native class without a game object.
class Roster final : public VemroEngine::ScriptableObject
{
    MORLAT_CLASS(Roster, VemroEngine::ScriptableObject, "Assembly-CSharp.dll", "Team", "Roster")
    MORLAT_MEMBERS(Roster);
    Roster() = default;
    void Note(const char* message)
    {
        auto* native = static_cast<::MonoBehaviour*>(ScriptingObjectGetCachedPtr(this));
        ScriptCalls().push_back(std::string(native != nullptr ? native->GetName() : "?") + ":" + message);
    }
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void OnDisable() { Note("OnDisable"); }
};
// Image filters, plain and marked by the two image-effect attributes; each names the textures
// it was handed.
class Filter : public Recorder
{
    MORLAT_CLASS(Filter, Recorder, "Assembly-CSharp.dll", "Team", "Filter")
    MORLAT_MEMBERS(Filter);
    Filter() = default;

protected:
    static std::string NameOf(const morlat::Ref<VemroEngine::RenderTexture>& texture)
    {
        auto* native = texture.Get() != nullptr
                           ? static_cast<::Object*>(ScriptingObjectGetCachedPtr(texture.Get()))
                           : nullptr;
        return native != nullptr ? native->GetName() : "null";
    }

public:
    void OnRenderImage(morlat::Ref<VemroEngine::RenderTexture> source,
                       morlat::Ref<VemroEngine::RenderTexture> destination)
    {
        Note(("OnRenderImage " + NameOf(source) + " " + NameOf(destination)).c_str());
    }
};
class OpaqueFilter final : public Filter
{
    MORLAT_CLASS(OpaqueFilter, Filter, "Assembly-CSharp.dll", "Team", "OpaqueFilter")
    MORLAT_MEMBERS(OpaqueFilter);
    OpaqueFilter() = default;
    void OnRenderImage(morlat::Ref<VemroEngine::RenderTexture> source,
                       morlat::Ref<VemroEngine::RenderTexture> destination)
    {
        Filter::OnRenderImage(source, destination);
    }
};
class ToneMapper final : public Filter
{
    MORLAT_CLASS(ToneMapper, Filter, "Assembly-CSharp.dll", "Team", "ToneMapper")
    MORLAT_MEMBERS(ToneMapper);
    ToneMapper() = default;
    void OnRenderImage(morlat::Ref<VemroEngine::RenderTexture> source,
                       morlat::Ref<VemroEngine::RenderTexture> destination)
    {
        Filter::OnRenderImage(source, destination);
    }
};
// Its filter raises.
class FaultyFilter final : public Filter
{
    MORLAT_CLASS(FaultyFilter, Filter, "Assembly-CSharp.dll", "Team", "FaultyFilter")
    MORLAT_MEMBERS(FaultyFilter);
    FaultyFilter() = default;
    void OnRenderImage(morlat::Ref<VemroEngine::RenderTexture> source,
                       morlat::Ref<VemroEngine::RenderTexture> destination)
    {
        Filter::OnRenderImage(source, destination);
        morlat::RaiseNew<System::InvalidOperationException>(System::String::FromUtf8("lens cracked"));
    }
};
} // namespace BehaviourScripts

using namespace BehaviourScripts;
MORLAT_DESCRIBE(Recorder, r)
{
    r.method("Awake", &Recorder::Awake);
    r.method("OnEnable", &Recorder::OnEnable);
    r.method("Start", &Recorder::Start);
    r.method("Update", &Recorder::Update);
    r.method("LateUpdate", &Recorder::LateUpdate);
    r.method("OnDisable", &Recorder::OnDisable);
    r.method("OnDestroy", &Recorder::OnDestroy);
}
MORLAT_DESCRIBE(FailingAwake, r)
{
    r.method("Awake", &FailingAwake::Awake);
}
MORLAT_DESCRIBE(Spawner, r)
{
    r.method("Update", &Spawner::Update);
}
MORLAT_DESCRIBE(Constructed, r) {}
MORLAT_DESCRIBE(Roster, r)
{
    r.method("Awake", &Roster::Awake);
    r.method("OnEnable", &Roster::OnEnable);
    r.method("OnDisable", &Roster::OnDisable);
}
MORLAT_DESCRIBE(Messenger, r)
{
    r.method("OnPlay21958", &Messenger::OnPlay21958);
    r.method("OnPlay377403", &Messenger::OnPlay377403);
    r.method("Pitch", &Messenger::Pitch);
    r.method("Relay", &Messenger::Relay);
    r.method("Count", &Messenger::Count);
    r.method("Call", &Messenger::Call);
    r.method("Swap", &Messenger::Swap);
    r.method("OnWhistle", &Messenger::OnWhistle);
    r.method("OnHorn", &Messenger::OnHorn);
    r.method("OnFlag", &Messenger::OnFlag);
    r.method("Rally", &Messenger::Rally);
}
MORLAT_DESCRIBE(Filter, r)
{
    r.method("OnRenderImage", &Filter::OnRenderImage);
}
MORLAT_DESCRIBE(OpaqueFilter, r)
{
    r.method("OnRenderImage", &OpaqueFilter::OnRenderImage).attribute<VemroEngine::ImageEffectOpaque>();
}
MORLAT_DESCRIBE(ToneMapper, r)
{
    r.method("OnRenderImage", &ToneMapper::OnRenderImage)
        .attribute<VemroEngine::ImageEffectTransformsToLDR>();
}
MORLAT_DESCRIBE(FaultyFilter, r)
{
    r.method("OnRenderImage", &FaultyFilter::OnRenderImage);
}
MORLAT_DESCRIBE(Vanishing, r)
{
    r.method("Awake", &Vanishing::Awake);
}

namespace
{

// Engine messages for scripts: one only for enabled behaviours, one with a number, one with an
// object of a given class.
MessageIdentifier kTestWhistle("OnWhistle",
                               MessageIdentifier::kSendToScripts | MessageIdentifier::kOnlyWhileEnabled);
MessageIdentifier kTestHorn("OnHorn", MessageIdentifier::kSendToScripts, &NonObjectType::Int);
MessageIdentifier kTestFlag("OnFlag", MessageIdentifier::kSendToScripts, &NonObjectType::MonoObject);

double& BehaviourTestNow()
{
    static double now = 500.0;
    return now;
}
double BehaviourTestClock()
{
    return BehaviourTestNow();
}

class BehaviourEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetTimeSinceStartupClock(&BehaviourTestClock);
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterTimeManagerClass();
                RegisterDelayedCallManagerClass();
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoManagerClass();
                RegisterMonoBehaviourClass();
                RegisterRenderTextureClass();
                RegisterCameraClass();
            });
        ExecuteRuntimeInitializers();
        // Message parameters of the engine's plain types are matched through these tables.
        MorlatImage* engine = morlat_class_get_image(VemroEngine::Object::StaticClass());
        BuildScriptingNativeTypeTables(ScriptingImageList(&engine, 1), GetScriptingNativeTypeTables());
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    }
    void TearDown() override
    {
        DestroyRuntimeSceneManager();
        ExecuteRuntimeCleanups();
        StopScriptingObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }
};

class ScriptedBehaviour : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptCalls().clear();
        m_Time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time);
        m_Calls = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kDelayedCallManager, m_Calls);
        Frame();
        Frame();
        ScriptCalls().clear();
    }
    void TearDown() override
    {
        for (int32_t id : m_Roots)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        m_Roots.clear();
        SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectInternal(m_Calls);
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }

public:
    // One frame in the player's order of the passes that concern behaviours.
    void Frame()
    {
        BehaviourTestNow() += 0.1;
        m_Time->Update();
        m_Calls->Update(DelayedCallManager::kRunStartupFrame);
        GetBehaviourManager()->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager()->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }

    // A game object with a transform, not yet active.
    GameObject& Make(const char* name)
    {
        auto& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        m_Roots.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Attaches a behaviour of the class as loading does: bound, then woken with the load mode.
    static MonoBehaviour& Attach(GameObject& gameObject, MorlatClass* klass, bool enabled = true)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.AddComponentInternal(behaviour);
        if (!enabled)
            behaviour->SetEnabled(false);
        behaviour->SetClass(klass);
        return *behaviour;
    }

    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : ScriptCalls())
            text += call + " ";
        ScriptCalls().clear();
        return text;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Roots;
};

ScriptedBehaviour* gCurrentTest = nullptr;

} // namespace

void BehaviourScripts::Spawner::Update()
{
    Note("Update");
    if (spawned != 0)
        return;
    spawned = 1;
    GameObject& bench = gCurrentTest->Make("Bench");
    ScriptedBehaviour::Attach(bench, Recorder::StaticClass());
    bench.Activate();
}

namespace
{

TEST_F(ScriptedBehaviour, BindsAnInstanceOfItsClassThatPointsBackAtIt)
{
    GameObject& gameObject = Make("Pitcher");
    MonoBehaviour& behaviour = Attach(gameObject, Recorder::StaticClass());
    ASSERT_TRUE(behaviour.IsBound());
    EXPECT_EQ(behaviour.GetClass(), Recorder::StaticClass());
    EXPECT_EQ(behaviour.GetScriptType(), kScriptTypeMonoBehaviourDerived);
    EXPECT_EQ(behaviour.GetScriptClassName(), "Recorder");
    EXPECT_EQ(behaviour.GetScriptFullClassName(), "Team.Recorder");
    EXPECT_TRUE(behaviour.HasMethod(kAwake));
    EXPECT_FALSE(behaviour.HasMethod(kFixedUpdate));

    // Rebinding lets the old twin go: managed code then sees a destroyed object.
    MorlatObject* first = behaviour.GetInstance();
    behaviour.SetClass(Spawner::StaticClass());
    EXPECT_EQ(ScriptingObjectGetCachedPtr(first), nullptr);
    EXPECT_EQ(behaviour.GetClass(), Spawner::StaticClass());
    EXPECT_NE(behaviour.GetInstance(), first);
}

TEST_F(ScriptedBehaviour, TheConstructorRunsWithTheNativeObjectAlreadyBound)
{
    GameObject& gameObject = Make("Umpire");
    MonoBehaviour& behaviour = Attach(gameObject, Constructed::StaticClass());
    ASSERT_TRUE(behaviour.IsBound());
    auto* twin = static_cast<Constructed*>(behaviour.GetInstance());
    EXPECT_EQ(twin->sawNative, 1);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(twin), &behaviour) << "the constructor kept the pointer";
}

TEST_F(ScriptedBehaviour, CallsByNameFindParameterlessMethodsOnly)
{
    GameObject& gameObject = Make("Catcher");
    MonoBehaviour& behaviour = Attach(gameObject, Recorder::StaticClass());
    EXPECT_TRUE(behaviour.CallMethodByName("Awake"));
    EXPECT_EQ(Calls(), "Catcher:Awake ");
    EXPECT_FALSE(behaviour.CallMethodByName("Bunt"));
    MonoBehaviour& unbound = Attach(Make("Nobody"), nullptr);
    EXPECT_FALSE(unbound.CallMethodByName("Awake"));
    EXPECT_EQ(Calls(), "");
}

TEST_F(ScriptedBehaviour, FollowsTheComponentLifeThroughTheFrame)
{
    struct Case
    {
        const char* rule;
        bool enabled;
        bool active;
        const char* atLoad;
        const char* firstFrame;
    };
    const Case cases[] = {
        {"enabled on an active game object", true, true, "A:Awake A:OnEnable ",
         "A:Start A:Update A:LateUpdate "},
        {"disabled in the scene gets Awake only", false, true, "A:Awake ", ""},
        {"an inactive game object gets nothing", true, false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        ScriptCalls().clear();
        GameObject& gameObject = Make("A");
        Attach(gameObject, Recorder::StaticClass(), c.enabled);
        if (c.active)
            gameObject.Activate();
        EXPECT_EQ(Calls(), c.atLoad);
        Frame();
        EXPECT_EQ(Calls(), c.firstFrame);
        DestroyGameObjectHierarchy(gameObject);
        Calls();
    }
}

TEST_F(ScriptedBehaviour, EnablingLaterCallsOnEnableOnlyAndActivatingLaterCallsBoth)
{
    GameObject& disabledHost = Make("D");
    MonoBehaviour& disabled = Attach(disabledHost, Recorder::StaticClass(), false);
    disabledHost.Activate();
    GameObject& inactiveHost = Make("I");
    Attach(inactiveHost, Recorder::StaticClass());
    EXPECT_EQ(Calls(), "D:Awake ");

    disabled.SetEnabled(true);
    EXPECT_EQ(Calls(), "D:OnEnable ");
    inactiveHost.Activate();
    EXPECT_EQ(Calls(), "I:Awake I:OnEnable ");
}

TEST_F(ScriptedBehaviour, OneAddedDuringAnUpdateStartsAfterThatFramesUpdatesBeforeItsOwn)
{
    gCurrentTest = this;
    GameObject& field = Make("Field");
    Attach(field, Spawner::StaticClass());
    field.Activate();
    Frame();
    EXPECT_EQ(Calls(), "Field:Awake Field:OnEnable Field:Start Field:Update Bench:Awake Bench:OnEnable "
                       "Bench:Start Field:LateUpdate Bench:LateUpdate ");
    Frame();
    EXPECT_EQ(Calls(), "Field:Update Bench:Update Field:LateUpdate Bench:LateUpdate ");
    gCurrentTest = nullptr;
}

TEST_F(ScriptedBehaviour, DisablingBeforeStartCancelsItUntilEnabledAgain)
{
    GameObject& gameObject = Make("S");
    MonoBehaviour& behaviour = Attach(gameObject, Recorder::StaticClass());
    gameObject.Activate();
    behaviour.SetEnabled(false);
    EXPECT_EQ(Calls(), "S:Awake S:OnEnable S:OnDisable ");
    Frame();
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(behaviour.DidStart());
    behaviour.SetEnabled(true);
    Frame();
    EXPECT_EQ(Calls(), "S:OnEnable S:Start S:Update S:LateUpdate ");
}

TEST_F(ScriptedBehaviour, DestroyingOneWhoseAwakeNeverRanSendsNothing)
{
    GameObject& asleep = Make("Z");
    Attach(asleep, Recorder::StaticClass());
    DestroyGameObjectHierarchy(asleep);
    EXPECT_EQ(Calls(), "");

    GameObject& awake = Make("W");
    Attach(awake, Recorder::StaticClass());
    awake.Activate();
    Calls();
    DestroyGameObjectHierarchy(awake);
    EXPECT_EQ(Calls(), "W:OnDisable W:OnDestroy ");
}

TEST_F(ScriptedBehaviour, AnExceptionInAwakeIsLoggedAndLeavesTheBehaviourDisabled)
{
    LogCapture log;
    GameObject& gameObject = Make("F");
    MonoBehaviour& behaviour = Attach(gameObject, FailingAwake::StaticClass());
    gameObject.Activate();
    // Disabling it from inside its own enabling still tells the script it was disabled.
    EXPECT_EQ(Calls(), "F:Awake F:OnDisable ");
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_NE(log.Take().find("no glove"), std::string::npos);
    Frame();
    EXPECT_EQ(Calls(), "");
}

TEST_F(ScriptedBehaviour, AScriptObjectClassIsNotBoundOnAGameObject)
{
    GameObject& gameObject = Make("Roster");
    MonoBehaviour& behaviour = Attach(gameObject, VemroEngine::ScriptableObject::StaticClass());
    EXPECT_FALSE(behaviour.IsBound());
    EXPECT_EQ(behaviour.GetMethods(), nullptr);
}

TEST_F(ScriptedBehaviour, NamesWhoseHashesCollideStillCallTheirOwnMethods)
{
    ASSERT_EQ(LazyScriptCacheHash("OnPlay21958"), LazyScriptCacheHash("OnPlay377403"));
    ClearLazyScriptCache();
    MonoBehaviour& behaviour = Attach(Make("M"), Messenger::StaticClass());
    for (const char* name : {"OnPlay21958", "OnPlay377403", "OnPlay21958"})
        behaviour.CallMethodInactive(FindMethodCached(Messenger::StaticClass(), name).method);
    EXPECT_EQ(Calls(), "M:OnPlay21958 M:OnPlay377403 M:OnPlay21958 ");
    EXPECT_EQ(GetLazyScriptCacheEntryCount(), 2u);
}

TEST_F(ScriptedBehaviour, AMissIsRememberedUntilTheCacheIsCleared)
{
    ClearLazyScriptCache();
    const size_t before = GetLazyScriptCacheSearchCount();
    EXPECT_TRUE(FindMethodCached(Messenger::StaticClass(), "Steal").method.IsNull());
    EXPECT_TRUE(FindMethodCached(Messenger::StaticClass(), "Steal").method.IsNull());
    EXPECT_EQ(GetLazyScriptCacheSearchCount(), before + 1);
    EXPECT_FALSE(FindMethodCached(Messenger::StaticClass(), "Awake").method.IsNull()) << "found on the base";
    EXPECT_TRUE(FindMethodCached(nullptr, "Awake").method.IsNull());

    // A domain set up again holds other handles: the entries go.
    GetScriptingDomainSetupCallbacks().Invoke();
    EXPECT_EQ(GetLazyScriptCacheEntryCount(), 0u);
    FindMethodCached(Messenger::StaticClass(), "Steal");
    EXPECT_EQ(GetLazyScriptCacheSearchCount(), before + 3);
}

TEST_F(ScriptedBehaviour, TheCacheGrowsPastItsFirstBucketsAndKeepsEveryEntry)
{
    ClearLazyScriptCache();
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("Missing" + std::to_string(i));
    for (const std::string& name : names)
        FindMethodCached(Messenger::StaticClass(), name.c_str());
    const size_t searches = GetLazyScriptCacheSearchCount();
    for (const std::string& name : names)
        FindMethodCached(Messenger::StaticClass(), name.c_str());
    EXPECT_EQ(GetLazyScriptCacheSearchCount(), searches);
    EXPECT_EQ(GetLazyScriptCacheEntryCount(), 100u);
}

TEST_F(ScriptedBehaviour, ArgumentsAreConvertedToTheParameterOrPassedThroughReflection)
{
    MonoBehaviour& behaviour = Attach(Make("M"), Messenger::StaticClass());
    float half = 2.5f;
    double quarter = 7.25;
    MorlatObject* boxedFloat =
        morlat_value_box(morlat_class_from_name(morlat_get_corlib(), "System", "Single"), &half);
    MorlatObject* boxedDouble =
        morlat_value_box(morlat_class_from_name(morlat_get_corlib(), "System", "Double"), &quarter);
    int32_t three = 3;
    MorlatObject* boxedInt =
        morlat_value_box(morlat_class_from_name(morlat_get_corlib(), "System", "Int32"), &three);
    MorlatObject* text = System::String::FromUtf8("strike").Get();
    struct Case
    {
        const char* method;
        MorlatObject* argument;
        const char* called;
        const char* exception; // class of the exception handed back, or null
    };
    const Case cases[] = {
        {"Pitch", boxedInt, "M:Pitch 3.000000 ", nullptr},
        {"Pitch", boxedDouble, "M:Pitch 7.250000 ", nullptr},
        {"Relay", boxedFloat, "M:Relay 2.500000 ", nullptr},
        {"Count", boxedDouble, "M:Count 7 ", nullptr},
        {"Call", text, "M:Call strike ", nullptr},
        {"Awake", text, "M:Awake ", nullptr},
        // No simple conversion: the reflection helper is asked and refuses a string for a float.
        {"Pitch", text, "", "ArgumentException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + (c.exception != nullptr ? " refused" : ""));
        MorlatException* exception = nullptr;
        CallMethodWithOptionalArgument(behaviour, FindMethodCached(Messenger::StaticClass(), c.method).method,
                                       c.argument, &exception);
        EXPECT_EQ(Calls(), c.called);
        const char* raised =
            exception != nullptr ? morlat_class_get_name(morlat_object_get_class(exception)) : "";
        EXPECT_STREQ(raised, c.exception != nullptr ? c.exception : "");
    }
}

TEST_F(ScriptedBehaviour, ACallWhoseArgumentCountCannotMatchIsLoggedAndNotMade)
{
    MonoBehaviour& behaviour = Attach(Make("M"), Messenger::StaticClass());
    int32_t three = 3;
    MorlatObject* boxedInt =
        morlat_value_box(morlat_class_from_name(morlat_get_corlib(), "System", "Int32"), &three);
    struct Case
    {
        const char* method;
        MorlatObject* argument;
        const char* logged;
    };
    const Case cases[] = {
        {"Count", nullptr,
         "Failed to call function Count of class Messenger\nCalling function Count with no parameters but "
         "the "
         "function requires 1."},
        {"Swap", boxedInt,
         "Failed to call function Swap of class Messenger\nCalling function Swap with 1 parameter but the "
         "function requires 2."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        LogCapture log;
        MorlatException* exception = nullptr;
        EXPECT_EQ(CallMethodWithOptionalArgument(behaviour,
                                                 FindMethodCached(Messenger::StaticClass(), c.method).method,
                                                 c.argument, &exception),
                  nullptr);
        EXPECT_NE(log.Take().find(c.logged), std::string::npos);
        EXPECT_EQ(Calls(), "");
    }
}

TEST_F(ScriptedBehaviour, EngineMessagesReachTheMethodsTheCacheResolved)
{
    GameObject& gameObject = Make("M");
    MonoBehaviour& behaviour = Attach(gameObject, Messenger::StaticClass());
    gameObject.Activate();
    Calls();
    EXPECT_TRUE(CanHandleMonoBehaviourMessage(&behaviour, kTestWhistle.messageID, nullptr));

    MessageData none;
    gameObject.SendMessageAny(kTestWhistle, none);
    MessageData horn;
    horn.type = &NonObjectType::Int;
    horn.data = 3;
    gameObject.SendMessageAny(kTestHorn, horn);
    EXPECT_EQ(Calls(), "M:OnWhistle M:OnHorn 3 ");

    // Disabled, only the message without the enabled-only option gets through.
    behaviour.SetEnabled(false);
    Calls();
    gameObject.SendMessageAny(kTestWhistle, none);
    gameObject.SendMessageAny(kTestHorn, horn);
    EXPECT_EQ(Calls(), "M:OnHorn 3 ");
}

TEST_F(ScriptedBehaviour, AnObjectOfAnotherClassIsRefusedWithTheParameterMismatch)
{
    GameObject& gameObject = Make("M");
    MonoBehaviour& behaviour = Attach(gameObject, Messenger::StaticClass());
    gameObject.Activate();
    Calls();
    LogCapture log;
    MessageData flag;
    flag.type = &NonObjectType::MonoObject;
    flag.scriptingObject = System::String::FromUtf8("red").Get();
    gameObject.SendMessageAny(kTestFlag, flag);
    EXPECT_EQ(Calls(), "");
    EXPECT_NE(log.Take().find(
                  "OnFlag couldn't be called because the expected parameter Recorder doesn't match String."),
              std::string::npos);
    flag.scriptingObject = behaviour.GetInstance();
    gameObject.SendMessageAny(kTestFlag, flag);
    EXPECT_EQ(Calls(), "M:OnFlag ");
}

TEST_F(ScriptedBehaviour, AScriptObjectWithoutAGameObjectWakesAtLoadAndIsDisabledWhenUnloaded)
{
    auto* roster = static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    roster->SetName("Lineup");
    roster->SetClass(Roster::StaticClass());
    ASSERT_TRUE(roster->IsBound());
    EXPECT_STREQ(roster->GetName(), "Lineup");
    roster->AfterLoad(kAfterLoadDefault);
    EXPECT_EQ(Calls(), "Lineup:Awake Lineup:OnEnable ");
    EXPECT_TRUE(roster->DisableScriptableObject());
    EXPECT_EQ(Calls(), "Lineup:OnDisable ");
    DeleteObjectInternal(roster);
}

TEST_F(ScriptedBehaviour, AnInstantiatedBatchWakesScriptsInTheirScriptsOrderThenHigherIdentifiersFirst)
{
    struct Case
    {
        const char* rule;
        int32_t firstScriptOrder;
        const char* awakes;
    };
    // The first behaviour is made first: runtime identifiers count down, so its identifier is higher.
    const Case cases[] = {
        {"equal orders", 0, "P:Awake C:Awake "},
        {"the first one's script runs later", 5, "C:Awake P:Awake "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        GameObject& first = Make("P");
        GameObject& second = Make("C");
        first.Activate();
        second.Activate();
        // Attached as an instantiation attaches them: bound, woken only by the batch.
        auto attachQuietly = [](GameObject& gameObject, MorlatClass* klass) -> MonoBehaviour&
        {
            auto* behaviour = static_cast<MonoBehaviour*>(
                Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
            gameObject.AddComponentWithoutNotification(behaviour);
            behaviour->SetClass(klass);
            return *behaviour;
        };
        MonoBehaviour& early = attachQuietly(first, Recorder::StaticClass());
        MonoBehaviour& late = attachQuietly(second, Messenger::StaticClass());
        EXPECT_EQ(Calls(), "");
        early.GetScriptCache()->executionOrder = c.firstScriptOrder;
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(late);
        queue.Add(early);
        queue.AwakeFromLoad(kAfterLoadDefault);
        std::string awakes;
        for (const std::string& call : ScriptCalls())
            if (call.find(":Awake") != std::string::npos)
                awakes += call + " ";
        ScriptCalls().clear();
        EXPECT_EQ(awakes, c.awakes);
        early.GetScriptCache()->executionOrder = 0;
        DestroyGameObjectHierarchy(first);
        DestroyGameObjectHierarchy(second);
        Calls();
    }
}

TEST_F(ScriptedBehaviour, OneUnboundInsideItsOwnAwakeGetsNoOnEnable)
{
    GameObject& gameObject = Make("V");
    MonoBehaviour& behaviour = Attach(gameObject, Vanishing::StaticClass());
    gameObject.Activate();
    EXPECT_EQ(Calls(), "V:Awake ");
    EXPECT_FALSE(behaviour.IsBound());
    Frame();
    EXPECT_EQ(Calls(), "");
}

TEST_F(ScriptedBehaviour, AMessageReceiverThatReturnsAnEnumeratorRunsOnAsACoroutine)
{
    GameObject& gameObject = Make("M");
    Attach(gameObject, Messenger::StaticClass());
    gameObject.Activate();
    Frame();
    Calls();
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "Rally", nullptr));
    EXPECT_EQ(Calls(), "M:Rally:first ");
    Frame();
    EXPECT_EQ(Calls(), "M:Update M:Rally:second M:LateUpdate ");
}

TEST_F(ScriptedBehaviour, OnRenderImageFiltersTheCameraOfItsGameObjectInTheListItsAttributesName)
{
    struct Case
    {
        MorlatClass* klass;
        bool opaque;
        uint8_t transformsToLDR;
    } cases[] = {
        {Filter::StaticClass(), false, 0},
        {OpaqueFilter::StaticClass(), true, 0},
        {ToneMapper::StaticClass(), false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(morlat_class_get_name(c.klass));
        GameObject& gameObject = Make("F");
        auto* camera = static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
        MonoBehaviour& behaviour = Attach(gameObject, c.klass);
        gameObject.Activate();
        const ImageFilters& filters = camera->GetRenderLoop()->GetImageFilters();
        const ImageFilters::FilterList& listed =
            c.opaque ? filters.GetOpaqueFilters() : filters.GetAfterAllFilters();
        const ImageFilters::FilterList& other =
            c.opaque ? filters.GetAfterAllFilters() : filters.GetOpaqueFilters();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_TRUE(other.empty());
        EXPECT_EQ(listed[0].component, static_cast<Vemro::Component*>(&behaviour));
        EXPECT_EQ(listed[0].transformsToLDR, c.transformsToLDR);
        EXPECT_EQ(listed[0].opaque, c.opaque ? 1 : 0);
        // Disabled it stops filtering; enabled again it is back, once.
        behaviour.SetEnabled(false);
        EXPECT_TRUE(listed.empty());
        behaviour.SetEnabled(true);
        EXPECT_EQ(listed.size(), 1u);
        Calls();
    }
}

TEST_F(ScriptedBehaviour, ACameraAddedAfterItsFiltersTakesThemAndRunsStartBeforeTheFirstImage)
{
    GameObject& gameObject = Make("F");
    Attach(gameObject, Filter::StaticClass());
    Attach(gameObject, Recorder::StaticClass());
    gameObject.Activate();
    EXPECT_EQ(Calls(), "F:Awake F:OnEnable F:Awake F:OnEnable ");
    auto* camera = static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
    const ImageFilters& filters = camera->GetRenderLoop()->GetImageFilters();
    ASSERT_EQ(filters.GetAfterAllFilters().size(), 1u) << "only the behaviour with OnRenderImage filters";

    auto* intermediate = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    intermediate->Reset();
    intermediate->SetName("Intermediate");
    ShaderPassContext context;
    // Into the back buffer: the destination reaches the script as null.
    filters.DoRenderAfterAll(context, intermediate, nullptr);
    EXPECT_EQ(Calls(), "F:Start F:OnRenderImage Intermediate null ");
    filters.DoRenderAfterAll(context, intermediate, nullptr);
    EXPECT_EQ(Calls(), "F:OnRenderImage Intermediate null ");

    // A filter that raises is logged against its behaviour, and the chain still runs to its end.
    MonoBehaviour& faulty = Attach(gameObject, FaultyFilter::StaticClass());
    ASSERT_EQ(filters.GetAfterAllFilters().size(), 2u);
    EXPECT_EQ(filters.GetAfterAllFilters()[1].component, static_cast<Vemro::Component*>(&faulty));
    Calls();
    LogCapture log;
    filters.DoRenderAfterAll(context, intermediate, nullptr);
    EXPECT_NE(log.Take().find("lens cracked"), std::string::npos);
    // No temporary pool runs here: the first filter's temporary cannot be made and each filter is
    // still called, with what there is.
    EXPECT_EQ(Calls(), "F:OnRenderImage Intermediate null F:Start F:OnRenderImage null null ");
    DeleteObjectInternal(intermediate);
}

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::AddGlobalTestEnvironment(new BehaviourEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
