#include <gtest/gtest.h>

#include <vector>

#include "Runtime/content/RuntimeSceneManager.h"

namespace
{
// Stands in for the object that carries a root link.
struct Root
{
    int id;
    ListNode<Root> link{this};
};

std::vector<int> Ids(List<Root>& list)
{
    std::vector<int> ids;
    for (ListNode<Root>& node : list)
        ids.push_back(node.GetData()->id);
    return ids;
}

TEST(SceneRootList, RootsAreLinkedAtTheFrontAndLinkedRootsStayWhereTheyAre)
{
    VemroScene* scene = VemroScene::Create("", kMemSceneManager, -1);
    SceneRootNode a, b, c;
    auto order = [&]
    {
        std::vector<SceneRootNode*> nodes;
        for (SceneRootNode& node : scene->GetRootList())
            nodes.push_back(&node);
        return nodes;
    };

    scene->AddRoot(a);
    scene->AddRoot(b);
    scene->AddRoot(c);
    scene->AddRoot(a);
    EXPECT_EQ(order(), (std::vector<SceneRootNode*>{&c, &b, &a}));

    b.RemoveFromList();
    EXPECT_FALSE(b.IsInList());
    EXPECT_EQ(order(), (std::vector<SceneRootNode*>{&c, &a}));
    b.RemoveFromList();
    EXPECT_EQ(scene->GetRootList().size(), 2u);
    scene->Release();
    // The scene's list unlinks what it still holds as it goes.
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(c.IsInList());
}

TEST(SceneRootList, SpliceKeepsOrderAndEmptiesTheSource)
{
    List<Root> from, to;
    Root a{1}, b{2}, c{3};
    to.push_back(a.link);
    from.push_back(b.link);
    from.push_back(c.link);

    to.splice_back(from);

    EXPECT_TRUE(from.empty());
    EXPECT_EQ(Ids(to), (std::vector<int>{1, 2, 3}));
}

TEST(RuntimeSceneManager, CurrentSceneIsActiveSceneElseTheSceneBeingFinished)
{
    EXPECT_EQ(GetCurrentScene(), nullptr);
    CreateRuntimeSceneManager();
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    EXPECT_EQ(GetCurrentScene(), nullptr);
    EXPECT_EQ(manager.GetIntegratingScene(), nullptr);

    VemroScene* loading = VemroScene::Create("Assets/Field.scene", kMemSceneLoad, 3);
    loading->SetLoadingState(VemroScene::kLoading);
    manager.PushIntegratingScene(loading);
    EXPECT_EQ(GetCurrentScene(), loading);
    EXPECT_EQ(manager.GetIntegratingScene(), loading);
    EXPECT_FALSE(manager.SetActiveScene(loading));

    VemroScene* created = manager.CreateScene();
    EXPECT_TRUE(manager.SetActiveScene(created));
    EXPECT_FALSE(manager.SetActiveScene(created));
    EXPECT_EQ(GetCurrentScene(), created);
    EXPECT_EQ(manager.GetIntegratingScene(), loading) << "the scene being loaded stays the stack's top";
    EXPECT_EQ(manager.GetSceneByHandle(created->GetHandle()), created);
    EXPECT_NE(created->GetHandle(), loading->GetHandle());
    EXPECT_LT(created->GetHandle(), 0);
    EXPECT_EQ(created->GetHandle() % 2, 0);

    manager.PopIntegratingScene();
    EXPECT_EQ(manager.GetIntegratingScene(), nullptr);
    loading->Release();
    DestroyRuntimeSceneManager();
    EXPECT_EQ(GetCurrentScene(), nullptr);
}
} // namespace
