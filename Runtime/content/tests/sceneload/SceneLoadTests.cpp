// Scenes loaded from files the way the player loads them: the first scene, single and additive
// loads, what survives a single load, the build-index checks, scene activation and the managers a
// scene file brings.
#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <vector>

#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LoadSceneOperation.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/FileWriter.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace
{
// A component that records the build indices "OnLevelWasLoaded" brings.
class LevelListener : public Vemro::Component
{
public:
    explicit LevelListener(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(LevelListener, label)(label);
    }
    static std::vector<int>& Heard()
    {
        static std::vector<int> heard;
        return heard;
    }
    static TypeRTTI ms_Type;
};
TypeRTTI LevelListener::ms_Type = TYPE_RTTI_UNREGISTERED;

void HearLevel(void*, int, MessageData* data)
{
    LevelListener::Heard().push_back(int(data->data));
}

class SceneLoadEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterSceneManagerClasses();
                RegisterRenderSettingsClass();
                RegisterBuildSettingsClass();
                RegisterDelayedCallManagerClass();
                RegisterPreloadDataClass();
                RegisterRuntimeInitializeOnLoadManagerClass();
                GetTypeManager().RegisterType(TypeRegistrationDesc{
                    {Vemro::Component::GetTypeStorage(), &LevelListener::Factory, "LevelListener", "", 1970,
                     int32_t(sizeof(LevelListener)), kRuntimeTypeIndexUnassigned, 0, false, false},
                    ClassTypeStorage<LevelListener>(&LevelListener::ms_Type),
                    {}});
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        InitializeManagerTypeTable();
        GetTypeManager().CallInitializeTypes();
        MessageHandler::Get().RegisterMessageCallback(&LevelListener::ms_Type, kLevelWasLoaded, &HearLevel,
                                                      &NonObjectType::Int);
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gSceneLoadEnvironment =
    testing::AddGlobalTestEnvironment(new SceneLoadEnvironment);

Object* InMemory(int32_t id)
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    auto found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}

std::vector<std::string> RootNames(VemroScene& scene)
{
    std::vector<std::string> names;
    for (SceneRootNode& node : scene.GetRootList())
        names.push_back(node.GetData()->GetGameObjectPtr()->GetName());
    return names;
}

GameObject& MakeListener(const char* name)
{
    const char* const classes[] = {"Transform", "LevelListener", nullptr};
    return CreateGameObjectWithComponents(name, classes);
}

GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfTypeInMap(GameObject::GetTypeStatic(), objects, false);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class SceneLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        InitPathNamePersistentManager();
        SetCurrentDirectory(core::string(m_Folder.Path().c_str()));
        m_Build = static_cast<BuildSettings*>(
            Object::Produce(BuildSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Build->GetScenesForEdit().push_back(core::string("Assets/Title.vemro"));
        m_Build->GetScenesForEdit().push_back(core::string("Assets/Park.vemro"));
        m_Build->AfterLoad(0);
        SetManagerInTable(ManagerContext::kBuildSettings, m_Build);
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
        LevelListener::Heard().clear();
        WriteScene(0, "Home\n  Dugout\nScoreboard\n");
        WriteScene(1, "Field\n  Mound\n");
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAll();
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfTypeInMap(GameObject::GetTypeStatic(), objects, false);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        for (int32_t id : ids)
            if (Object* object = InMemory(id))
            {
                Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
                if (transform == nullptr || transform->GetParent() == nullptr)
                    DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
            }
        DestroyRuntimeSceneManager();
        ids.clear();
        FindInstanceIDsOfTypeInMap(Object::GetTypeStatic(), ids, false);
        for (int32_t id : ids)
            if (Object* object = InMemory(id))
                DeleteObjectInternal(object);
        CleanupPersistentManager();
        ResetCurrentDirectory();
    }

    void WriteScene(int index, const char* description)
    {
        std::vector<datafolder::SceneObject> objects;
        std::string error;
        ASSERT_TRUE(datafolder::ParseSceneDescription(description, objects, error)) << error;
        sfbuild::SerializedFileBuilder scene = datafolder::MakeSceneFile(objects);
        const std::string name = "level" + std::to_string(index);
        ASSERT_TRUE(sfbuild::WriteFileBytes(m_Folder.Path(name), scene.Build()));
        ASSERT_TRUE(sfbuild::WriteFileBytes(m_Folder.Path("sharedassets" + std::to_string(index) + ".assets"),
                                            datafolder::MakeSceneSharedAssets().Build()));
    }

    VemroScene* LoadFirstScene()
    {
        return LoadSceneSync(core::string("Assets/Title.vemro"), core::string("level0"),
                             core::string("sharedassets0.assets"), 0, LoadSceneOperation::kLoadFirstScene);
    }
    // Queues a load and runs frames until it is done.
    VemroScene* Load(int32_t buildIndex, int mode)
    {
        LoadSceneOperation* operation = LoadSceneByNameOrIndex(core::string(), buildIndex, mode, false);
        if (operation == nullptr)
            return nullptr;
        VemroScene* scene = operation->GetScene();
        GetPreloadManager().WaitForAll();
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
        return scene;
    }

    RuntimeSceneManager& Scenes() { return GetRuntimeSceneManager(); }
    vemro_test::TempFolder m_Folder;
    BuildSettings* m_Build = nullptr;
    LogCapture m_Log;
};

TEST_F(SceneLoad, TheFirstSceneReplacesTheCreatedSceneWithoutOnLevelWasLoaded)
{
    GameObject& listener = MakeListener("listener");
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(&listener));

    VemroScene* scene = LoadFirstScene();

    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), VemroScene::kLoaded);
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    EXPECT_EQ(scene->GetBuildIndex(), 0);
    EXPECT_EQ(scene->GetName(), core::string("Title"));
    EXPECT_THAT(RootNames(*scene), UnorderedElementsAre("Home", "Scoreboard"));
    GameObject* dugout = FindGameObject("Dugout");
    ASSERT_NE(dugout, nullptr);
    EXPECT_FALSE(dugout->IsPersistent()) << "scene objects belong to no file";
    EXPECT_STREQ(dugout->QueryTransform()->GetParent()->GetGameObjectPtr()->GetName(), "Home");
    EXPECT_TRUE(LevelListener::Heard().empty());
    EXPECT_EQ(Scenes().GetSceneCount(), 1u) << "the created scene was dropped";
    EXPECT_EQ(Scenes().GetSceneManagerObject(*scene, ManagerContext::kRenderSettings),
              ManagerTableGet(ManagerContext::kRenderSettings));
    const std::string log = m_Log.Take();
    EXPECT_EQ(Count(log, "UnloadTime: "), 1u) << log;
    EXPECT_EQ(Count(log, "Unloading "), 0u) << "the first scene queues no collection";
}

TEST_F(SceneLoad, ASingleLoadReplacesTheWorldButKeepsWhatDontDestroyOnLoadRootsReach)
{
    GameObject& listener = MakeListener("listener");
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(&listener));
    // Hide flag 4 is the keep mark itself: an object that carries it already keeps it afterwards.
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject& flagged = CreateGameObjectWithComponents("flagged", transformOnly);
    flagged.Object::SetHideFlags(4);
    VemroScene* first = LoadFirstScene();
    GameObject* home = FindGameObject("Home");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(home));
    const int32_t homeID = home->GetInstanceID();
    const int32_t dugoutID = FindGameObject("Dugout")->GetInstanceID();
    const int32_t scoreboardID = FindGameObject("Scoreboard")->GetInstanceID();
    (void)first;
    m_Log.Take();

    VemroScene* park = Load(1, LoadSceneOperation::kLoadSceneSingle);

    ASSERT_NE(park, nullptr);
    EXPECT_THAT(LevelListener::Heard(), ElementsAre(1));
    EXPECT_EQ(InMemory(scoreboardID), nullptr);
    ASSERT_NE(InMemory(homeID), nullptr);
    ASSERT_NE(InMemory(dugoutID), nullptr) << "reached from a kept root";
    EXPECT_EQ(InMemory(homeID)->GetHideFlags() & 4, 0) << "the keep mark is removed again";
    EXPECT_EQ(flagged.GetHideFlags() & 4, 4);
    EXPECT_EQ(Scenes().GetActiveScene(), park);
    EXPECT_THAT(RootNames(*park), ElementsAre("Field"));
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    const std::string log = m_Log.Take();
    EXPECT_EQ(Count(log, "UnloadTime: "), 1u) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n")));
    EXPECT_EQ(Count(log, "Unloading "), 2u) << "one file sweep and one collection: " << log;
    EXPECT_THAT(log, HasSubstr("unused Assets to reduce memory usage. Loaded Objects now:"));
    // The collection behind the load keeps the new scene's managers.
    Object* render = ManagerTableGet(ManagerContext::kRenderSettings);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetInstanceID(), park->GetSceneManagerID(1));
}

TEST_F(SceneLoad, AnAdditiveLoadDestroysNothingAndSendsNothing)
{
    VemroScene* first = LoadFirstScene();
    GameObject& listener = MakeListener("listener");
    const int32_t scoreboardID = FindGameObject("Scoreboard")->GetInstanceID();
    m_Log.Take();

    VemroScene* park = Load(1, LoadSceneOperation::kLoadSceneAdditive);

    ASSERT_NE(park, nullptr);
    EXPECT_NE(InMemory(scoreboardID), nullptr);
    EXPECT_NE(InMemory(listener.GetInstanceID()), nullptr);
    EXPECT_TRUE(LevelListener::Heard().empty());
    EXPECT_EQ(Scenes().GetActiveScene(), first) << "an additive scene does not become active";
    EXPECT_EQ(Scenes().GetSceneCount(), 2u);
    EXPECT_THAT(RootNames(*park), ElementsAre("Field"));
    EXPECT_EQ(Count(m_Log.Take(), "UnloadTime: "), 0u);
    EXPECT_EQ(ManagerTableGet(ManagerContext::kRenderSettings),
              Scenes().GetSceneManagerObject(*first, ManagerContext::kRenderSettings))
        << "the active scene keeps the current managers";
}

TEST_F(SceneLoad, ScenesThatAreNotInTheBuildAreRefusedWithTheirMessage)
{
    LoadFirstScene();
    m_Log.Take();
    const size_t scenes = Scenes().GetSceneCount();
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    const Case cases[] = {
        {"", 2,
         "Scene with build index: 2 couldn't be loaded because it has not been added to the build "
         "settings.\nTo "
         "add a scene to the build settings use the menu File->Build Settings..."},
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the "
         "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
         "Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"", -7, "Cannot load scene: Invalid scene name (empty string) and invalid build index -7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(LoadSceneByNameOrIndex(core::string(c.name), c.buildIndex, 0, false), nullptr);
        EXPECT_THAT(m_Log.Take(), HasSubstr(c.message));
        EXPECT_EQ(Scenes().GetSceneCount(), scenes);
    }
    // A name in the build is found like its index.
    LoadSceneOperation* byName = LoadSceneByNameOrIndex(core::string("Park"), -1, 1, false);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetScene()->GetBuildIndex(), 1);
    GetPreloadManager().WaitForAll();
    byName->Release();
}

TEST_F(SceneLoad, WithoutActivationTheLoadWaitsAtNinetyPercent)
{
    LoadFirstScene();
    LoadSceneOperation* operation = LoadSceneByNameOrIndex(core::string(), 1, 1, false);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    for (int frame = 0; frame < 200 && operation->GetProgress() < 0.9f; ++frame)
    {
        GetPreloadManager().IntegrateFrame();
        Thread::Sleep(0.001);
    }
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().IntegrateFrame();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(operation->GetScene()->GetLoadingState(), VemroScene::kLoading);

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().IntegrateFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(operation->GetScene()->GetLoadingState(), VemroScene::kLoaded);
    operation->Release();
}

TEST_F(SceneLoad, ASceneFileBringsItsManagersAndNeverItsGlobalOnes)
{
    // A second RenderSettings and a global manager stored in the scene file.
    sfbuild::ObjectRecord render;
    render.pathID = 5;
    render.type = 1; // the scene file's second type is RenderSettings
    sfbuild::TypeRecord delayedType;
    delayedType.classID = 98;
    delayedType.tree = datafolder::DelayedCallManagerTree();
    sfbuild::ObjectRecord delayed;
    delayed.pathID = 6;
    delayed.data = sfbuild::WriteValue(*delayedType.tree, sfbuild::Value(), false);
    {
        std::vector<datafolder::SceneObject> objects;
        std::string error;
        datafolder::ParseSceneDescription("Home\n", objects, error);
        sfbuild::SerializedFileBuilder scene = datafolder::MakeSceneFile(objects);
        delayed.type = uint32_t(scene.types.size());
        scene.types.push_back(delayedType);
        scene.objects.push_back(render);
        scene.objects.push_back(delayed);
        ASSERT_TRUE(sfbuild::WriteFileBytes(m_Folder.Path("level0"), scene.Build()));
    }

    VemroScene* scene = LoadFirstScene();

    ASSERT_NE(scene, nullptr);
    EXPECT_THAT(m_Log.Take(), HasSubstr("Multiple managers are loaded of type: RenderSettings"));
    dynamic_array<int32_t> delayedCalls(kMemTempAlloc);
    FindInstanceIDsOfTypeInMap(DelayedCallManager::GetTypeStatic(), delayedCalls, false);
    EXPECT_TRUE(delayedCalls.empty()) << "global managers in a scene file are not loaded";
    for (int slot = ManagerContext::kOcclusionCullingSettings; slot <= ManagerContext::kNavMeshSettings;
         ++slot)
    {
        Object* manager = Scenes().GetSceneManagerObject(*scene, slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(ManagerTableGet(slot), manager);
    }
}

// Engine "before" methods run before the game's, all before the first scene wakes; the "after"
// methods run once it is loaded; later loads run none.
TEST_F(SceneLoad, TheFirstSceneRunsTheBuildsInitialisationMethodsAroundItsAwake)
{
    static std::vector<std::string> calls;
    calls.clear();
    SetRuntimeInitializeMethodRunner(
        [](const char* assembly, const char* namespaze, const char* className, const char* method)
        {
            calls.push_back(std::string(assembly) + ":" + namespaze + "." + className + "::" + method);
            return true;
        });
    auto* manager = static_cast<RuntimeInitializeOnLoadManager*>(Object::Produce(
        RuntimeInitializeOnLoadManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    // Filled through the reader's view of the tables: game lists first in storage, engine lists
    // still run first.
    {
        auto& assemblies = const_cast<dynamic_array<core::string>&>(manager->GetAssemblyNames());
        assemblies.push_back(core::string("Game.dll"));
        assemblies.push_back(core::string("VemroEngine"));
        auto& namespaces = const_cast<dynamic_array<core::string>&>(manager->GetNamespaceNames());
        namespaces.push_back(core::string(""));
        namespaces.push_back(core::string("VemroEngine"));
        auto& classes =
            const_cast<dynamic_array<RuntimeInitializeOnLoadManager::ClassInfo>&>(manager->GetClassInfos());
        RuntimeInitializeOnLoadManager::ClassInfo game;
        game.className = "Boot";
        RuntimeInitializeOnLoadManager::ClassInfo engine;
        engine.assemblyNameIndex = 1;
        engine.namespaceIndex = 1;
        engine.className = "Splash";
        classes.push_back(game);
        classes.push_back(engine);
        auto& methods = const_cast<dynamic_array<RuntimeInitializeOnLoadManager::ClassMethodInfo>&>(
            manager->GetClassMethodInfos());
        for (auto [classIndex, name] :
             {std::pair<int, const char*>{0, "Early"}, {0, "Late"}, {1, "Show"}, {1, "Hide"}})
        {
            RuntimeInitializeOnLoadManager::ClassMethodInfo info;
            info.classIndex = classIndex;
            info.methodName = name;
            methods.push_back(info);
        }
        const_cast<dynamic_array<int32_t>&>(manager->GetBeforeMethodExecutionOrders()).push_back(0);
        const_cast<dynamic_array<int32_t>&>(manager->GetBeforeVemroMethodExecutionOrders()).push_back(2);
        const_cast<dynamic_array<int32_t>&>(manager->GetAfterMethodExecutionOrders()).push_back(1);
        const_cast<dynamic_array<int32_t>&>(manager->GetAfterMethodExecutionOrders()).push_back(99);
        const_cast<dynamic_array<int32_t>&>(manager->GetAfterVemroMethodExecutionOrders()).push_back(3);
    }
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, manager);
    static std::vector<std::string>* order = &calls;
    auto awake = [](int32_t, AwakeFromLoadQueue&, int) { order->push_back("scene awake"); };
    GetGlobalCallbacks().afterSceneAwake.Register(awake);

    LoadFirstScene();
    Load(1, LoadSceneOperation::kLoadSceneSingle);

    GetGlobalCallbacks().afterSceneAwake.Unregister(awake);
    SetRuntimeInitializeMethodRunner(nullptr);
    EXPECT_THAT(calls,
                ElementsAre("VemroEngine:VemroEngine.Splash::Show", "Game.dll:.Boot::Early", "scene awake",
                            "VemroEngine:VemroEngine.Splash::Hide", "Game.dll:.Boot::Late", "scene awake"));
    EXPECT_EQ(Count(m_Log.Take(), "a method index lies outside its table"), 1u);
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
    DeleteObjectInternal(manager);
}
} // namespace

namespace
{
struct SceneLoadTiming
{
    int32_t buildIndex;
    std::string name;
    float thread;
    float finish;
    float integration;
    float total;
};
std::vector<SceneLoadTiming>& Timings()
{
    static std::vector<SceneLoadTiming> timings;
    return timings;
}
void RecordTiming(int32_t buildIndex, float thread, float finish, float integration, float total,
                  const core::string& name)
{
    Timings().push_back({buildIndex, name.c_str(), thread, finish, integration, total});
}

int NeverCalled(Object*, void*)
{
    return 0;
}
void CountCleanup(void* count)
{
    ++*static_cast<int*>(count);
}
} // namespace

TEST_F(SceneLoad, EveryFinishedLoadReportsItsTimingsWithTheSceneName)
{
    Timings().clear();
    GetSceneLoadTimingCallbacks().Register(&RecordTiming);
    LoadFirstScene();
    Load(1, LoadSceneOperation::kLoadSceneAdditive);
    GetSceneLoadTimingCallbacks().Unregister(&RecordTiming);
    Load(1, LoadSceneOperation::kLoadSceneSingle);

    ASSERT_EQ(Timings().size(), 2u);
    EXPECT_EQ(Timings()[0].buildIndex, 0);
    EXPECT_EQ(Timings()[0].name, "Title");
    EXPECT_EQ(Timings()[1].buildIndex, 1);
    EXPECT_EQ(Timings()[1].name, "Park");
    for (const SceneLoadTiming& timing : Timings())
    {
        EXPECT_GE(timing.thread, 0.0f);
        EXPECT_GE(timing.finish, 0.0f);
        EXPECT_GE(timing.integration, 0.0f);
        EXPECT_GE(timing.total, timing.finish) << timing.name;
    }
}

TEST_F(SceneLoad, ASingleLoadEndsTheCallsThatWaitedForLoadingToComplete)
{
    auto* calls = static_cast<DelayedCallManager*>(
        Object::Produce(DelayedCallManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    SetManagerInTable(ManagerContext::kDelayedCallManager, calls);
    LoadFirstScene();
    const int32_t target = calls->GetInstanceID();
    int waitingEnded = 0;
    int othersEnded = 0;
    calls->CallDelayed(&NeverCalled, target, 5.0f, &waitingEnded, 0.0f, &CountCleanup,
                       DelayedCallManager::kAfterLoadingCompleted);
    calls->CallDelayed(&NeverCalled, target, 5.0f, &othersEnded, 0.0f, &CountCleanup,
                       DelayedCallManager::kRunDynamicFrameRate);

    // An additive load does not run the player's after-load step.
    Load(1, LoadSceneOperation::kLoadSceneAdditive);
    EXPECT_EQ(waitingEnded, 0);
    EXPECT_EQ(calls->GetCallCount(), 2u);

    Load(1, LoadSceneOperation::kLoadSceneSingle);
    EXPECT_EQ(waitingEnded, 1);
    EXPECT_EQ(othersEnded, 0);
    EXPECT_EQ(calls->GetCallCount(), 1u);
    calls->ClearAll();
    EXPECT_EQ(othersEnded, 1);
    SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
    DeleteObjectInternal(calls);
}

namespace
{
// The upload every loaded object is said to wait for, and the upload passes the integration ran.
AsyncUploadCommand* g_WaitingCommand = nullptr;
uint32_t g_WaitingFence = 0;
int g_UploadPasses = 0;

std::pair<AsyncUploadCommand*, uint32_t> WaitingUpload(Object*)
{
    return {g_WaitingCommand, g_WaitingFence};
}

void CountUploadPass()
{
    ++g_UploadPasses;
}

class QueueingLoadOperation : public LoadOperation
{
public:
    QueueingLoadOperation() noexcept : LoadOperation(kMemTempAlloc) {}
    LoadObjectQueues& Queues() { return m_Queues; }
};
} // namespace

TEST(LoadOperation, AnObjectWaitingForItsUploadStaysOutOfIntegrationUntilTheUploadIsDone)
{
    InitPathNamePersistentManager();
    const PlayerLoopStepFunction savedStep = PlayerLoopCallbacks[1];
    PlayerLoopCallbacks[1] = &CountUploadPass;
    SetTexturePendingCommandQuery(&WaitingUpload);
    AsyncUploadCommand command;
    command.fence = 7;
    g_WaitingCommand = &command;
    g_WaitingFence = 7;
    g_UploadPasses = 0;
    Object* object = Object::Produce(PreloadData::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    auto* operation =
        new (VEMRO_MALLOC(kMemTempAlloc, sizeof(QueueingLoadOperation))) QueueingLoadOperation();

    LoadOperation::QueueLoadedObject(object, &operation->Queues());
    // Each integration step gives the upload manager a pass and keeps the object back.
    EXPECT_FALSE(operation->IntegrateWithinTime(5));
    EXPECT_FALSE(operation->IntegrateWithinTime(5));
    EXPECT_EQ(g_UploadPasses, 2);
    ASSERT_NE(operation->Queues().PeekUpload(), nullptr);
    EXPECT_EQ(operation->Queues().PeekUpload()->instanceID, object->GetInstanceID());
    command.fence.fetch_add(1);
    EXPECT_TRUE(operation->IntegrateWithinTime(5));
    EXPECT_TRUE(operation->Queues().Empty());

    // A wait for everything integrates at once: the texture then waits for its upload itself.
    g_WaitingFence = command.fence.load();
    g_UploadPasses = 0;
    LoadOperation::QueueLoadedObject(object, &operation->Queues());
    EXPECT_TRUE(operation->IntegrateWithinTime(2147483647));
    EXPECT_EQ(g_UploadPasses, 0);

    // An object without an upload is not held.
    g_WaitingCommand = nullptr;
    LoadOperation::QueueLoadedObject(object, &operation->Queues());
    EXPECT_EQ(operation->Queues().PeekUpload(), nullptr);

    operation->Release();
    DeleteObjectInternal(object);
    SetTexturePendingCommandQuery(nullptr);
    PlayerLoopCallbacks[1] = savedStep;
    CleanupPersistentManager();
}
