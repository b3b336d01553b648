#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/AsyncOperation.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"

using Enumerator = morlat::Ref<System::Collections::IEnumerator>;
using morlat::Ref;

namespace
{
// Where the frame driver is: "<frame>/<pass>", the frame counted from 1 in each test.
int gFrame = 0;
std::string gPass = "test";

// What coroutine bodies did, in order: "<frame>/<pass> <what>".
std::vector<std::string>& Notes()
{
    static std::vector<std::string> notes;
    return notes;
}
void Note(const char* what)
{
    Notes().push_back(std::to_string(gFrame) + "/" + gPass + " " + what);
}
} // namespace

namespace CoroutineScripts
{
class Runner;
// What the test wants done in the next Update or FixedUpdate (once).
void (*gOnUpdate)(Runner& runner) = nullptr;
void (*gOnFixedUpdate)(Runner& runner) = nullptr;

class Runner final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Runner, VemroEngine::MonoBehaviour, "CoroutineTests.dll", "Team", "Runner")
    MORLAT_MEMBERS(Runner);
    Runner() = default;

    void Update()
    {
        if (auto hook = std::exchange(gOnUpdate, nullptr))
            hook(*this);
    }
    void FixedUpdate()
    {
        if (auto hook = std::exchange(gOnFixedUpdate, nullptr))
            hook(*this);
    }
    // Started by name: waits a frame.
    Enumerator Warmup()
    {
        Note("Warmup:begin");
        co_yield nullptr;
        Note("Warmup:end");
    }
    // Started by name with an argument that is converted to the parameter.
    Enumerator Throws(float count)
    {
        Note(("Throws:" + std::to_string(int(count))).c_str());
        co_yield nullptr;
        Note("Throws:end");
    }
    // Called by name, but no coroutine.
    void Stretch() { Note("Stretch"); }
};

// Its Start is a coroutine: the first part runs with Start, the rest a frame later.
class Starter final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Starter, VemroEngine::MonoBehaviour, "CoroutineTests.dll", "Team", "Starter")
    MORLAT_MEMBERS(Starter);
    Starter() = default;
    Enumerator Start()
    {
        Note("Start:begin");
        co_yield nullptr;
        Note("Start:end");
    }
};
} // namespace CoroutineScripts

using namespace CoroutineScripts;
MORLAT_DESCRIBE(Runner, r)
{
    r.method("Update", &Runner::Update);
    r.method("FixedUpdate", &Runner::FixedUpdate);
    r.method("Warmup", &Runner::Warmup);
    r.method("Throws", &Runner::Throws);
    r.method("Stretch", &Runner::Stretch);
}
MORLAT_DESCRIBE(Starter, r)
{
    r.method("Start", &Starter::Start);
}

namespace
{
// Coroutine bodies. Locals held across a yield are plain pointers and references, as in any
// enumerator function.
Enumerator YieldOnce(Ref<System::Object> yielded, const char* name)
{
    Note((std::string(name) + ":begin").c_str());
    co_yield yielded;
    Note((std::string(name) + ":end").c_str());
}

Enumerator YieldNullTimes(int32_t times, const char* name)
{
    Note((std::string(name) + ":begin").c_str());
    for (int32_t i = 0; i < times; ++i)
        co_yield nullptr;
    Note((std::string(name) + ":end").c_str());
}

Enumerator YieldEnumerator(Enumerator inner, const char* name)
{
    Note((std::string(name) + ":begin").c_str());
    co_yield inner;
    Note((std::string(name) + ":end").c_str());
}

Enumerator RunsThrough(const char* name)
{
    Note((std::string(name) + ":all").c_str());
    co_return;
}

Enumerator ThrowsAtFirstStep(const char* name)
{
    Note((std::string(name) + ":throws").c_str());
    morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"dropped the ball"));
    co_yield nullptr;
}

Enumerator ThrowsAfterAFrame(const char* name)
{
    Note((std::string(name) + ":begin").c_str());
    co_yield nullptr;
    morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"dropped the ball"));
}

// Handles shared between coroutines of one test: program data, which the collector scans.
Ref<VemroEngine::Coroutine> gHandle;

double& CoroutineTestNow()
{
    static double now = 800.0;
    return now;
}
double CoroutineTestClock()
{
    return CoroutineTestNow();
}

// An operation the test finishes.
class TestOperation final : public AsyncOperation
{
public:
    TestOperation() noexcept : AsyncOperation(kMemDefault) {}
    bool IsDone() const noexcept override { return done; }
    float GetProgress() const noexcept override { return done ? 1.f : 0.f; }
    bool done = false;
};

// The managed exception a call raised, as "Class: message"; empty when it raised none.
template <class F>
std::string RaisedBy(F&& call)
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        Ref<System::Exception> exception = thrown.Exception();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception.Get()))) + ": " +
               exception->get_Message()->ToUtf8();
    }
    return "";
}

class CoroutineEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetTimeSinceStartupClock(&CoroutineTestClock);
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterTimeManagerClass();
                RegisterDelayedCallManagerClass();
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoBehaviourClass();
            });
        ExecuteRuntimeInitializers();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
        CreateBackgroundJobQueue();
        // The engine assembly's record, built once; what the least managed API lacks is not
        // these tests' concern.
        LogCapture quiet;
        GetCoreScriptingClasses();
    }
    void TearDown() override
    {
        DestroyBackgroundJobQueue();
        DestroyRuntimeSceneManager();
        ExecuteRuntimeCleanups();
        StopScriptingObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }
};

class Coroutines : public testing::Test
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
        // Past the frames a time reset treats specially.
        Frame();
        Frame();
        gFrame = 0;
        gPass = "test";
        Notes().clear();
        m_Log.Take();
    }
    void TearDown() override
    {
        gOnUpdate = nullptr;
        gOnFixedUpdate = nullptr;
        gHandle = nullptr;
        for (int32_t id : m_Roots)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        m_Roots.clear();
        SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectInternal(m_Calls);
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }

    // One frame of the player loop's passes that concern behaviours and their waits, each named
    // for the notes; fixed steps are numbered within the frame.
    void Frame()
    {
        ++gFrame;
        CoroutineTestNow() += 0.1;
        m_Time->Update();
        gPass = "jobs";
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        gPass = "early";
        m_Calls->Update(DelayedCallManager::kRunStartupFrame);
        for (int step = 1; m_Time->StepFixedTime(); ++step)
        {
            gPass = "fixed" + std::to_string(step);
            GetFixedBehaviourManager()->Update();
            gPass = "after-fixed" + std::to_string(step);
            m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        }
        gPass = "update";
        GetBehaviourManager()->Update();
        gPass = "after-update";
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        gPass = "late";
        GetLateBehaviourManager()->Update();
        gPass = "after-late";
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        gPass = "end";
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        gPass = "test";
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // An active game object with a behaviour of the script class.
    MonoBehaviour& Attach(const char* name, MorlatClass* klass, bool active = true)
    {
        auto& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        m_Roots.push_back(gameObject.GetInstanceID());
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetClass(klass);
        if (active)
            gameObject.Activate();
        return *behaviour;
    }
    static Runner& ScriptOf(MonoBehaviour& behaviour)
    {
        return *static_cast<Runner*>(behaviour.GetInstance());
    }
    static size_t CoroutineCount(MonoBehaviour& behaviour)
    {
        size_t count = 0;
        BehaviourListLinks& head = behaviour.GetActiveCoroutines();
        for (BehaviourListLinks* links = head.next; links != &head; links = links->next)
            ++count;
        return count;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};

std::vector<std::string> Expect(std::initializer_list<const char*> notes)
{
    return std::vector<std::string>(notes.begin(), notes.end());
}

// ---------------------------------------------------------------------------------------------
// When a yielded value resumes the coroutine

struct YieldTimingCase
{
    const char* name;
    Ref<System::Object> (*yielded)();
    const char* resumedIn;
};

const YieldTimingCase kYieldTimingCases[] = {
    {"null", [] { return Ref<System::Object>(); }, "2/after-update"},
    {"WaitForSeconds(0)", [] { return Ref<System::Object>(morlat::New<VemroEngine::WaitForSeconds>(0.0f)); },
     "2/after-update"},
    // Frames are 0.1 s apart: due between the third and the fourth frame's time.
    {"WaitForSeconds(0.25)",
     [] { return Ref<System::Object>(morlat::New<VemroEngine::WaitForSeconds>(0.25f)); }, "4/after-update"},
    {"WaitForEndOfFrame", [] { return Ref<System::Object>(morlat::New<VemroEngine::WaitForEndOfFrame>()); },
     "1/end"},
    {"WaitForFixedUpdate from Update",
     [] { return Ref<System::Object>(morlat::New<VemroEngine::WaitForFixedUpdate>()); }, "2/after-fixed1"},
    {"a value the engine does not know", [] { return Ref<System::Object>(morlat::BoxValue<int32_t>(7)); },
     "2/after-update"},
    {"an operation without a native operation",
     [] { return Ref<System::Object>(morlat::New<VemroEngine::AsyncOperation>()); }, "2/after-update"},
};

const YieldTimingCase* gTimingCase = nullptr;

TEST_F(Coroutines, EachYieldedValueResumesInItsPassAndNeverInTheSameOne)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    for (const YieldTimingCase& timing : kYieldTimingCases)
    {
        SCOPED_TRACE(timing.name);
        gTimingCase = &timing;
        gOnUpdate = [](Runner& runner) { runner.StartCoroutine(YieldOnce(gTimingCase->yielded(), "c")); };
        gFrame = 0;
        Notes().clear();
        Frames(5);
        EXPECT_EQ(Notes(),
                  std::vector<std::string>({"1/update c:begin", std::string(timing.resumedIn) + " c:end"}));
        EXPECT_EQ(CoroutineCount(behaviour), 0u);
    }
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(Coroutines, WaitForFixedUpdateFromFixedUpdateResumesAtTheEndOfThatStep)
{
    Attach("Pitcher", Runner::StaticClass());
    Frame();
    gOnFixedUpdate = [](Runner& runner)
    { runner.StartCoroutine(YieldOnce(morlat::New<VemroEngine::WaitForFixedUpdate>(), "c")); };
    gFrame = 0;
    Frames(2);
    EXPECT_EQ(Notes(), Expect({"1/fixed1 c:begin", "1/after-fixed1 c:end"}));
}

TEST_F(Coroutines, ABodyWithoutYieldsRunsInsideTheStartAndGivesNoHandle)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Ref<VemroEngine::Coroutine> handle = ScriptOf(behaviour).StartCoroutine(RunsThrough("c"));
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(Notes(), Expect({"0/test c:all"}));
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
}

TEST_F(Coroutines, ANaNWaitIsReportedAndNeverResumes)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Ref<VemroEngine::Coroutine> handle = ScriptOf(behaviour).StartCoroutine(
        YieldOnce(morlat::New<VemroEngine::WaitForSeconds>(std::numeric_limits<float>::quiet_NaN()), "c"));
    EXPECT_FALSE(handle.IsNull());
    EXPECT_NE(
        m_Log.Take().find(
            "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."),
        std::string::npos);
    Frames(20);
    EXPECT_EQ(Notes(), Expect({"0/test c:begin"}));
    EXPECT_EQ(CoroutineCount(behaviour), 1u);
}

// ---------------------------------------------------------------------------------------------
// Coroutines that wait for others

struct NestedCase
{
    const char* name;
    Enumerator (*inner)();
    std::vector<std::string> notes;
    bool logsException;
};

TEST_F(Coroutines, AYieldedEnumeratorRunsFirstAndItsEndDecidesTheOuterOne)
{
    const NestedCase cases[] = {
        // The outer coroutine resumes inside the inner one's last step.
        {"inner waits two frames",
         [] { return YieldNullTimes(2, "inner"); },
         {"0/test outer:begin", "0/test inner:begin", "2/after-update inner:end", "2/after-update outer:end"},
         false},
        {"inner runs through",
         [] { return RunsThrough("inner"); },
         {"0/test outer:begin", "0/test inner:all", "1/after-update outer:end"},
         false},
        {"inner raises at once",
         [] { return ThrowsAtFirstStep("inner"); },
         {"0/test outer:begin", "0/test inner:throws"},
         true},
    };
    for (const NestedCase& nested : cases)
    {
        SCOPED_TRACE(nested.name);
        MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
        gFrame = 0;
        Notes().clear();
        ScriptOf(behaviour).StartCoroutine(YieldEnumerator(nested.inner(), "outer"));
        Frames(4);
        EXPECT_EQ(Notes(), nested.notes);
        EXPECT_EQ(m_Log.Take().find("dropped the ball") != std::string::npos, nested.logsException);
        EXPECT_EQ(CoroutineCount(behaviour), 0u);
    }
}

TEST_F(Coroutines, AHandleResumesItsOneWaiterAtOnceAndRefusesASecond)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    gHandle = script.StartCoroutine(YieldNullTimes(3, "awaited"));
    ASSERT_FALSE(gHandle.IsNull());
    script.StartCoroutine(YieldOnce(gHandle, "first"));
    script.StartCoroutine(YieldOnce(gHandle, "second"));
    EXPECT_NE(
        m_Log.Take().find("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                          "coroutine can wait for another coroutine!"),
        std::string::npos);
    Frames(5);
    // A late waiter finds the awaited coroutine finished and goes on at once.
    script.StartCoroutine(YieldOnce(gHandle, "late"));
    EXPECT_EQ(Notes(), Expect({"0/test awaited:begin", "0/test first:begin", "0/test second:begin",
                               "3/after-update awaited:end", "3/after-update first:end", "5/test late:begin",
                               "5/test late:end"}));
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
}

TEST_F(Coroutines, AWaiterOfACoroutineThatRaisesNeverResumes)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    gHandle = script.StartCoroutine(ThrowsAfterAFrame("awaited"));
    script.StartCoroutine(YieldOnce(gHandle, "waiter"));
    Frames(3);
    EXPECT_EQ(Notes(), Expect({"0/test awaited:begin", "0/test waiter:begin"}));
    const std::string log = m_Log.Take();
    EXPECT_NE(log.find("InvalidOperationException: dropped the ball"), std::string::npos) << log;
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
}

TEST_F(Coroutines, AnOperationResumesItsFirstWaiterWhenDoneAndTheSecondNextFrame)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    TestOperation* operation = VEMRO_NEW(TestOperation, kMemDefault)();
    Ref<VemroEngine::AsyncOperation> wrapper = morlat::New<VemroEngine::AsyncOperation>();
    wrapper->m_Ptr = reinterpret_cast<intptr_t>(operation);
    operation->AddRef(); // the wrapper's
    script.StartCoroutine(YieldOnce(wrapper, "first"));
    script.StartCoroutine(YieldOnce(wrapper, "second"));
    EXPECT_NE(
        m_Log.Take().find("This asynchronous operation is already being yielded from another coroutine. An "
                          "asynchronous operation can only be yielded once."),
        std::string::npos);
    Frames(3);
    operation->done = true;
    operation->InvokeFinishedCallback();
    EXPECT_EQ(Notes(), Expect({"0/test first:begin", "0/test second:begin", "1/after-update second:end",
                               "3/test first:end"}));
    // A finished operation resumes its waiter next frame.
    script.StartCoroutine(YieldOnce(wrapper, "after"));
    Frame();
    EXPECT_EQ(Notes().back(), "4/after-update after:end");
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
    EXPECT_TRUE(wrapper->get_isDone());
    EXPECT_EQ(wrapper->get_progress(), 1.f);
    // The wrapper's finalizer has its reference dropped once, on the main thread.
    EXPECT_EQ(operation->GetRefCount(), 2);
    wrapper->Finalize();
    wrapper->Finalize();
    EXPECT_EQ(operation->GetRefCount(), 2);
    RunScriptingMainThreadPosts();
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_EQ(RaisedBy([&] { wrapper->get_isDone(); }).rfind("NullReferenceException: ", 0), 0u);
    operation->Release(); // the creator's
}

// ---------------------------------------------------------------------------------------------
// Stopping

struct StopCase
{
    const char* name;
    void (*stop)(Runner& script, Enumerator enumerator, Ref<VemroEngine::Coroutine> handle);
    std::vector<std::string> notes;
};

TEST_F(Coroutines, StopsEndExactlyTheCoroutinesTheyName)
{
    const StopCase cases[] = {
        // By name: every resumption of that name is cancelled.
        {"by name",
         [](Runner& script, Enumerator, Ref<VemroEngine::Coroutine>)
         { script.StopCoroutine(MORLAT_LITERAL(u"Warmup")); },
         {"0/test Warmup:begin", "0/test Warmup:begin", "0/test plain:begin", "0/test nested:begin",
          "0/test inner:begin", "1/after-update plain:end", "2/after-update inner:end",
          "2/after-update nested:end"}},
        {"by enumerator",
         [](Runner& script, Enumerator enumerator, Ref<VemroEngine::Coroutine>)
         { script.StopCoroutine(enumerator); },
         {"0/test Warmup:begin", "0/test Warmup:begin", "0/test plain:begin", "0/test nested:begin",
          "0/test inner:begin", "1/after-update Warmup:end", "1/after-update Warmup:end",
          "2/after-update inner:end", "2/after-update nested:end"}},
        {"by handle",
         [](Runner& script, Enumerator, Ref<VemroEngine::Coroutine> handle) { script.StopCoroutine(handle); },
         {"0/test Warmup:begin", "0/test Warmup:begin", "0/test plain:begin", "0/test nested:begin",
          "0/test inner:begin", "1/after-update Warmup:end", "1/after-update Warmup:end",
          "2/after-update inner:end", "2/after-update nested:end"}},
        {"all",
         [](Runner& script, Enumerator, Ref<VemroEngine::Coroutine>) { script.StopAllCoroutines(); },
         {"0/test Warmup:begin", "0/test Warmup:begin", "0/test plain:begin", "0/test nested:begin",
          "0/test inner:begin"}},
    };
    for (const StopCase& stop : cases)
    {
        SCOPED_TRACE(stop.name);
        MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
        Runner& script = ScriptOf(behaviour);
        gFrame = 0;
        Notes().clear();
        script.StartCoroutine(MORLAT_LITERAL(u"Warmup"));
        script.StartCoroutine(MORLAT_LITERAL(u"Warmup"));
        Enumerator plain = YieldNullTimes(1, "plain");
        Ref<VemroEngine::Coroutine> handle = script.StartCoroutine(plain);
        script.StartCoroutine(YieldEnumerator(YieldNullTimes(2, "inner"), "nested"));
        stop.stop(script, plain, handle);
        Frames(4);
        EXPECT_EQ(Notes(), stop.notes);
        EXPECT_EQ(CoroutineCount(behaviour), 0u);
    }
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(Coroutines, DeactivationStopsAllForGood)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    script.StartCoroutine(YieldNullTimes(1, "null"));
    script.StartCoroutine(YieldOnce(morlat::New<VemroEngine::WaitForSeconds>(0.2f), "seconds"));
    script.StartCoroutine(YieldOnce(morlat::New<VemroEngine::WaitForEndOfFrame>(), "end"));
    gHandle = script.StartCoroutine(YieldEnumerator(YieldNullTimes(2, "inner"), "nested"));
    script.StartCoroutine(YieldOnce(gHandle, "waiter"));
    const size_t callsBefore = m_Calls->GetCallCount();
    behaviour.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
    EXPECT_LT(m_Calls->GetCallCount(), callsBefore);
    behaviour.GetGameObjectPtr()->SetActive(true);
    Frames(5);
    for (const std::string& note : Notes())
        EXPECT_EQ(note.find(":end"), std::string::npos) << note;
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(Coroutines, AnInactiveGameObjectStartsNothing)
{
    MonoBehaviour& behaviour = Attach("Bench", Runner::StaticClass(), false);
    Runner& script = ScriptOf(behaviour);
    EXPECT_TRUE(script.StartCoroutine(YieldNullTimes(1, "c")).IsNull());
    EXPECT_TRUE(script.StartCoroutine(MORLAT_LITERAL(u"Warmup")).IsNull());
    const std::string log = m_Log.Take();
    EXPECT_NE(log.find("Coroutine couldn't be started because the the game object 'Bench' is inactive!"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("Coroutine 'Warmup' couldn't be started because the the game object 'Bench' is inactive!"),
        std::string::npos)
        << log;
    EXPECT_TRUE(Notes().empty());
}

// ---------------------------------------------------------------------------------------------
// Starting by name and from Start

TEST_F(Coroutines, StartingByNameCallsTheMethodWithItsArgument)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    EXPECT_FALSE(script.StartCoroutine(MORLAT_LITERAL(u"Throws"), morlat::BoxValue<int32_t>(3)).IsNull());
    // A method that returns no enumerator is still called.
    EXPECT_TRUE(script.StartCoroutine(MORLAT_LITERAL(u"Stretch")).IsNull());
    EXPECT_TRUE(script.StartCoroutine(MORLAT_LITERAL(u"Bunt")).IsNull());
    EXPECT_NE(m_Log.Take().find("Coroutine 'Bunt' couldn't be started!"), std::string::npos);
    Frame();
    EXPECT_EQ(Notes(), Expect({"0/test Throws:3", "0/test Stretch", "1/after-update Throws:end"}));
}

TEST_F(Coroutines, AStartThatIsACoroutineRunsItsFirstPartWithStart)
{
    Attach("Pitcher", Starter::StaticClass());
    Frames(2);
    EXPECT_EQ(Notes(), Expect({"1/early Start:begin", "2/after-update Start:end"}));
}

// ---------------------------------------------------------------------------------------------
// Handles and their release

TEST_F(Coroutines, AHandleReleasedOnAnotherThreadWaitsForTheMainThread)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Ref<VemroEngine::Coroutine> handle = ScriptOf(behaviour).StartCoroutine(YieldNullTimes(2, "c"));
    Coroutine* record = CoroutineFromHandle(handle.Get());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->wrapped);
    std::thread finalizer(
        [&]
        {
            MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
            handle->Finalize();
            morlat_thread_detach(attached);
        });
    finalizer.join();
    // Only the main thread touches the handle and the record.
    EXPECT_TRUE(record->wrapped);
    EXPECT_NE(handle->m_Ptr, 0);
    RunScriptingMainThreadPosts();
    EXPECT_EQ(handle->m_Ptr, 0);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_FALSE(record->wrapped);
    // The coroutine goes on, and its last release frees the record.
    Frames(3);
    EXPECT_EQ(Notes(), Expect({"0/test c:begin", "2/after-update c:end"}));
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
}

// The handle is dropped before the caller looks for it, so only the collector still knows it.
__attribute__((noinline)) Coroutine* StartWithUnheldHandle(Runner& script)
{
    Ref<VemroEngine::Coroutine> handle = script.StartCoroutine(YieldNullTimes(1, "c"));
    return CoroutineFromHandle(handle.Get());
}

// Overwrites the stack below the caller, where copies of the dropped handle may linger.
__attribute__((noinline)) void ScrubCoroutineTestStack()
{
    volatile char scrub[16384];
    for (size_t i = 0; i < sizeof(scrub); ++i)
        scrub[i] = 0;
}

TEST_F(Coroutines, ACollectedHandleIsReleasedByTheMainThreadsJobs)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Coroutine* record = StartWithUnheldHandle(ScriptOf(behaviour));
    ASSERT_NE(record, nullptr);
    // Conservative scanning makes "unreachable now" a likelihood, so the collection may repeat.
    for (int attempt = 0; attempt < 20 && record->wrapped; ++attempt)
    {
        ScrubCoroutineTestStack();
        morlat_gc_collect(0);
        morlat_gc_wait_for_pending_finalizers();
        EXPECT_TRUE(record->wrapped) << "released off the main thread";
        RunScriptingMainThreadPosts();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    }
    EXPECT_FALSE(record->wrapped);
    Frame();
    EXPECT_EQ(Notes(), Expect({"0/test c:begin", "1/after-update c:end"}));
}

TEST_F(Coroutines, ReleasingAHandleNeverLeavesItsRecordInTheList)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    // A record that lost its last reference while still linked, which no path should make.
    Coroutine* record = new Coroutine();
    record->refCount = 0;
    record->wrapped = true;
    record->links.InsertBefore(behaviour.GetActiveCoroutines());
    ReleaseCoroutineHandle(record);
    EXPECT_NE(m_Log.Take().find("coroutine->IsInList()"), std::string::npos);
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
    // The list is whole: a new coroutine links and unlinks normally.
    ScriptOf(behaviour).StartCoroutine(YieldNullTimes(1, "c"));
    Frame();
    EXPECT_EQ(CoroutineCount(behaviour), 0u);
}

// ---------------------------------------------------------------------------------------------
// The internal calls' checks

TEST_F(Coroutines, TheInternalCallsCheckTheirArgumentsAndObject)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    // A managed behaviour whose native object is no scripted behaviour.
    Transform* transform = behaviour.GetGameObjectPtr()->QueryTransform();
    Ref<VemroEngine::MonoBehaviour> impostor = morlat::New<VemroEngine::MonoBehaviour>();
    ScriptingObjectSetCachedPtr(impostor.Get(), transform);
    Ref<VemroEngine::MonoBehaviour> destroyed = morlat::New<VemroEngine::MonoBehaviour>();
    Ref<VemroEngine::Coroutine> empty(
        static_cast<VemroEngine::Coroutine*>(ScriptingObjectNew(VemroEngine::Coroutine::StaticClass())));

    struct Case
    {
        const char* name;
        std::string raised;
        std::string expected;
    };
    const Case cases[] = {
        {"null enumerator on a destroyed behaviour",
         RaisedBy([&] { destroyed->StartCoroutine(Enumerator()); }), "NullReferenceException: (null)"},
        {"null name", RaisedBy([&] { script.StartCoroutine(Ref<System::String>()); }),
         "NullReferenceException: (null)"},
        {"start on another component", RaisedBy([&] { impostor->StartCoroutine(YieldNullTimes(1, "x")); }),
         "ArgumentException: Coroutines can only be started from a MonoBehaviour"},
        {"start by name on another component",
         RaisedBy([&] { impostor->StartCoroutine(MORLAT_LITERAL(u"Warmup")); }),
         "ArgumentException: Coroutines can only be started from a MonoBehaviour"},
        {"start on a destroyed behaviour",
         RaisedBy([&] { destroyed->StartCoroutine(YieldNullTimes(1, "x")); }), "NullReferenceException: "},
        {"stop a null enumerator", RaisedBy([&] { script.StopCoroutine(Enumerator()); }),
         "NullReferenceException: (null)"},
        {"stop a null handle", RaisedBy([&] { script.StopCoroutine(Ref<VemroEngine::Coroutine>()); }),
         "NullReferenceException: (null)"},
        {"stop a handle without a coroutine", RaisedBy([&] { script.StopCoroutine(empty); }),
         "NullReferenceException: (null)"},
        {"stop on another component", RaisedBy([&] { impostor->StopCoroutine(YieldNullTimes(1, "x")); }),
         "ArgumentException: Coroutines can only be stopped on a MonoBehaviour"},
        {"stop all on a destroyed behaviour", RaisedBy([&] { destroyed->StopAllCoroutines(); }),
         "NullReferenceException: "},
        {"stop by name on a destroyed behaviour",
         RaisedBy([&] { destroyed->StopCoroutine(MORLAT_LITERAL(u"Warmup")); }), "NullReferenceException: "},
        {"stop by name on another component",
         RaisedBy([&] { impostor->StopCoroutine(MORLAT_LITERAL(u"Warmup")); }), ""},
    };
    for (const Case& check : cases)
        EXPECT_EQ(check.raised, check.expected) << check.name;
    EXPECT_TRUE(Notes().empty());
}

TEST_F(Coroutines, BehaviourCallsReadAndSetTheSwitches)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    EXPECT_TRUE(script.get_enabled());
    EXPECT_TRUE(script.get_isActiveAndEnabled());
    script.set_enabled(false);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_FALSE(script.get_isActiveAndEnabled());
    script.set_enabled(true);
    behaviour.GetGameObjectPtr()->SetActive(false);
    EXPECT_TRUE(script.get_enabled());
    EXPECT_FALSE(script.get_isActiveAndEnabled());
    EXPECT_TRUE(script.get_useGUILayout());
    script.set_useGUILayout(false);
    EXPECT_FALSE(behaviour.GetUseGUILayout());
    Ref<VemroEngine::MonoBehaviour> destroyed = morlat::New<VemroEngine::MonoBehaviour>();
    EXPECT_EQ(RaisedBy([&] { destroyed->get_enabled(); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { destroyed->set_useGUILayout(true); }), "NullReferenceException: ");
}

TEST_F(Coroutines, TimedInvokesGoThroughTheBehavioursInvokeService)
{
    MonoBehaviour& behaviour = Attach("Pitcher", Runner::StaticClass());
    Runner& script = ScriptOf(behaviour);
    script.Invoke(MORLAT_LITERAL(u"Stretch"), 0.15f);
    EXPECT_TRUE(script.IsInvoking(MORLAT_LITERAL(u"Stretch")));
    EXPECT_TRUE(script.IsInvoking());
    EXPECT_FALSE(script.IsInvoking(MORLAT_LITERAL(u"Warmup")));
    Frames(2);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].substr(0, 2), "2/");
    EXPECT_FALSE(script.IsInvoking());

    EXPECT_EQ(RaisedBy([&] { script.InvokeRepeating(MORLAT_LITERAL(u"Stretch"), 0.f, 0.00001f); }),
              "VemroException: Invoke repeat rate has to be larger than 0.00001F)");
    EXPECT_EQ(RaisedBy([&] { script.InvokeRepeating(MORLAT_LITERAL(u"Stretch"), 5.f, 0.f); }), "");
    script.InvokeRepeating(MORLAT_LITERAL(u"Warmup"), 5.f, 1.f);
    script.CancelInvoke(MORLAT_LITERAL(u"Stretch"));
    EXPECT_FALSE(script.IsInvoking(MORLAT_LITERAL(u"Stretch")));
    EXPECT_TRUE(script.IsInvoking());
    script.CancelInvoke();
    EXPECT_FALSE(script.IsInvoking());
    Ref<VemroEngine::MonoBehaviour> destroyed = morlat::New<VemroEngine::MonoBehaviour>();
    EXPECT_EQ(RaisedBy([&] { destroyed->Invoke(MORLAT_LITERAL(u"Stretch"), 0.f); }),
              "NullReferenceException: ");
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAllInternalCalls();
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::AddGlobalTestEnvironment(new CoroutineEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
