// Scenes as the running player sees them: which one is active, the roots each holds, moving roots
// into the DontDestroyOnLoad scene, unloading, merging, and the four managers of every scene.
#include <gmock/gmock.h>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/content/tests/scenes/SceneTestSupport.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
class SceneManagerTest : public SceneFixture
{
protected:
    // A second loaded scene beside the created one, as an additive load leaves it.
    VemroScene* AddLoadedScene(const char* path, int32_t buildIndex)
    {
        VemroScene* scene = Scenes().CreateSceneForLoad(path, "", buildIndex);
        Scenes().AddLoadingScene(scene);
        Scenes().PushIntegratingScene(scene);
        AwakeFromLoadQueue queues;
        Scenes().FindSceneManagers(*scene, queues);
        Scenes().SceneLoaded(*scene, 1);
        return scene;
    }
};

TEST_F(SceneManagerTest, ACreatedSceneIsLoadedWithDefaultManagersNamedAfterTheirClass)
{
    VemroScene* scene = Scenes().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), VemroScene::kLoaded);
    EXPECT_EQ(scene->GetBuildIndex(), -1);
    const char* names[] = {"OcclusionCullingSettings", "RenderSettings", "LightmapSettings",
                           "NavMeshSettings"};
    for (int slot = 25; slot <= 28; ++slot)
    {
        Object* manager = Scenes().GetSceneManagerObject(*scene, slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_STREQ(manager->GetClassName(), names[slot - 25]);
        EXPECT_STREQ(manager->GetName(), names[slot - 25]);
        EXPECT_EQ(ManagerTableGet(slot), manager) << "the active scene's managers are the current ones";
    }
    EXPECT_EQ(Scenes().GetSceneManagerObject(*scene, 24), nullptr);
}

TEST_F(SceneManagerTest, ASecondManagerOfAClassIsReportedAndTheFirstKept)
{
    auto make = [](const TypeRTTI* type)
    { return Object::Produce(type, 0, kMemBaseObject, kCreateOnMainThread); };
    Object* first = make(RenderSettings::GetTypeStatic());
    Object* second = make(RenderSettings::GetTypeStatic());
    Object* occlusion = make(OcclusionCullingSettings::GetTypeStatic());
    AwakeFromLoadQueue queues;
    queues.Add(*first);
    queues.Add(*second);
    queues.Add(*occlusion);

    VemroScene* scene = Scenes().CreateSceneForLoad("Assets/Park.vemro", "sharedassets1.assets", 1);
    Scenes().FindSceneManagers(*scene, queues);

    EXPECT_THAT(m_Log.Take(), HasSubstr("Multiple managers are loaded of type: RenderSettings"));
    EXPECT_EQ(scene->GetSceneManagerID(1), first->GetInstanceID());
    EXPECT_EQ(scene->GetSceneManagerID(0), occlusion->GetInstanceID());
    for (int index : {2, 3})
    {
        Object* made = Scenes().GetSceneManagerObject(*scene, 25 + index);
        ASSERT_NE(made, nullptr) << "a class the scene has none of gets a default one";
    }
    DeleteObjectInternal(second);
}

TEST_F(SceneManagerTest, SceneLoadedEndsTheLoadAndActivatesOnlyWhenNoSceneIs)
{
    VemroScene* created = Scenes().GetActiveScene();
    VemroScene* scene = Scenes().CreateSceneForLoad("Assets/Levels/Park.vemro", "sharedassets1.assets", 1);
    EXPECT_EQ(scene->GetName(), core::string("Park"));
    Scenes().AddLoadingScene(scene);
    EXPECT_EQ(scene->GetLoadingState(), VemroScene::kLoading);
    EXPECT_EQ(Scenes().GetLoadingSceneCount(), 1u);
    Scenes().PushIntegratingScene(scene);

    Scenes().SceneLoaded(*scene, 1);

    EXPECT_EQ(scene->GetLoadingState(), VemroScene::kLoaded);
    EXPECT_EQ(Scenes().GetLoadingSceneCount(), 0u);
    EXPECT_EQ(Scenes().GetIntegratingScene(), nullptr);
    EXPECT_EQ(Scenes().GetActiveScene(), created);

    // Without an active scene (all dropped), the scene being finished is the active one for new
    // roots, and becomes active when it is loaded.
    Scenes().UnloadAllLoadedScenes();
    EXPECT_EQ(Scenes().GetSceneCount(), 0u);
    VemroScene* first = Scenes().CreateSceneForLoad("Assets/Title.vemro", "sharedassets0.assets", 0);
    Scenes().AddLoadingScene(first);
    Scenes().PushIntegratingScene(first);
    EXPECT_EQ(Scenes().GetActiveScene(), first);
    GameObject& root = Make("loaded root");
    EXPECT_EQ(root.QueryTransform()->GetScene(), first);
    Scenes().SceneLoaded(*first, 2);
    EXPECT_EQ(Scenes().GetActiveScene(), first);
}

TEST_F(SceneManagerTest, ActiveSceneChangesAreAnnouncedWithThePreviousScene)
{
    static std::vector<std::pair<VemroScene*, VemroScene*>> seen;
    seen.clear();
    auto record = [](VemroScene* previous, VemroScene* next) { seen.emplace_back(previous, next); };
    GetGlobalCallbacks().activeSceneChanged.Register(record);
    VemroScene* created = Scenes().GetActiveScene();
    VemroScene* other = AddLoadedScene("Assets/Park.vemro", 1);

    EXPECT_TRUE(Scenes().SetActiveScene(other));
    EXPECT_FALSE(Scenes().SetActiveScene(other));
    GetGlobalCallbacks().activeSceneChanged.Unregister(record);
    EXPECT_THAT(seen, ElementsAre(std::make_pair(created, other)));
    EXPECT_EQ(ManagerTableGet(ManagerContext::kRenderSettings),
              Scenes().GetSceneManagerObject(*other, ManagerContext::kRenderSettings));
}

TEST_F(SceneManagerTest, UnloadingTheOnlyLoadedSceneIsRefused)
{
    VemroScene* only = Scenes().GetActiveScene();
    GameObject& root = Make("stays");

    EXPECT_FALSE(Scenes().UnloadScene(only));

    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Unloading the last loaded scene (build index: -1), is not supported. "
                          "Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to "
                          "switch to another scene."));
    EXPECT_EQ(only->GetLoadingState(), VemroScene::kLoaded);
    EXPECT_TRUE(Alive(root.GetInstanceID()));
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
}

TEST_F(SceneManagerTest, UnloadingASceneDestroysItsRootsAndManagersAndActivatesAnother)
{
    VemroScene* created = Scenes().GetActiveScene();
    const int32_t createdRender = created->GetSceneManagerID(1);
    GameObject& root = Make("root");
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = Make("child", &root).GetInstanceID();
    VemroScene* other = AddLoadedScene("Assets/Park.vemro", 1);
    static std::vector<int32_t> unloaded;
    unloaded.clear();
    auto record = [](int32_t handle) { unloaded.push_back(handle); };
    GetGlobalCallbacks().sceneUnloaded.Register(record);
    const int32_t handle = created->GetHandle();

    EXPECT_TRUE(Scenes().UnloadScene(created));

    GetGlobalCallbacks().sceneUnloaded.Unregister(record);
    EXPECT_THAT(unloaded, ElementsAre(handle));
    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(childID));
    EXPECT_FALSE(Alive(createdRender));
    EXPECT_EQ(Scenes().GetActiveScene(), other);
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetSceneByHandle(handle), nullptr);
    // A scene that is no longer listed cannot be unloaded again.
    EXPECT_FALSE(Scenes().UnloadScene(created));
}

TEST_F(SceneManagerTest, DontDestroyOnLoadMovesRootsOnlyAndTakesComponentsForTheirGameObject)
{
    GameObject& root = Make("keeper");
    GameObject& child = Make("child", &root);
    VemroScene& kept = Scenes().GetDontDestroyOnLoadScene();

    EXPECT_FALSE(Scenes().DontDestroyOnLoad(&child));
    EXPECT_THAT(
        m_Log.Take(),
        HasSubstr("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    EXPECT_FALSE(Scenes().DontDestroyOnLoad(ManagerTableGet(ManagerContext::kRenderSettings)));
    EXPECT_EQ(m_Log.Take(), "") << "anything but a game object or component is refused silently";

    EXPECT_TRUE(Scenes().DontDestroyOnLoad(root.QueryTransform()));
    EXPECT_THAT(RootNames(kept), ElementsAre("keeper"));
    EXPECT_EQ(root.QueryTransform()->GetScene(), &kept);
    EXPECT_THAT(RootNames(*Scenes().GetActiveScene()), ElementsAre());
    EXPECT_EQ(kept.GetLoadingState(), VemroScene::kLoaded);
    EXPECT_EQ(Scenes().GetSceneByHandle(kept.GetHandle()), &kept) << "found although it is not listed";
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
}

TEST_F(SceneManagerTest, MergingMovesEveryRootAndUnloadsTheSource)
{
    VemroScene* created = Scenes().GetActiveScene();
    GameObject& a = Make("a");
    VemroScene* other = AddLoadedScene("Assets/Park.vemro", 1);
    ASSERT_TRUE(Scenes().SetActiveScene(other));
    GameObject& b = Make("b");
    GameObject& c = Make("c");

    Scenes().MergeScenes(other, created);

    EXPECT_THAT(RootNames(*created), ElementsAre("a", "c", "b"));
    EXPECT_EQ(b.QueryTransform()->GetScene(), created);
    EXPECT_TRUE(Alive(b.GetInstanceID()));
    EXPECT_TRUE(Alive(a.GetInstanceID()));
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetActiveScene(), created);
    (void)c;
}

TEST_F(SceneManagerTest, DroppingAllLoadedScenesKeepsTheirObjectsAndTheScenesStillLoading)
{
    VemroScene* created = Scenes().GetActiveScene();
    GameObject& root = Make("survivor");
    VemroScene* loading = Scenes().CreateSceneForLoad("Assets/Park.vemro", "", 1);
    Scenes().AddLoadingScene(loading);

    Scenes().UnloadAllLoadedScenes();

    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetSceneAt(0), loading);
    EXPECT_TRUE(Alive(root.GetInstanceID()));
    EXPECT_EQ(root.QueryTransform()->GetScene(), nullptr);
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    (void)created;

    // At quit the scenes still loading go too.
    Scenes().UnloadLoadingScenes();
    EXPECT_EQ(Scenes().GetSceneCount(), 0u);
    EXPECT_EQ(Scenes().GetLoadingSceneCount(), 0u);
}
} // namespace
