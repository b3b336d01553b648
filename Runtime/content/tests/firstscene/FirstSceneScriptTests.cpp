// The first scene of the game with real scripts: the build's runtime-initialisation methods of
// the engine and of the game, and the managed scene-loaded notification, in the order the player
// runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LoadSceneOperation.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/SceneManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/FileWriter.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
} // namespace

namespace VemroEngine
{
// The engine's own initialisation class, as the build lists it among the engine's methods.
class SplashScreen final : public System::Object
{
    MORLAT_CLASS(SplashScreen, System::Object, "VemroEngine.dll", "VemroEngine.Rendering", "SplashScreen")
    MORLAT_MEMBERS(SplashScreen);
    SplashScreen() = default;
    static void Prepare() { Calls().push_back("engine before"); }
    static void Finish() { Calls().push_back("engine after"); }
};
} // namespace VemroEngine

namespace Game
{
class Boot final : public System::Object
{
    MORLAT_CLASS(Boot, System::Object, "Assembly-CSharp.dll", "Game", "Boot")
    MORLAT_MEMBERS(Boot);
    Boot() = default;
    static void Early() { Calls().push_back("game before"); }
    static void Late() { Calls().push_back("game after"); }
    // The game's listener of scene loads, added before the first scene.
    void Loaded(VemroEngine::SceneManagement::Scene, VemroEngine::SceneManagement::LoadSceneMode mode)
    {
        Calls().push_back("loaded " + std::to_string(int(mode)));
    }
};
} // namespace Game

MORLAT_DESCRIBE(VemroEngine::SplashScreen, r)
{
    r.method("Prepare", &SplashScreen::Prepare);
    r.method("Finish", &SplashScreen::Finish);
}
MORLAT_DESCRIBE(Game::Boot, r)
{
    r.method("Early", &Boot::Early);
    r.method("Late", &Boot::Late);
    r.method("Loaded", &Boot::Loaded);
}

namespace
{
class FirstSceneEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterSceneManagerClasses();
                RegisterRenderSettingsClass();
                RegisterBuildSettingsClass();
                RegisterDelayedCallManagerClass();
                RegisterPreloadDataClass();
                RegisterRuntimeInitializeOnLoadManagerClass();
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoManagerClass();
                RegisterMonoBehaviourClass();
            });
        ExecuteRuntimeInitializers();
        VemroEngine::SplashScreen::StaticClass();
        VemroEngine::SceneManagement::SceneManager::StaticClass();
        Game::Boot::StaticClass();
        m_Listener = morlat::MakeDelegate<VemroEngine::SceneManagement::SceneLoadedAction>(
            morlat::New<Game::Boot>(), "Loaded");
        VemroEngine::SceneManagement::SceneManager::add_sceneLoaded(m_Listener);
        m_Manager = static_cast<MonoManager*>(
            Object::Produce(MonoManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("VemroEngine.dll"));
        assemblies.push_back(core::string("Assembly-CSharp"));
        m_Manager->SetAssemblyNames(assemblies);
        SetManagerInTable(ManagerContext::kMonoManager, m_Manager);
        m_Manager->AfterLoad(0);
    }
    void TearDown() override
    {
        VemroEngine::SceneManagement::SceneManager::remove_sceneLoaded(m_Listener);
        m_Listener = {};
        SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        DeleteObjectInternal(m_Manager);
        ReleasePreloadManager();
        ExecuteRuntimeCleanups();
        StopScriptingObjectModel();
        DestroyAsyncReadManager();
    }

private:
    MonoManager* m_Manager = nullptr;
    morlat::Ref<VemroEngine::SceneManagement::SceneLoadedAction> m_Listener;
};

// One list entry of (assembly, namespace, class, method) in the manager's tables.
int32_t ListMethod(RuntimeInitializeOnLoadManager& manager, const char* assembly, const char* namespaze,
                   const char* className, const char* methodName)
{
    auto& assemblies = const_cast<dynamic_array<core::string>&>(manager.GetAssemblyNames());
    auto& namespaces = const_cast<dynamic_array<core::string>&>(manager.GetNamespaceNames());
    auto& classes =
        const_cast<dynamic_array<RuntimeInitializeOnLoadManager::ClassInfo>&>(manager.GetClassInfos());
    auto& methods = const_cast<dynamic_array<RuntimeInitializeOnLoadManager::ClassMethodInfo>&>(
        manager.GetClassMethodInfos());
    assemblies.push_back(core::string(assembly));
    namespaces.push_back(core::string(namespaze));
    RuntimeInitializeOnLoadManager::ClassInfo info;
    info.assemblyNameIndex = int32_t(assemblies.size()) - 1;
    info.namespaceIndex = int32_t(namespaces.size()) - 1;
    info.className = className;
    classes.push_back(info);
    RuntimeInitializeOnLoadManager::ClassMethodInfo method;
    method.classIndex = int32_t(classes.size()) - 1;
    method.methodName = methodName;
    methods.push_back(method);
    return int32_t(methods.size()) - 1;
}

dynamic_array<int32_t>& Order(const dynamic_array<int32_t>& order)
{
    return const_cast<dynamic_array<int32_t>&>(order);
}

void NoteAwake(int32_t, AwakeFromLoadQueue&, int)
{
    Calls().push_back("scene awake");
}

TEST(FirstScene, InitialisationMethodsOfEngineAndGameRunAroundTheFirstSceneInTheirOrder)
{
    LogCapture log;
    vemro_test::TempFolder folder;
    InitPathNamePersistentManager();
    SetCurrentDirectory(core::string(folder.Path().c_str()));
    auto* build = static_cast<BuildSettings*>(
        Object::Produce(BuildSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    build->GetScenesForEdit().push_back(core::string("Assets/Title.vemro"));
    build->AfterLoad(0);
    SetManagerInTable(ManagerContext::kBuildSettings, build);
    auto* init = static_cast<RuntimeInitializeOnLoadManager*>(Object::Produce(
        RuntimeInitializeOnLoadManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    // Stored with the game's lists first; the engine's still run first at each point.
    Order(init->GetBeforeMethodExecutionOrders())
        .push_back(ListMethod(*init, "Assembly-CSharp.dll", "Game", "Boot", "Early"));
    Order(init->GetAfterMethodExecutionOrders())
        .push_back(ListMethod(*init, "Assembly-CSharp.dll", "Game", "Boot", "Late"));
    Order(init->GetBeforeVemroMethodExecutionOrders())
        .push_back(ListMethod(*init, "VemroEngine", "VemroEngine.Rendering", "SplashScreen", "Prepare"));
    Order(init->GetAfterVemroMethodExecutionOrders())
        .push_back(ListMethod(*init, "VemroEngine", "VemroEngine.Rendering", "SplashScreen", "Finish"));
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, init);
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());

    std::vector<datafolder::SceneObject> objects;
    std::string error;
    ASSERT_TRUE(datafolder::ParseSceneDescription("Home\n  Dugout\n", objects, error)) << error;
    ASSERT_TRUE(sfbuild::WriteFileBytes(folder.Path("level0"), datafolder::MakeSceneFile(objects).Build()));
    ASSERT_TRUE(sfbuild::WriteFileBytes(folder.Path("sharedassets0.assets"),
                                        datafolder::MakeSceneSharedAssets().Build()));
    GetGlobalCallbacks().afterSceneAwake.Register(&NoteAwake);
    Calls().clear();

    VemroScene* scene =
        LoadSceneSync(core::string("Assets/Title.vemro"), core::string("level0"),
                      core::string("sharedassets0.assets"), 0, LoadSceneOperation::kLoadFirstScene);

    GetGlobalCallbacks().afterSceneAwake.Unregister(&NoteAwake);
    ASSERT_NE(scene, nullptr);
    const std::vector<std::string> expected = {"engine before", "game before",  "scene awake",
                                               "loaded 2",      "engine after", "game after"};
    EXPECT_EQ(Calls(), expected);

    GetPreloadManager().WaitForAll();
    DestroyRuntimeSceneManager();
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
    SetManagerInTable(ManagerContext::kBuildSettings, nullptr);
    CleanupPersistentManager();
    ResetCurrentDirectory();
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::AddGlobalTestEnvironment(new FirstSceneEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
