#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/LogCapture.h"

namespace ServicesFixture
{
// The script instance of a test behaviour: counts the calls its invokes make.
class Ticker : public System::Object
{
    MORLAT_CLASS(Ticker, System::Object, "ServiceScripts.dll", "Services", "Ticker")
    MORLAT_MEMBERS(Ticker);
    Ticker() = default;

    void Tick() { ++ticks; }
    void Tock() { ++tocks; }
    void Fail() { morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"tick failed")); }

    void* m_CachedPtr;
    int32_t ticks;
    int32_t tocks;
};
} // namespace ServicesFixture

namespace VemroEngine
{
// The engine's exception, which the services raise by name.
class VemroException : public System::Exception
{
    MORLAT_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine", "VemroException")
    VemroException() = default;
};
} // namespace VemroEngine

MORLAT_DESCRIBE(ServicesFixture::Ticker, r)
{
    r.method("Tick", &Ticker::Tick);
    r.method("Tock", &Ticker::Tock);
    r.method("Fail", &Ticker::Fail);
    r.field("ticks", &Ticker::ticks);
    r.field("tocks", &Ticker::tocks);
}

namespace
{
using ServicesFixture::Ticker;

// A behaviour class of these tests only: enabling and disabling is all it needs.
class ServiceTestBehaviour : public Behaviour
{
public:
    explicit ServiceTestBehaviour(MemLabelIdentifier label) noexcept : Behaviour(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void AddToManager() noexcept override {}
    void RemoveFromManager() noexcept override {}
    static TypeRTTI ms_Type;
};
TypeRTTI ServiceTestBehaviour::ms_Type = TYPE_RTTI_UNREGISTERED;

Object* ProduceServiceTestBehaviour(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(ServiceTestBehaviour, label)(label);
}

void RegisterServiceTestBehaviour()
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Behaviour::GetTypeStorage(), &ProduceServiceTestBehaviour, "ServiceTestBehaviour", "", 90001,
         int32_t(sizeof(ServiceTestBehaviour)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClasslessTypeStorage(&ServiceTestBehaviour::ms_Type),
        {}});
}

double gServicesNow = 500.0;
double ServicesClock()
{
    return gServicesNow;
}

class ServicesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        ASSERT_NE(morlat_init("Morlat Root Domain"), nullptr);
        // Classes enter their image on first use; the services find this one by name.
        VemroEngine::VemroException::StaticClass();
        SetTimeSinceStartupClock(&ServicesClock);
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterTimeManagerClass();
                RegisterDelayedCallManagerClass();
                RegisterServiceTestBehaviour();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        InitializeManagerTypeTable();
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    }
    void TearDown() override
    {
        DestroyRuntimeSceneManager();
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
        SetTimeSinceStartupClock(nullptr);
    }
};
const testing::Environment* const gServicesEnvironment =
    testing::AddGlobalTestEnvironment(new ServicesEnvironment);

// Runs `action` and answers the message of the VemroException it raises ("" when none).
template <class Action>
std::string VemroExceptionMessage(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               thrown.Exception()->get_Message()->ToUtf8();
    }
    return "";
}

class ObjectServices : public testing::Test
{
protected:
    void SetUp() override
    {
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
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectInternal(m_Calls);
        for (int32_t id : m_Roots)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }

    // One frame of `seconds`, delayed calls included.
    void Frame(double seconds = 0.1)
    {
        gServicesNow += seconds;
        m_Time->Update();
        if (m_Calls != nullptr)
            m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }

    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        auto& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
        else
            m_Roots.push_back(gameObject.GetInstanceID());
        gameObject.Activate();
        return gameObject;
    }

    // A behaviour on the game object whose script instance is a Ticker.
    ServiceTestBehaviour& AddScripted(GameObject& gameObject, Ticker** instance = nullptr)
    {
        auto* behaviour = static_cast<ServiceTestBehaviour*>(
            AddComponentByType(gameObject, &ServiceTestBehaviour::ms_Type));
        EXPECT_NE(behaviour, nullptr);
        MorlatObject* twin = BindManagedTwin(morlat_object_new(Ticker::StaticClass()), behaviour);
        if (instance != nullptr)
            *instance = static_cast<Ticker*>(twin);
        return *behaviour;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};

TEST_F(ObjectServices, RepeatRatesAtOrBelowTheFloorRaiseAndZeroRunsOnce)
{
    struct Case
    {
        float rate;
        bool raises;
    };
    const Case cases[] = {{0.00001f, true}, {-1.0f, true}, {0.0f, false}, {0.00002f, false}, {0.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        GameObject& gameObject = Make("rates");
        ServiceTestBehaviour& behaviour = AddScripted(gameObject);
        const std::string raised =
            VemroExceptionMessage([&] { InvokeDelayed(behaviour, "Tick", 0.0f, c.rate); });
        EXPECT_EQ(raised,
                  c.raises ? "VemroException: Invoke repeat rate has to be larger than 0.00001F)" : "");
        EXPECT_EQ(IsInvoking(behaviour, "Tick"), !c.raises);
        CancelAllInvokes(behaviour);
    }
}

TEST_F(ObjectServices, InvokesCallByNameRepeatAndCancelByName)
{
    GameObject& gameObject = Make("invoker");
    Ticker* ticker = nullptr;
    ServiceTestBehaviour& behaviour = AddScripted(gameObject, &ticker);
    InvokeDelayed(behaviour, "Tick", 0.15f, 0.0f);
    InvokeDelayed(behaviour, "Tock", 0.05f, 0.1f);
    EXPECT_TRUE(IsInvoking(behaviour, "Tick"));
    EXPECT_FALSE(IsInvoking(behaviour, "Tic"));
    Frame();
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->tocks, 1);
    Frame();
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(ticker->tocks, 2);
    // A one-shot invoke is gone once it ran; the repeating one stays until cancelled by its name.
    EXPECT_FALSE(IsInvoking(behaviour, "Tick"));
    EXPECT_TRUE(IsInvokingAny(behaviour));
    CancelInvoke(behaviour, "Tick");
    EXPECT_TRUE(IsInvoking(behaviour, "Tock"));
    CancelInvoke(behaviour, "Tock");
    EXPECT_FALSE(IsInvokingAny(behaviour));
    Frame();
    EXPECT_EQ(ticker->tocks, 2);
}

TEST_F(ObjectServices, AnInvokeThatThrowsIsLoggedAndKeepsRepeating)
{
    GameObject& gameObject = Make("thrower");
    ServiceTestBehaviour& behaviour = AddScripted(gameObject);
    InvokeDelayed(behaviour, "Fail", 0.0f, 0.1f);
    Frame();
    EXPECT_NE(m_Log.Take(), "");
    EXPECT_TRUE(IsInvoking(behaviour, "Fail"));
    Frame();
    EXPECT_NE(m_Log.Take(), "");
    CancelAllInvokes(behaviour);
}

TEST_F(ObjectServices, AnInvokeOfABehaviourWithoutScriptInstanceCallsNothing)
{
    GameObject& gameObject = Make("bare");
    auto* behaviour =
        static_cast<ServiceTestBehaviour*>(AddComponentByType(gameObject, &ServiceTestBehaviour::ms_Type));
    ASSERT_NE(behaviour, nullptr);
    InvokeDelayed(*behaviour, "Tick", 0.0f, 0.1f);
    Frame();
    EXPECT_EQ(m_Log.Take(), "");
    EXPECT_TRUE(IsInvoking(*behaviour, "Tick"));
    CancelAllInvokes(*behaviour);
}

TEST_F(ObjectServices, DestroyWithoutDelayStopsTheBehavioursOfTheObjectAndItsDirectChildrenAtOnce)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& grandchild = Make("grandchild", &child);
    ServiceTestBehaviour& onRoot = AddScripted(root);
    ServiceTestBehaviour& onChild = AddScripted(child);
    ServiceTestBehaviour& onGrandchild = AddScripted(grandchild);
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
    ServiceTestBehaviour& behaviour = AddScripted(gameObject);
    const int32_t id = gameObject.GetInstanceID();
    DestroyObjectDelayed(behaviour.GetInstanceID(), 0.15f);
    DestroyObjectDelayed(id, 0.15f);
    EXPECT_TRUE(behaviour.GetEnabled());
    Frame();
    EXPECT_NE(Object::ResolveInstanceID(id), nullptr);
    Frame();
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
}

TEST_F(ObjectServices, DestroyOfNothingOrOfAProtectedObjectDoesNothing)
{
    DestroyObjectDelayed(0, 0.0f);
    DestroyObjectDelayed(-12345, 0.0f);
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);

    GameObject& kept = Make("kept");
    ServiceTestBehaviour& behaviour = AddScripted(kept);
    kept.SetHideFlags(kHideFlagDontDestroy);
    DestroyObjectDelayed(kept.GetInstanceID(), 0.0f);
    EXPECT_NE(m_Log.Take().find("Destroying object \"kept\" is not allowed at this time."),
              std::string::npos);
    // Its behaviours were stopped before the refusal, as the engine has always done.
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(m_Calls->GetCallCount(), 0u);
    kept.SetHideFlags(0);
}
} // namespace
