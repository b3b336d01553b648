#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/GameObjectCreation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ObjectCloning.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptedWorld.h"

namespace ServiceScripts
{
class Ticker : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Ticker, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Services", "Ticker")
    MORLAT_MEMBERS(Ticker);
    Ticker() = default;

protected:
    void Note(const char* what)
    {
        auto* native = static_cast<::MonoBehaviour*>(ScriptingObjectGetCachedPtr(this));
        ScriptedWorld::ScriptCalls().push_back(std::string(native != nullptr ? native->GetName() : "?") +
                                               ":" + what);
    }

public:
    void Tick() { Note("Tick"); }
    void Tock() { Note("Tock"); }
    void Fail() { morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"tick failed")); }
    void Ping() { Note("Ping"); }
};

// Its Ping destroys the game object named "victim" (a sibling or a child), or its own.
class Wrecker final : public Ticker
{
    MORLAT_CLASS(Wrecker, Ticker, "Assembly-CSharp.dll", "Services", "Wrecker")
    MORLAT_MEMBERS(Wrecker);
    Wrecker() = default;
    void Ping();
};

// A role some scripts take on.
class IFielder
{
    MORLAT_INTERFACE(IFielder, "Assembly-CSharp.dll", "Services", "IFielder")
    virtual void Field() = 0;

protected:
    ~IFielder() = default;
};

class Shortstop final : public Ticker, public IFielder
{
    MORLAT_CLASS(Shortstop, Ticker, "Assembly-CSharp.dll", "Services", "Shortstop")
    MORLAT_INTERFACES(Shortstop, IFielder);
    Shortstop() = default;
    void Field() override {}
};

// Data without a game object.
class Roster final : public VemroEngine::ScriptableObject
{
    MORLAT_CLASS(Roster, VemroEngine::ScriptableObject, "Assembly-CSharp.dll", "Services", "Roster")
    Roster() = default;
};

// Scripts whose attributes the rule tests answer for: the umpire allows one of its kind per game
// object (the plate umpire too, through its base); the glove requires a mitt, a transform and a
// spare, which no script asset names.
class Umpire : public Ticker
{
    MORLAT_CLASS(Umpire, Ticker, "Assembly-CSharp.dll", "Services", "Umpire")
    Umpire() = default;
};
class PlateUmpire final : public Umpire
{
    MORLAT_CLASS(PlateUmpire, Umpire, "Assembly-CSharp.dll", "Services", "PlateUmpire")
    PlateUmpire() = default;
};
class Mitt final : public Ticker
{
    MORLAT_CLASS(Mitt, Ticker, "Assembly-CSharp.dll", "Services", "Mitt")
    Mitt() = default;
};
class Spare final : public Ticker
{
    MORLAT_CLASS(Spare, Ticker, "Assembly-CSharp.dll", "Services", "Spare")
    Spare() = default;
};
class Glove final : public Ticker
{
    MORLAT_CLASS(Glove, Ticker, "Assembly-CSharp.dll", "Services", "Glove")
    Glove() = default;
};
class Benched : public Ticker
{
    MORLAT_CLASS(Benched, Ticker, "Assembly-CSharp.dll", "Services", "Benched")
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassAbstract;
    Benched() = default;
};

// Keeps the runs it scored in a stored field.
class Scorer final : public Ticker
{
    MORLAT_CLASS(Scorer, Ticker, "Assembly-CSharp.dll", "Services", "Scorer")
    MORLAT_MEMBERS(Scorer);
    Scorer() = default;
    int32_t runs;
};

// Stands in for the managed rect transform's static entry point: records the twins it is sent.
class ReapplyListener final : public System::Object
{
    MORLAT_CLASS(ReapplyListener, System::Object, "Assembly-CSharp.dll", "Services", "ReapplyListener")
    MORLAT_MEMBERS(ReapplyListener);
    ReapplyListener() = default;

    static void SendReapplyDrivenProperties(morlat::Ref<VemroEngine::RectTransform> driven);
    static std::vector<MorlatObject*>& Sent()
    {
        static std::vector<MorlatObject*> sent;
        return sent;
    }
};

// Stands in for the engine's attribute helper in the rule tests.
class RuleAnswers final : public System::Object
{
    MORLAT_CLASS(RuleAnswers, System::Object, "Assembly-CSharp.dll", "Services", "RuleAnswers")
    MORLAT_MEMBERS(RuleAnswers);
    RuleAnswers() = default;

    static morlat::Ref<System::Type> Single(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Array> Required(morlat::Ref<System::Type> type);
};

// A managed class that is neither a behaviour nor an engine type.
class Foo final : public System::Object
{
    MORLAT_CLASS(Foo, System::Object, "Assembly-CSharp.dll", "", "Foo")
    Foo() = default;
};
} // namespace ServiceScripts

using namespace ServiceScripts;
MORLAT_DESCRIBE(Ticker, r)
{
    r.method("Tick", &Ticker::Tick);
    r.method("Tock", &Ticker::Tock);
    r.method("Fail", &Ticker::Fail);
    r.method("Ping", &Ticker::Ping);
}
MORLAT_DESCRIBE(Wrecker, r)
{
    r.method("Ping", &Wrecker::Ping);
}
MORLAT_DESCRIBE(Scorer, r)
{
    r.field("runs", &Scorer::runs, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(ReapplyListener, r)
{
    r.method("SendReapplyDrivenProperties", &ReapplyListener::SendReapplyDrivenProperties);
}

void ServiceScripts::ReapplyListener::SendReapplyDrivenProperties(
    morlat::Ref<VemroEngine::RectTransform> driven)
{
    Sent().push_back(driven.Get());
}

MORLAT_DESCRIBE(RuleAnswers, r)
{
    r.method("Single", &RuleAnswers::Single);
    r.method("Required", &RuleAnswers::Required);
}

morlat::Ref<System::Type> ServiceScripts::RuleAnswers::Single(morlat::Ref<System::Type> type)
{
    MorlatClass* klass = type.IsNull() ? nullptr : morlat_class_from_system_type(type.Get());
    if (klass == nullptr || !morlat_class_is_subclass_of(klass, Umpire::StaticClass(), false))
        return nullptr;
    return morlat::Ref<System::Type>(
        static_cast<System::Type*>(morlat_class_get_type_object(Umpire::StaticClass())));
}

morlat::Ref<System::Array> ServiceScripts::RuleAnswers::Required(morlat::Ref<System::Type> type)
{
    if (type.IsNull() || morlat_class_from_system_type(type.Get()) != Glove::StaticClass())
        return nullptr;
    MorlatClass* required[] = {nullptr, VemroEngine::Transform::StaticClass(), Mitt::StaticClass(),
                               Spare::StaticClass()};
    MorlatArray* types = morlat_array_new(
        morlat_object_get_class(morlat_class_get_type_object(Glove::StaticClass())), std::size(required));
    for (size_t i = 0; i < std::size(required); ++i)
        *reinterpret_cast<MorlatObject**>(
            morlat_array_addr_with_size(types, int32_t(sizeof(MorlatObject*)), i)) =
            required[i] != nullptr ? morlat_class_get_type_object(required[i]) : nullptr;
    return morlat::Ref<System::Array>(reinterpret_cast<System::Array*>(types));
}

int32_t gWreckTarget = 0;

void ScriptedWorld::TouchScriptClasses()
{
    Ticker::StaticClass();
    Wrecker::StaticClass();
    Foo::StaticClass();
    Roster::StaticClass();
    Umpire::StaticClass();
    PlateUmpire::StaticClass();
    Mitt::StaticClass();
    Spare::StaticClass();
    Glove::StaticClass();
    Benched::StaticClass();
    RuleAnswers::StaticClass();
    Scorer::StaticClass();
    ReapplyListener::StaticClass();
    Shortstop::StaticClass();
}

void ServiceScripts::Wrecker::Ping()
{
    Note("Ping");
    if (::Object* victim = ::Object::ResolveInstanceID(gWreckTarget))
        DestroyGameObjectHierarchy(*static_cast<::GameObject*>(victim));
}

namespace
{
using ObjectServices = ScriptedWorld::ScriptedWorldTest;
using ScriptedWorld::RaisedBy;

TEST_F(ObjectServices, RepeatRatesAtOrBelowTheFloorRaiseAndZeroRunsOnce)
{
    struct Case
    {
        float rate;
        bool raises;
    };
    const Case cases[] = {{0.00001f, true}, {-1.0f, true}, {0.0f, false}, {0.00002f, false}, {0.5f, false}};
    GameObject& gameObject = Make("rates");
    MonoBehaviour& behaviour = Attach(gameObject, Ticker::StaticClass());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const std::string raised = RaisedBy([&] { InvokeDelayed(behaviour, "Tick", 0.0f, c.rate); });
        EXPECT_EQ(raised,
                  c.raises ? "VemroException: Invoke repeat rate has to be larger than 0.00001F)" : "");
        EXPECT_EQ(IsInvoking(behaviour, "Tick"), !c.raises);
        CancelAllInvokes(behaviour);
    }
}

TEST_F(ObjectServices, InvokesCallByNameRepeatAndCancelByName)
{
    GameObject& gameObject = Make("inv");
    MonoBehaviour& behaviour = Attach(gameObject, Ticker::StaticClass());
    InvokeDelayed(behaviour, "Tick", 0.15f, 0.0f);
    InvokeDelayed(behaviour, "Tock", 0.05f, 0.1f);
    EXPECT_TRUE(IsInvoking(behaviour, "Tick"));
    EXPECT_FALSE(IsInvoking(behaviour, "Tic"));
    Frame();
    EXPECT_EQ(Calls(), "inv:Tock ");
    Frame();
    EXPECT_EQ(Calls(), "inv:Tock inv:Tick ");
    // A one-shot invoke is gone once it ran; the repeating one stays until cancelled by its name.
    EXPECT_FALSE(IsInvoking(behaviour, "Tick"));
    EXPECT_TRUE(IsInvokingAny(behaviour));
    CancelInvoke(behaviour, "Tick");
    EXPECT_TRUE(IsInvoking(behaviour, "Tock"));
    CancelInvoke(behaviour, "Tock");
    EXPECT_FALSE(IsInvokingAny(behaviour));
    Frame();
    EXPECT_EQ(Calls(), "");
}

TEST_F(ObjectServices, AnInvokeThatThrowsIsLoggedAndKeepsRepeating)
{
    GameObject& gameObject = Make("thrower");
    MonoBehaviour& behaviour = Attach(gameObject, Ticker::StaticClass());
    InvokeDelayed(behaviour, "Fail", 0.0f, 0.1f);
    Frame();
    EXPECT_NE(m_Log.Take().find("tick failed"), std::string::npos);
    EXPECT_TRUE(IsInvoking(behaviour, "Fail"));
    Frame();
    EXPECT_NE(m_Log.Take().find("tick failed"), std::string::npos);
    CancelAllInvokes(behaviour);
}

TEST_F(ObjectServices, DestroyWithoutDelayStopsTheBehavioursOfTheObjectAndItsDirectChildrenAtOnce)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& grandchild = Make("grandchild", &child);
    MonoBehaviour& onRoot = Attach(root, Ticker::StaticClass());
    MonoBehaviour& onChild = Attach(child, Ticker::StaticClass());
    MonoBehaviour& onGrandchild = Attach(grandchild, Ticker::StaticClass());
    const int32_t rootID = root.GetInstanceID();

    DestroyObjectDelayed(rootID, 0.0f);
    EXPECT_FALSE(onRoot.GetEnabled());
    EXPECT_FALSE(onChild.GetEnabled());
    EXPECT_TRUE(onGrandchild.GetEnabled());
    EXPECT_NE(Object::ResolveInstanceID(rootID), nullptr);
    Frame();
    EXPECT_EQ(Object::ResolveInstanceID(rootID), nullptr);
}

TEST_F(ObjectServices, DelayedDestroyLeavesBehavioursRunningUntilItsTime)
{
    GameObject& gameObject = Make("later");
    MonoBehaviour& behaviour = Attach(gameObject, Ticker::StaticClass());
    const int32_t id = gameObject.GetInstanceID();
    DestroyObjectDelayed(id, 0.15f);
    EXPECT_TRUE(behaviour.GetEnabled());
    Frame();
    EXPECT_NE(Object::ResolveInstanceID(id), nullptr);
    Frame();
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
}

TEST_F(ObjectServices, DestroyOfNothingOrOfAProtectedObjectSchedulesNothing)
{
    const size_t before = m_Calls->GetCallCount();
    DestroyObjectDelayed(0, 0.0f);
    DestroyObjectDelayed(-12345, 0.0f);
    EXPECT_EQ(m_Calls->GetCallCount(), before);

    GameObject& kept = Make("kept");
    kept.SetHideFlags(kHideFlagDontDestroy);
    DestroyObjectDelayed(kept.GetInstanceID(), 1.0f);
    EXPECT_NE(m_Log.Take().find("Destroying object \"kept\" is not allowed at this time."),
              std::string::npos);
    EXPECT_EQ(m_Calls->GetCallCount(), before);
    kept.SetHideFlags(0);
}

TEST_F(ObjectServices, MessagesReachActiveScriptsInOrderAndStopWhenTheTargetGoes)
{
    GameObject& root = Make("root");
    GameObject& first = Make("first", &root);
    GameObject& victim = Make("victim", &root);
    GameObject& third = Make("third", &root);
    GameObject& asleep = Make("asleep", &root, false);
    Attach(root, Ticker::StaticClass());
    Attach(first, Wrecker::StaticClass());
    Attach(victim, Ticker::StaticClass());
    Attach(third, Ticker::StaticClass());
    Attach(asleep, Ticker::StaticClass());
    gWreckTarget = victim.GetInstanceID();

    // The broadcast took the children first, but skips the one an earlier receiver destroyed.
    EXPECT_TRUE(BroadcastMessage(root, "Ping", nullptr));
    EXPECT_EQ(Calls(), "root:Ping first:Ping third:Ping ");

    // Upwards from a child reaches its ancestors; nobody has "Nothing".
    EXPECT_TRUE(SendMessageUpwards(third, "Ping", nullptr));
    EXPECT_EQ(Calls(), "third:Ping root:Ping ");
    EXPECT_FALSE(BroadcastMessage(root, "Nothing", nullptr));
    EXPECT_FALSE(SendMessageUpwards(asleep, "Ping", nullptr) && Calls().find("asleep") != std::string::npos);
    Calls();

    // A receiver that destroys its own game object ends the send with a receiver found.
    GameObject& self = Make("self");
    Attach(self, Wrecker::StaticClass());
    Attach(self, Ticker::StaticClass());
    gWreckTarget = self.GetInstanceID();
    EXPECT_TRUE(BroadcastMessage(self, "Ping", nullptr));
    EXPECT_EQ(Calls(), "self:Ping ");
    gWreckTarget = 0;
}

TEST_F(ObjectServices, AddComponentByManagedTypeChecksTheType)
{
    GameObject& gameObject = CreateGameObjectWithTransform(nullptr);
    m_Roots.push_back(gameObject.GetInstanceID());
    EXPECT_STREQ(gameObject.GetName(), "New Game Object");
    ASSERT_EQ(gameObject.GetComponentCount(), 1u);
    EXPECT_NE(gameObject.QueryTransform(), nullptr);
    gameObject.Activate();

    struct Case
    {
        MorlatClass* klass;
        const char* logged;
    };
    const Case refused[] = {
        {nullptr, "AddComponent asking for invalid type"},
        {VemroEngine::MonoBehaviour::StaticClass(), "AddComponent with MonoBehaviour is not allowed. Create "
                                                    "a class that derives from MonoBehaviour and add "
                                                    "it instead."},
        {Foo::StaticClass(), "AddComponent asking for \"Foo\" which is not a Vemro engine type."},
        // The component rules refuse a second transform in their own words.
        {VemroEngine::Transform::StaticClass(), "Transform"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(AddComponentWithType(gameObject, c.klass != nullptr ? TypeOf(c.klass) : nullptr), nullptr);
        EXPECT_NE(m_Log.Take().find(c.logged), std::string::npos);
        EXPECT_EQ(gameObject.GetComponentCount(), 1u);
    }

    // A script class no script asset names gets one, and the behaviour runs it from the start.
    ASSERT_EQ(FindScriptByClass(Wrecker::StaticClass()), nullptr);
    MorlatObject* added = AddComponentWithType(gameObject, TypeOf(Wrecker::StaticClass()));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(morlat_object_get_class(added), Wrecker::StaticClass());
    EXPECT_NE(FindScriptByClass(Wrecker::StaticClass()), nullptr);
    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(added));
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->IsAwakeCalled());
}

std::string ComponentNames(GameObject& gameObject)
{
    std::string names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vemro::Component& component = gameObject.GetComponentAtIndex(i);
        names += component.IsDerivedFrom(MonoBehaviour::GetTypeStatic())
                     ? static_cast<MonoBehaviour&>(component).GetScriptClassName().c_str()
                     : component.GetClassName();
        names += " ";
    }
    return names;
}

// The script manager's attribute questions answered by RuleAnswers while a test runs.
class ScriptAttributeAnswers
{
public:
    ScriptAttributeAnswers()
    {
        CoreScriptingClasses& core = GetCoreScriptingClasses();
        m_Single = core.getParentTypeDisallowingMultipleInclusion;
        m_Required = core.getRequiredComponents;
        core.getParentTypeDisallowingMultipleInclusion.method =
            morlat_class_get_method_from_name(RuleAnswers::StaticClass(), "Single", 1);
        core.getRequiredComponents.method =
            morlat_class_get_method_from_name(RuleAnswers::StaticClass(), "Required", 1);
    }
    ~ScriptAttributeAnswers()
    {
        GetCoreScriptingClasses().getParentTypeDisallowingMultipleInclusion = m_Single;
        GetCoreScriptingClasses().getRequiredComponents = m_Required;
    }

private:
    ScriptingMethodPtr m_Single;
    ScriptingMethodPtr m_Required;
};

TEST_F(ObjectServices, ScriptRulesRefuseSecondsOfAKindAndAddWhatAScriptRequiresFirst)
{
    ScriptAttributeAnswers answers;
    CreateMonoScriptForClass(Mitt::StaticClass());
    GameObject& field = CreateGameObjectWithTransform("Field");
    GameObject& plate = CreateGameObjectWithTransform("Plate");
    m_Roots.push_back(field.GetInstanceID());
    m_Roots.push_back(plate.GetInstanceID());
    ASSERT_NE(AddComponentWithType(field, TypeOf(Umpire::StaticClass())), nullptr);
    ASSERT_NE(AddComponentWithType(plate, TypeOf(PlateUmpire::StaticClass())), nullptr);
    m_Log.Take();

    struct Case
    {
        GameObject* target;
        MorlatClass* klass;
        const char* logged; // empty: added
    };
    const Case cases[] = {
        {&field, Umpire::StaticClass(),
         "Can't add 'Umpire' to Field because a 'Umpire' is already added to the "
         "game object!"},
        {&field, PlateUmpire::StaticClass(),
         "Can't add 'PlateUmpire' to Field because a 'Umpire' is already added to the game object!"},
        {&plate, Umpire::StaticClass(),
         "Can't add 'Umpire' to Plate because a 'PlateUmpire' is already added to the "
         "game object!\nA GameObject can only contain one 'Umpire' component."},
        {&field, Benched::StaticClass(),
         "Can't add script behaviour Benched. The script class can't be abstract!"},
        // The mitt comes first; the transform is there, the spare has no script, a null type is nothing.
        {&field, Glove::StaticClass(), ""},
        // A mitt already on the game object is enough.
        {&plate, Mitt::StaticClass(), ""},
        {&plate, Glove::StaticClass(), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(morlat_class_get_name(c.klass));
        const std::string before = ComponentNames(*c.target);
        MorlatObject* added = AddComponentWithType(*c.target, TypeOf(c.klass));
        const std::string logged = m_Log.Take();
        if (*c.logged != '\0')
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
            EXPECT_EQ(ComponentNames(*c.target), before);
        }
        else
        {
            ASSERT_NE(added, nullptr) << logged;
            EXPECT_EQ(morlat_object_get_class(added), c.klass);
        }
    }
    EXPECT_EQ(ComponentNames(field), "Transform Umpire Mitt Glove ");
    EXPECT_EQ(ComponentNames(plate), "Transform PlateUmpire Mitt Glove ");

    // By name: an engine class first, then a script that a script asset names, with the same rules.
    GameObject& bench = CreateGameObjectWithTransform("Bench");
    m_Roots.push_back(bench.GetInstanceID());
    core::string error;
    Vemro::Component* glove = AddComponentByName(bench, "Glove", &error);
    ASSERT_NE(glove, nullptr) << error.c_str();
    EXPECT_EQ(ComponentNames(bench), "Transform Mitt Glove ");
    EXPECT_EQ(AddComponentByName(bench, "Spare", &error), nullptr) << "no script asset names it";
    EXPECT_EQ(error, "Can't add component because class 'Spare' doesn't exist!");
}

TEST_F(ObjectServices, AClonedBehaviourRunsItsSourcesClassWithTheSourcesFields)
{
    // Bound to a class that no script asset names, the behaviour stores no script: only the
    // clone's set-up gives the copy its class before the fields are copied.
    GameObject& source = CreateGameObjectWithTransform("Home");
    m_Roots.push_back(source.GetInstanceID());
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    source.AddComponentInternal(behaviour);
    behaviour->SetClass(Scorer::StaticClass());
    ASSERT_EQ(behaviour->GetScript(), nullptr);
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    static_cast<Scorer*>(behaviour->GetInstance())->runs = 7;

    auto* copy = static_cast<GameObject*>(CloneObject(source));
    ASSERT_NE(copy, nullptr);
    m_Roots.push_back(copy->GetInstanceID());
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    auto& cloned = static_cast<MonoBehaviour&>(copy->GetComponentAtIndex(1));
    EXPECT_EQ(cloned.GetClass(), Scorer::StaticClass());
    ASSERT_NE(cloned.GetInstance(), nullptr);
    EXPECT_NE(cloned.GetInstance(), behaviour->GetInstance());
    EXPECT_EQ(static_cast<Scorer*>(cloned.GetInstance())->runs, 7);
    m_Log.Take();
}

TEST_F(ObjectServices, RectTransformsAskScriptsToReapplyDrivenPropertiesOnlyWhileTheScriptManagerExists)
{
    CoreScriptingClasses& core = GetCoreScriptingClasses();
    const ScriptingMethodPtr saved = core.sendReapplyDrivenProperties;
    core.sendReapplyDrivenProperties.method =
        morlat_class_get_method_from_name(ReapplyListener::StaticClass(), "SendReapplyDrivenProperties", 1);
    std::vector<MorlatObject*>& sent = ReapplyListener::Sent();
    sent.clear();

    const char* const components[] = {"RectTransform", nullptr};
    GameObject& panel = CreateGameObjectWithComponents("Panel", components);
    m_Roots.push_back(panel.GetInstanceID());
    Transform* rect = panel.QueryTransform();
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(rect->IsDerivedFrom(UI::RectTransform::GetTypeStatic()));
    MorlatObject* twin = GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), rect);
    ASSERT_NE(twin, nullptr);
    ASSERT_FALSE(sent.empty()) << "the rectangle's creation";
    EXPECT_EQ(sent.back(), twin);

    struct Case
    {
        const char* when;
        bool scriptManager;
        size_t calls;
    };
    const Case cases[] = {{"after a load", true, 1}, {"before the script manager", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.when);
        sent.clear();
        MonoManager* manager = GetMonoManagerPtr();
        if (!c.scriptManager)
            SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        rect->AfterLoad(kAfterLoadDefault);
        EXPECT_EQ(sent.size(), c.calls);
        panel.Deactivate(0);
        EXPECT_EQ(sent.size(), 2 * c.calls) << "deactivated";
        SetManagerInTable(ManagerContext::kMonoManager, manager);
        for (MorlatObject* object : sent)
            EXPECT_EQ(object, twin);
        panel.Activate();
    }
    core.sendReapplyDrivenProperties = saved;
    m_Log.Take();
}

TEST_F(ObjectServices, ANativeRectTransformReachesTheManagedApisReapplyListeners)
{
    // The engine's own entry point this time, as the class cache found it.
    const ScriptingMethodPtr entry = GetCoreScriptingClasses().sendReapplyDrivenProperties;
    ASSERT_FALSE(entry.IsNull());
    ASSERT_EQ(entry.method, morlat_class_get_method_from_name(VemroEngine::RectTransform::StaticClass(),
                                                              "SendReapplyDrivenProperties", 1));
    std::vector<MorlatObject*>& sent = ReapplyListener::Sent();
    sent.clear();
    auto listener = morlat::MakeDelegate<VemroEngine::RectTransform::ReapplyDrivenProperties>(
        nullptr, morlat::FindMethod(ReapplyListener::StaticClass(), "SendReapplyDrivenProperties", 1));
    VemroEngine::RectTransform::add_reapplyDrivenProperties(listener);

    const char* const components[] = {"RectTransform", nullptr};
    GameObject& panel = CreateGameObjectWithComponents("Panel", components);
    m_Roots.push_back(panel.GetInstanceID());
    Transform* rect = panel.QueryTransform();
    sent.clear();
    rect->AfterLoad(kAfterLoadDefault);
    VemroEngine::RectTransform::remove_reapplyDrivenProperties(listener);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), rect));
    m_Log.Take();
}

TEST_F(ObjectServices, ComponentQueriesWalkTheHierarchyAsAsked)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& off = Make("off", &root, false);
    MonoBehaviour& onRoot = Attach(root, Ticker::StaticClass());
    MonoBehaviour& onChild = Attach(child, Wrecker::StaticClass());
    MonoBehaviour& onOff = Attach(off, Ticker::StaticClass());

    struct Case
    {
        const char* name;
        GameObject* from;
        MorlatClass* klass;
        bool recursive;
        bool includeInactive;
        int32_t reverse;
        std::vector<MonoBehaviour*> expected;
    };
    const Case cases[] = {
        {"own only", &root, Ticker::StaticClass(), false, false, 0, {&onRoot}},
        {"down, active only", &root, Ticker::StaticClass(), true, false, 0, {&onRoot, &onChild}},
        {"down, inactive too", &root, Ticker::StaticClass(), true, true, 0, {&onRoot, &onChild, &onOff}},
        {"down, subclass only", &root, Wrecker::StaticClass(), true, true, 0, {&onChild}},
        {"up from the child", &child, Ticker::StaticClass(), true, false, 1, {&onChild, &onRoot}},
        {"up from the inactive one", &off, Ticker::StaticClass(), true, false, 1, {&onRoot}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingGetComponentsArgs args{c.from, TypeOf(c.klass),   nullptr,   c.recursive,
                                        false,  c.includeInactive, c.reverse, true};
        auto* array = reinterpret_cast<MorlatArray*>(GetComponentsImplementation(args));
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(ScriptingArraySize(array), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(ScriptingArrayGetElementPointer(array, i), c.expected[i]->GetInstance());
        args.onlyFirst = true;
        EXPECT_EQ(GetComponentsImplementation(args), c.expected[0]->GetInstance());
    }

    // Into a list whose array is longer than the matches: nulls after them, the size set.
    auto list = morlat::New<System::Collections::Generic::List<morlat::Ref<VemroEngine::Component>>>();
    for (int i = 0; i < 5; ++i)
        list->Add(
            morlat::Ref<VemroEngine::Component>(static_cast<VemroEngine::Component*>(onOff.GetInstance())));
    ScriptingGetComponentsArgs into{&root, TypeOf(Ticker::StaticClass()), list.Get(), true, false, false, 0,
                                    false};
    EXPECT_EQ(GetComponentsImplementation(into), nullptr);
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(0).Get(), onRoot.GetInstance());
    EXPECT_EQ(list->get_Item(1).Get(), onChild.GetInstance());

    // An interface matches the scripts whose class implements it, wherever they are in the order.
    MonoBehaviour& fielder = Attach(child, Shortstop::StaticClass());
    ScriptingGetComponentsArgs byRole{&root, TypeOf(IFielder::StaticClass()), nullptr, true, false, true, 0,
                                      true};
    auto* role = reinterpret_cast<MorlatArray*>(GetComponentsImplementation(byRole));
    ASSERT_NE(role, nullptr);
    ASSERT_EQ(ScriptingArraySize(role), 1u);
    EXPECT_EQ(ScriptingArrayGetElementPointer(role, 0), fielder.GetInstance());

    ScriptingGetComponentsArgs untyped{&root, nullptr, nullptr, false, false, false, 0, false};
    EXPECT_EQ(RaisedBy([&] { GetComponentsImplementation(untyped); }),
              "ArgumentException: Type cannot be null.");

    // By name: an engine class first, then a script class.
    MorlatObject* transform = GetComponentByName(child, "Transform");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform, GetLiveManagedTwin(child.QueryTransform()));
    EXPECT_EQ(GetComponentByName(child, "Services.Wrecker"), onChild.GetInstance());
    EXPECT_EQ(GetComponentByName(root, "Services.Wrecker"), nullptr);
    EXPECT_EQ(GetComponentByName(root, ""), nullptr);
    EXPECT_EQ(GetComponentFastPath(child, TypeOf(Ticker::StaticClass())), onChild.GetInstance());
}

TEST_F(ObjectServices, FindObjectsOfTypeAsksForAnEngineTypeAndSkipsInactiveSceneObjects)
{
    GameObject& awake = Make("awake");
    GameObject& asleep = Make("asleep", nullptr, false);
    MonoBehaviour& found = Attach(awake, Ticker::StaticClass());
    Attach(asleep, Ticker::StaticClass());

    MorlatArray* scene = FindAllObjectsOfType(TypeOf(Ticker::StaticClass()), kFindSceneObjects);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(ScriptingArraySize(scene), 1u);
    EXPECT_EQ(ScriptingArrayGetElementPointer(scene, 0), found.GetInstance());
    MorlatArray* all = FindAllObjectsOfType(TypeOf(Ticker::StaticClass()), kFindEverything);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(ScriptingArraySize(all), 2u);

    EXPECT_EQ(FindAllObjectsOfType(nullptr, kFindSceneObjects), nullptr);
    EXPECT_NE(m_Log.Take().find("FindAllObjectsOfType: Invalid Type"), std::string::npos);
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(Foo::StaticClass()), kFindSceneObjects), nullptr);
    EXPECT_NE(m_Log.Take().find(
                  "FindAllObjectsOfType: The type has to be derived from VemroEngine.Object. Type is Foo."),
              std::string::npos);
}
TEST_F(ObjectServices, ScriptableObjectsAreMadeOnlyForScriptableObjectScripts)
{
    for (MorlatClass* klass : {Ticker::StaticClass(), Roster::StaticClass()})
        if (FindScriptByClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
    struct Case
    {
        const char* name;
        const char* logged;
    };
    const Case refused[] = {
        {"Nope", "Instance of Nope couldn't be created because there is no script with that name."},
        {"Services.Ticker", "Instance of Services.Ticker couldn't be created. The the script class needs to "
                            "derive from ScriptableObject."},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateScriptableObjectByName(c.name), nullptr);
        EXPECT_NE(m_Log.Take().find(c.logged), std::string::npos);
    }

    MorlatObject* byName = CreateScriptableObjectByName("Roster");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(morlat_object_get_class(byName), Roster::StaticClass());
    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(byName));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(IsScriptableObjectScriptType(native->GetScriptType()));
    // Scene queries find scriptable objects although no active game object holds them.
    MorlatArray* found = FindAllObjectsOfType(TypeOf(Roster::StaticClass()), kFindSceneObjects);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(ScriptingArraySize(found), 1u);
    EXPECT_EQ(ScriptingArrayGetElementPointer(found, 0), byName);

    MorlatObject* fromType = CreateScriptableObjectFromType(TypeOf(Roster::StaticClass()), true);
    ASSERT_NE(fromType, nullptr);
    EXPECT_NE(fromType, byName);
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr, true), nullptr);

    // One made with `new` warns and gets its native object once.
    MorlatObject* made = morlat_object_new(Roster::StaticClass());
    CreateScriptableObjectForManaged(made);
    EXPECT_NE(
        m_Log.Take().find("Services.Roster must be instantiated using the ScriptableObject.CreateInstance "
                          "method instead of new Roster."),
        std::string::npos);
    auto* adopted = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(made));
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->GetInstance(), made);
    CreateScriptableObjectForManaged(made);
    EXPECT_EQ(m_Log.Take(), "");
    EXPECT_EQ(ScriptingObjectGetCachedPtr(made), adopted);

    for (MorlatObject* twin : {byName, fromType, made})
        DestroyObjectHighLevel(static_cast<Object*>(ScriptingObjectGetCachedPtr(twin)), true);
}
} // namespace
