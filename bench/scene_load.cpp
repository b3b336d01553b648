// A scene of 10,000 objects (5,000 game objects with their transforms) loaded with LoadSceneSync,
// beside its baseline: the same file loaded whole on the calling thread through the persistent
// manager and integrated. The ratio is the cost of the scene machinery: the preload thread, the
// awake queues, the scene's managers and roots.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LoadSceneOperation.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/FileWriter.h"

namespace
{
constexpr int kGameObjects = 5000;

struct SceneBench
{
    vemro_test::TempFolder folder;
    bool ready = false;

    SceneBench()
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
                RegisterPreloadDataClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        InitializeManagerTypeTable();
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        InitPathNamePersistentManager();
        SetCurrentDirectory(core::string(folder.Path().c_str()));
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());

        std::vector<datafolder::SceneObject> objects(kGameObjects);
        for (int i = 0; i < kGameObjects; ++i)
            objects[size_t(i)].name = "Runner " + std::to_string(i);
        ready = sfbuild::WriteFileBytes(folder.Path("level1"), datafolder::MakeSceneFile(objects).Build()) &&
                sfbuild::WriteFileBytes(folder.Path("sharedassets1.assets"),
                                        datafolder::MakeSceneSharedAssets().Build());
    }
};

SceneBench& Bench()
{
    static SceneBench bench;
    return bench;
}

// Everything the last iteration loaded goes, outside the timed part.
void DestroyLoadedWorld()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfTypeInMap(GameObject::GetTypeStatic(), ids, false);
    InstanceIDMap* map = Object::GetInstanceIDMap();
    for (int32_t id : ids)
    {
        InstanceIDMap::const_iterator found = map->find(id);
        if (found != map->end())
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(found->second));
    }
}

void BM_LoadSceneSync(benchmark::State& state)
{
    if (!Bench().ready)
    {
        state.SkipWithError("the scene could not be written");
        return;
    }
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    for (auto _ : state)
    {
        VemroScene* scene =
            LoadSceneSync(core::string("Assets/Bench.vemro"), core::string("level1"),
                          core::string("sharedassets1.assets"), 1, LoadSceneOperation::kLoadSceneAdditive);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        scenes.UnloadScene(scene);
        DestroyLoadedWorld();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjects * 2);
}
BENCHMARK(BM_LoadSceneSync)->Unit(benchmark::kMillisecond);

void BM_PersistentManagerLoadAndIntegrate(benchmark::State& state)
{
    if (!Bench().ready)
    {
        state.SkipWithError("the scene could not be written");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        LoadProgress progress;
        manager.LoadFileCompletelyThreaded(core::string("level1"), nullptr, nullptr, -1,
                                           PersistentManager::kPreallocateInstanceIDs, progress);
        manager.Lock();
        manager.IntegrateAllThreadedObjects();
        manager.Unlock();
        manager.UnloadStream(core::string("level1"), false);
        state.PauseTiming();
        DestroyLoadedWorld();
        dynamic_array<int32_t> managers(kMemTempAlloc);
        FindInstanceIDsOfTypeInMap(LevelGameManager::GetTypeStatic(), managers, false);
        for (int32_t id : managers)
            DeleteObjectInternal(Object::GetInstanceIDMap()->find(id)->second);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjects * 2);
}
BENCHMARK(BM_PersistentManagerLoadAndIntegrate)->Unit(benchmark::kMillisecond);
} // namespace
