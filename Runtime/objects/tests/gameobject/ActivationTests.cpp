#include "Runtime/objects/tests/gameobject/GameObjectTestSupport.h"

#include <algorithm>

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Activation : public GameObjectFixture
{
protected:
    // root > middle > leaf, each with one recorder.
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        root = &Make("root");
        middle = &Make("middle", root);
        leaf = &Make("leaf", middle);
        for (GameObject* gameObject : {root, middle, leaf})
            AddRecorder(*gameObject);
        Events().clear();
    }
    static bool Listed(GameObject* gameObject)
    {
        for (int kind : {0, 1})
        {
            const std::vector<GameObject*> list = ActiveList(kind);
            if (std::find(list.begin(), list.end(), gameObject) != list.end())
                return true;
        }
        return false;
    }

    GameObject* root = nullptr;
    GameObject* middle = nullptr;
    GameObject* leaf = nullptr;
};

TEST_F(Activation, DeactivatingParentReachesDeepestComponentsFirstAndEmptiesActiveLists)
{
    ASSERT_TRUE(Listed(root) && Listed(middle) && Listed(leaf));

    root->SetActive(false);

    EXPECT_THAT(Events(), ElementsAre("leaf.Deactivate0", "middle.Deactivate0", "root.Deactivate0"));
    for (GameObject* gameObject : {root, middle, leaf})
    {
        EXPECT_FALSE(gameObject->IsActive()) << gameObject->GetName();
        EXPECT_FALSE(Listed(gameObject)) << gameObject->GetName();
    }
    EXPECT_TRUE(middle->IsSelfActive());
    EXPECT_THAT(ActiveList(0), IsEmpty());
}

TEST_F(Activation, ActivatingAgainAwakensEverySubtreeComponentOnceWithActivationMode)
{
    root->SetActive(false);
    Events().clear();

    root->SetActive(true);

    std::vector<std::string> events = Events();
    std::sort(events.begin(), events.end());
    EXPECT_THAT(events, ElementsAre("leaf.AfterLoad8", "middle.AfterLoad8", "root.AfterLoad8"));
    for (GameObject* gameObject : {root, middle, leaf})
        EXPECT_TRUE(gameObject->IsActive() && Listed(gameObject)) << gameObject->GetName();
}

TEST_F(Activation, ActivatingUnderInactiveParentOnlySetsTheSwitch)
{
    leaf->SetActive(false);
    root->SetActive(false);
    Events().clear();

    leaf->SetActive(true);

    EXPECT_TRUE(leaf->IsSelfActive());
    EXPECT_FALSE(leaf->IsActive());
    EXPECT_FALSE(Listed(leaf));
    EXPECT_THAT(Events(), IsEmpty());
}

TEST_F(Activation, ActivatingFromInsideOwnDeactivationIsRefusedWithMessage)
{
    Recorder& recorder = *middle->QueryComponent<Recorder>();
    recorder.onDeactivate = [](Recorder& self) { self.GetGameObject().SetActive(true); };

    middle->SetActive(false);

    EXPECT_NE(m_Log.Take().find("GameObject is already being activated or deactivated."), std::string::npos);
    EXPECT_FALSE(middle->IsActive());
    EXPECT_FALSE(leaf->IsActive());
    EXPECT_EQ(std::count_if(Events().begin(), Events().end(),
                            [](const std::string& e) { return e.find("AfterLoad") != std::string::npos; }),
              0);
    EXPECT_EQ(middle->GetActivationState(), GameObject::kNotActivating);
}

TEST_F(Activation, ActivationCacheIsRecomputedOnlyAfterReset)
{
    EXPECT_EQ(leaf->GetActiveCacheInternal(), 1);
    // Changing the switch behind the cache's back is not seen until the cache is reset.
    leaf->SetIsActiveInternal(false);
    EXPECT_TRUE(leaf->IsActive());
    EXPECT_FALSE(leaf->IsActiveIgnoringCache());
    leaf->AfterLoad(kAfterLoadIntegrated);
    EXPECT_FALSE(leaf->IsActive());
}

TEST_F(Activation, ObjectBeingDestroyedCannotBeActivated)
{
    GameObject& lone = Make("lone", nullptr, false);
    lone.WillDestroyGameObject();

    lone.Activate();

    EXPECT_NE(m_Log.Take().find("GameObjects can not be made active when they are being destroyed."),
              std::string::npos);
    EXPECT_FALSE(lone.IsSelfActive());
}

TEST_F(Activation, PersistentObjectIsNeverActive)
{
    struct Case
    {
        bool persistent;
        bool expected;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}})
    {
        GameObject& gameObject = MakeBare("asset");
        gameObject.SetIsActiveInternal(true);
        gameObject.SetIsPersistent(c.persistent);
        EXPECT_EQ(gameObject.IsActive(), c.expected) << "persistent " << c.persistent;
        gameObject.SetIsPersistent(false);
    }
}

class Tags : public GameObjectFixture
{
};

TEST_F(Tags, TagChangeMovesActiveObjectToEndOfTaggedList)
{
    GameObject& first = Make("first");
    first.SetTag(3);
    GameObject& object = Make("object");
    AddRecorder(object);
    ASSERT_EQ(ActiveList(1).back(), &object);
    Events().clear();

    object.SetTag(5);

    EXPECT_THAT(ActiveList(0), ElementsAre(&first, &object));
    const std::vector<GameObject*> untagged = ActiveList(1);
    EXPECT_EQ(std::find(untagged.begin(), untagged.end(), &object), untagged.end());
    EXPECT_THAT(Events(), ElementsAre("object.OnLayersChanged"));

    object.SetTag(0);
    EXPECT_THAT(ActiveList(0), ElementsAre(&first));
    EXPECT_EQ(ActiveList(1).back(), &object);
}

TEST_F(Tags, InactiveObjectJoinsNoListWhenTagged)
{
    GameObject& object = Make("object", nullptr, false);
    object.SetTag(5);
    EXPECT_FALSE(object.GetActiveListNode().IsInList());
}

TEST_F(Tags, LayerOutOfRangeIsRefusedAndValidLayerAlwaysNotifies)
{
    GameObject& object = Make("object");
    AddRecorder(object);
    object.SetLayer(4);
    Events().clear();

    object.SetLayer(32);
    EXPECT_NE(m_Log.Take().find(
                  "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              std::string::npos);
    EXPECT_EQ(object.GetLayer(), 4u);
    EXPECT_THAT(Events(), IsEmpty());

    object.SetLayer(31);
    object.SetLayer(31);
    EXPECT_EQ(object.GetLayer(), 31u);
    EXPECT_THAT(Events(), ElementsAre("object.OnLayersChanged", "object.OnLayersChanged"));
}
} // namespace
