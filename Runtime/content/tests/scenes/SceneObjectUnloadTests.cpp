// Emptying the world before a single scene load: what is destroyed, what is kept, and the timing
// line.
#include <gmock/gmock.h>

#include <regex>

#include "Runtime/content/SceneObjectUnload.h"
#include "Runtime/content/tests/scenes/SceneTestSupport.h"

using testing::HasSubstr;

namespace
{
class SceneObjectUnload : public SceneFixture
{
};

TEST_F(SceneObjectUnload, DestroysEveryGameObjectButTheKeptAndTheLoadedOnes)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& kept = Make("kept");
    kept.Object::SetHideFlags(4);
    GameObject& keptChild = Make("kept child", &kept);
    keptChild.Object::SetHideFlags(4);
    // A child that was not marked although its parent was: the second pass takes it.
    GameObject& unmarkedChild = Make("unmarked child", &kept);
    GameObject& loaded = Make("from a file");
    loaded.SetIsPersistent(true);
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    const int32_t unmarkedChildID = unmarkedChild.GetInstanceID();

    UnloadAllSceneObjects();

    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(childID));
    EXPECT_FALSE(Alive(unmarkedChildID));
    EXPECT_TRUE(Alive(kept.GetInstanceID()));
    EXPECT_TRUE(Alive(keptChild.GetInstanceID()));
    EXPECT_TRUE(Alive(loaded.GetInstanceID()));
    EXPECT_EQ(Scenes().GetSceneCount(), 0u) << "the loaded scenes are dropped";
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(kept.QueryTransform()->GetScene(), nullptr);
    loaded.SetIsPersistent(false);

    const std::string text = m_Log.Take();
    const std::regex line("UnloadTime: [0-9]+\\.[0-9]{6} ms\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()), 1)
        << text;
}

TEST_F(SceneObjectUnload, ObjectsMovedToTheDontDestroyOnLoadSceneStayThereWhenMarked)
{
    GameObject& keeper = Make("keeper");
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(&keeper));
    keeper.Object::SetHideFlags(4);

    UnloadAllSceneObjects();

    EXPECT_TRUE(Alive(keeper.GetInstanceID()));
    EXPECT_EQ(keeper.QueryTransform()->GetScene(), &Scenes().GetDontDestroyOnLoadScene());
}
} // namespace
