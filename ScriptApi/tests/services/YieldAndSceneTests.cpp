#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/tests/services/StandIns.h"

namespace SceneTests
{
using VemroEngine::SceneManagement::LoadSceneMode;
using VemroEngine::SceneManagement::Scene;

std::vector<std::string> gCalls;

class SceneListener final : public System::Object
{
    MORLAT_CLASS(SceneListener, System::Object, "ServiceTests.dll", "SceneTests", "SceneListener")
    MORLAT_MEMBERS(SceneListener);
    SceneListener() = default;
    explicit SceneListener(int32_t t) noexcept : tag(t) {}

    void Loaded(Scene scene, LoadSceneMode mode)
    {
        gCalls.push_back(std::to_string(tag) + " loaded " + std::to_string(scene.m_Handle) + "/" +
                         std::to_string(int(mode)));
    }
    void Unloaded(Scene scene)
    {
        gCalls.push_back(std::to_string(tag) + " unloaded " + std::to_string(scene.m_Handle));
    }
    void Changed(Scene previous, Scene next)
    {
        gCalls.push_back(std::to_string(tag) + " active " + std::to_string(previous.m_Handle) + ">" +
                         std::to_string(next.m_Handle));
    }
    void Refuse(Scene, LoadSceneMode) { morlat::RaiseNew<System::InvalidOperationException>(); }

    int32_t tag;
};

// Keeps waiting while its flag says so.
class Gate final : public VemroEngine::CustomYieldInstruction
{
    MORLAT_CLASS(Gate, VemroEngine::CustomYieldInstruction, "ServiceTests.dll", "SceneTests", "Gate")
    Gate() = default;
    bool get_keepWaiting() override { return closed; }
    bool closed;
};
} // namespace SceneTests

MORLAT_DESCRIBE(SceneTests::SceneListener, r)
{
    r.field("tag", &SceneListener::tag);
    r.method("Loaded", &SceneListener::Loaded);
    r.method("Unloaded", &SceneListener::Unloaded);
    r.method("Changed", &SceneListener::Changed);
    r.method("Refuse", &SceneListener::Refuse);
}

namespace
{
using namespace SceneTests;
using VemroEngine::AssetBundle;
using VemroEngine::AsyncOperation;
using VemroEngine::Resources;
using VemroEngine::SceneManagement::SceneManager;

morlat::Ref<System::String> SceneText(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

morlat::Ref<System::Type> TypeOf(morlat::Class* klass)
{
    return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(klass)));
}

// "Class: message" of the managed exception the call raised, "" when it returned.
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(exception->GetClass()->name) + ": " + exception->get_Message()->ToUtf8();
    }
    return "";
}

double gFakeNow = 0.0;
double FakeClock() noexcept
{
    return gFakeNow;
}

TEST(YieldInstructions, ARealTimeWaitEndsAtTheFirstPollAfterItsDeadlineWhateverTheTimeScale)
{
    TimeManager time(kMemManager);
    gFakeNow = 100.0;
    SetTimeSinceStartupClock(&FakeClock);
    time.Reset();
    time.SetTimeScale(0.0f);
    SetManagerInTable(ManagerContext::kTimeManager, &time);

    gFakeNow = 101.0;
    auto immediate = morlat::New<VemroEngine::WaitForSecondsRealtime>(0.0f);
    auto twoSeconds = morlat::New<VemroEngine::WaitForSecondsRealtime>(2.0f);
    // Its deadline is now: the first poll finds real time no longer below it.
    EXPECT_FALSE(immediate->MoveNext());
    EXPECT_TRUE(twoSeconds->MoveNext());
    gFakeNow = 102.5;
    EXPECT_TRUE(twoSeconds->get_keepWaiting());
    gFakeNow = 103.0;
    EXPECT_FALSE(twoSeconds->MoveNext());
    EXPECT_TRUE(twoSeconds->get_Current().IsNull());

    SetManagerInTable(ManagerContext::kTimeManager, nullptr);
    SetTimeSinceStartupClock(nullptr);
}

TEST(YieldInstructions, ACustomInstructionStepsAsLongAsItKeepsWaiting)
{
    auto gate = morlat::New<Gate>();
    gate->closed = true;
    morlat::Ref<System::Collections::IEnumerator> steps(gate.Get());
    EXPECT_TRUE(steps->MoveNext());
    steps->Reset();
    EXPECT_TRUE(steps->MoveNext());
    gate->closed = false;
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_TRUE(steps->get_Current().IsNull());
}

TEST(AssetBundleChecks, NameThenEmptinessThenTypeAreRefusedBeforeAnyNativeCall)
{
    StandIn::Reset();
    auto bundle = morlat::New<AssetBundle>();
    const morlat::Ref<System::Type> type = TypeOf(VemroEngine::Object::StaticClass());
    struct Case
    {
        const char* name; // null for a null name
        bool withType;
        const char* raisedClass;
    };
    const Case cases[] = {
        {nullptr, false, "NullReferenceException"}, {nullptr, true, "NullReferenceException"},
        {"", false, "ArgumentException"},           {"", true, "ArgumentException"},
        {"bat", false, "NullReferenceException"},
    };
    std::string nullName;
    std::string nullType;
    for (const Case& c : cases)
    {
        const std::string raised = Raised(
            [&] {
                bundle->LoadAsset(c.name != nullptr ? SceneText(c.name) : nullptr,
                                  c.withType ? type : nullptr);
            });
        EXPECT_EQ(raised.substr(0, raised.find(':')), c.raisedClass) << (c.name ? c.name : "null");
        if (c.name == nullptr)
            nullName = raised;
        else if (std::string(c.name) == "bat")
            nullType = raised;
    }
    EXPECT_NE(nullName, nullType) << "a null name and a null type say different things";
    EXPECT_EQ(Raised([&] { bundle->LoadAllAssets(nullptr); }), nullType);
    EXPECT_TRUE(StandIn::Recorded().lines.empty());

    bundle->LoadAsset(SceneText("bat"), type);
    bundle->LoadAllAssets(type);
    AssetBundle::LoadFromFile(SceneText("bundles/glove"));
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{"LoadAsset_Internal(bundle,bat,Object)",
                                        "LoadAssetWithSubAssets_Internal(bundle,,Object)",
                                        "LoadFromFile(bundles/glove,0,0)"}));
}

TEST(FinalizedOperations, ReleaseTheirNativeRecordOnTheMainThreadWhileAHandleKeepsThem)
{
    StandIn::Reset();
    morlat::RunMainThreadPosts();
    auto operation = morlat::New<AsyncOperation>();
    operation->m_Ptr = 4242;
    // The engine makes coroutine handles without a constructor.
    morlat::Ref<VemroEngine::Coroutine> coroutine(
        static_cast<VemroEngine::Coroutine*>(morlat::NewObjectRaw(VemroEngine::Coroutine::StaticClass())));
    auto empty = morlat::New<AsyncOperation>();
    const uint32_t handlesBefore = morlat::GlobalGCHandles().StrongCount();

    // What the finalizer thread does: nothing of the engine is touched yet.
    operation->Finalize();
    coroutine->Finalize();
    empty->Finalize();
    EXPECT_TRUE(StandIn::Recorded().lines.empty());
    EXPECT_EQ(morlat::GlobalGCHandles().StrongCount(), handlesBefore + 2);

    // The frame's main-thread step drains the queue.
    InitializePlayerLoopSteps();
    PlayerLoopCallbacks[12]();
    EXPECT_EQ(RunScriptingMainThreadPosts(), 0);
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{"AsyncOperation::InternalDestroy(4242)", "ReleaseCoroutine(twin)"}));
    EXPECT_EQ(operation->m_Ptr, 0);
    EXPECT_EQ(morlat::GlobalGCHandles().StrongCount(), handlesBefore);
}

TEST(SceneLoading, LoadModesBecomeTheAdditiveFlagAndLoadSceneFinishesBeforeTheNextFrame)
{
    struct Case
    {
        std::function<void()> call;
        const char* line;
    };
    const Case cases[] = {
        {[] { SceneManager::LoadScene(SceneText("A")); }, "LoadSceneAsyncNameIndexInternal(A,-1,false,true)"},
        {[] { SceneManager::LoadScene(SceneText("A"), LoadSceneMode::Single); },
         "LoadSceneAsyncNameIndexInternal(A,-1,false,true)"},
        {[] { SceneManager::LoadScene(SceneText("A"), LoadSceneMode::Additive); },
         "LoadSceneAsyncNameIndexInternal(A,-1,true,true)"},
        {[] { SceneManager::LoadScene(SceneText("A"), LoadSceneMode(5)); },
         "LoadSceneAsyncNameIndexInternal(A,-1,false,true)"},
        {[] { SceneManager::LoadSceneAsync(SceneText("B")); },
         "LoadSceneAsyncNameIndexInternal(B,-1,false,false)"},
        {[] { SceneManager::LoadSceneAsync(SceneText("B"), LoadSceneMode::Additive); },
         "LoadSceneAsyncNameIndexInternal(B,-1,true,false)"},
        {[] { SceneManager::LoadSceneAsync(SceneText("B"), LoadSceneMode(-1)); },
         "LoadSceneAsyncNameIndexInternal(B,-1,false,false)"},
    };
    for (const Case& c : cases)
    {
        StandIn::Reset();
        c.call();
        EXPECT_EQ(StandIn::Recorded().lines, std::vector<std::string>{c.line});
    }
    StandIn::Reset();
    auto operation = morlat::New<AsyncOperation>();
    StandIn::Recorded().operation = operation.Get();
    EXPECT_EQ(SceneManager::LoadSceneAsync(SceneText("C")).Get(), operation.Get());
    StandIn::Recorded().operation = nullptr;
    EXPECT_TRUE(SceneManager::LoadSceneAsync(SceneText("missing")).IsNull());
}

TEST(Scenes, HandlesNamesAndEquality)
{
    StandIn::Reset();
    EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), 0);
    StandIn::Recorded().activeSceneHandle = 7;
    const Scene active = SceneManager::GetActiveScene();
    EXPECT_EQ(active.get_handle(), 7);
    EXPECT_EQ(active.GetHashCode(), 7);
    EXPECT_EQ(active.get_name()->ToUtf8(), "Ballpark");
    EXPECT_TRUE(Scene{3}.get_name().IsNull());

    EXPECT_TRUE(active.Equals(morlat::BoxValue(Scene{7})));
    EXPECT_FALSE(active.Equals(morlat::BoxValue(Scene{8})));
    EXPECT_FALSE(active.Equals(morlat::BoxValue(int32_t(7))));
    EXPECT_FALSE(active.Equals(nullptr));

    // By name on the boxed value, as reflection calls it.
    morlat::Ref<System::Object> boxed = morlat::BoxValue(Scene{7});
    MorlatMethod* equals = morlat_class_get_method_from_name(morlat::ValueClass<Scene>::Get(), "Equals", 1);
    void* args[] = {morlat::BoxValue(Scene{7}).Get()};
    MorlatException* exception = nullptr;
    MorlatObject* result = morlat_runtime_invoke(equals, morlat_object_unbox(boxed.Get()), args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_TRUE(morlat::Unbox<bool>(morlat::Ref<System::Object>(result)));
}

TEST(Scenes, MovingAGameObjectPassesTheSceneByReferenceAndNativeRefusalsReachTheScript)
{
    StandIn::Reset();
    auto go = morlat::New<VemroEngine::GameObject>();
    SceneManager::MoveGameObjectToScene(go, Scene{4});
    StandIn::Recorded().moveRefusal = "Gameobject is not a root in a scene";
    EXPECT_EQ(Raised([&] { SceneManager::MoveGameObjectToScene(go, Scene{4}); }),
              "ArgumentException: Gameobject is not a root in a scene");
    EXPECT_EQ(StandIn::Recorded().lines.front(), "MoveGameObjectToScene(go,4)");
}

template <class D>
morlat::Ref<D> SceneListenerCall(int32_t tag, const char* method)
{
    return morlat::MakeDelegate<D>(morlat::New<SceneListener>(tag), method);
}

TEST(SceneEvents, ListenersHearLoadsUnloadsAndActiveChangesInAddOrderUntilRemoved)
{
    using namespace VemroEngine::SceneManagement;
    gCalls.clear();
    SceneManager::Internal_SceneLoaded(Scene{1}, LoadSceneMode::Single);
    SceneManager::Internal_ActiveSceneChanged(Scene{0}, Scene{1});
    SceneManager::Internal_SceneUnloaded(Scene{1});
    EXPECT_TRUE(gCalls.empty());

    auto first = SceneListenerCall<SceneLoadedAction>(1, "Loaded");
    auto second = SceneListenerCall<SceneLoadedAction>(2, "Loaded");
    auto changed = SceneListenerCall<ActiveSceneChangedAction>(3, "Changed");
    SceneManager::add_sceneLoaded(first);
    SceneManager::add_sceneLoaded(second);
    SceneManager::add_activeSceneChanged(changed);
    VemroEngine::StoreEventField(SceneManager::sceneUnloaded,
                                 SceneListenerCall<SceneUnloadedAction>(4, "Unloaded"));
    SceneManager::Internal_SceneLoaded(Scene{5}, LoadSceneMode::Additive);
    SceneManager::Internal_ActiveSceneChanged(Scene{0}, Scene{5});
    SceneManager::Internal_SceneUnloaded(Scene{5});
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"1 loaded 5/1", "2 loaded 5/1", "3 active 0>5", "4 unloaded 5"}));

    SceneManager::remove_sceneLoaded(first);
    SceneManager::remove_sceneLoaded(second);
    SceneManager::remove_activeSceneChanged(changed);
    VemroEngine::StoreEventField(SceneManager::sceneUnloaded, {});
    EXPECT_TRUE(SceneManager::sceneLoaded.IsNull());
    EXPECT_TRUE(SceneManager::activeSceneChanged.IsNull());

    // A listener that raises stops those after it; the exception reaches the native caller.
    gCalls.clear();
    auto refusing = SceneListenerCall<SceneLoadedAction>(6, "Refuse");
    SceneManager::add_sceneLoaded(refusing);
    SceneManager::add_sceneLoaded(second);
    EXPECT_EQ(Raised([] { SceneManager::Internal_SceneLoaded(Scene{9}, LoadSceneMode::Single); })
                  .rfind("InvalidOperationException", 0),
              0u);
    EXPECT_TRUE(gCalls.empty());
    SceneManager::remove_sceneLoaded(refusing);
    SceneManager::remove_sceneLoaded(second);
}

TEST(ResourcesWrappers, DefaultTypesAreEngineObjectsAndARequestLoadsOnEveryRead)
{
    StandIn::Reset();
    auto loaded = morlat::New<VemroEngine::GameObject>();
    StandIn::Recorded().loadResult = loaded.Get();
    EXPECT_EQ(Resources::Load(SceneText("balls/red")).Get(), loaded.Get());
    Resources::LoadAll(SceneText("balls"));
    Resources::LoadAll(SceneText("balls"), TypeOf(VemroEngine::GameObject::StaticClass()));
    auto unload = morlat::New<AsyncOperation>();
    StandIn::Recorded().operation = unload.Get();
    EXPECT_EQ(Resources::UnloadUnusedAssets().Get(), unload.Get());

    auto request = morlat::New<VemroEngine::ResourceRequest>();
    request->m_Path = SceneText("bats/oak");
    request->m_Type = TypeOf(VemroEngine::GameObject::StaticClass());
    EXPECT_EQ(request->get_asset().Get(), loaded.Get());
    request->get_asset();
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{"Load(balls/red,Object)", "LoadAll(balls,Object)",
                                        "LoadAll(balls,GameObject)", "UnloadUnusedAssets()",
                                        "Load(bats/oak,GameObject)", "Load(bats/oak,GameObject)"}));
}

} // namespace
