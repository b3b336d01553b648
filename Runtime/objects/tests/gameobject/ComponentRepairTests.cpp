#include "Runtime/objects/tests/gameobject/GameObjectTestSupport.h"

#include <algorithm>

#include "Runtime/objects/SceneRoots.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class ComponentRepairs : public GameObjectFixture
{
protected:
    // A transform that was never attached or woken, as a reader leaves an extra list entry.
    Transform& LooseTransform(const Vector3f& position)
    {
        Transform& transform = Produce<Transform>();
        transform.Reset();
        transform.SetSerializedLocalValues(position, Quaternionf::identity(), Vector3f::one);
        return transform;
    }
    static std::vector<const TypeRTTI*> Classes(const GameObject& gameObject)
    {
        std::vector<const TypeRTTI*> classes;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentAtIndex(i).GetType());
        return classes;
    }
    static std::vector<Transform*> Children(Transform& transform)
    {
        const Transform::TransformComList& children = transform.GetChildrenInternal();
        return std::vector<Transform*>(children.begin(), children.end());
    }
};

TEST_F(ComponentRepairs, DuplicateEntryIsDropped)
{
    GameObject& object = Make("dup");
    Recorder& recorder = AddRecorder(object);
    object.GetComponentContainerInternal().push_back(MakeComponentPair(&recorder));

    object.CheckConsistency();

    EXPECT_EQ(object.GetComponentCount(), 2u);
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Object GameObject (named 'dup') has multiple entries of the same Recorder "
                          "component. Removing it!"));
}

TEST_F(ComponentRepairs, UnloadableEntryIsDropped)
{
    GameObject& object = Make("object");
    object.GetComponentContainerInternal().push_back(ComponentPair{0, nullptr});

    object.CheckConsistency();

    EXPECT_EQ(object.GetComponentCount(), 1u);
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Component could not be loaded when loading game object. Cleaning up!"));
}

TEST_F(ComponentRepairs, OwnerLinksAreRepairedOrForeignEntriesDropped)
{
    GameObject& object = Make("object");
    GameObject& other = Make("other");
    Recorder& orphan = Produce<Recorder>();
    Recorder& foreign = AddRecorder(other);
    GameObject::Container& list = object.GetComponentContainerInternal();
    list.push_back(ComponentPair{123, &orphan});
    list.push_back(MakeComponentPair(&foreign));

    object.CheckConsistency();

    const std::string log = m_Log.Take();
    EXPECT_THAT(log, HasSubstr("Component (Recorder) has a broken GameObject reference. Fixing!"));
    EXPECT_THAT(log, HasSubstr("Failed to load component (Recorder)! Removing it!"));
    EXPECT_EQ(orphan.GetGameObjectPtr(), &object);
    EXPECT_EQ(object.GetComponentTypeIndexAtIndex(1), int32_t(Recorder::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(object.GetComponentIndex(&foreign), -1);
    EXPECT_EQ(foreign.GetHideFlags(), 61);
    EXPECT_EQ(foreign.GetGameObjectPtr(), &other);
    EXPECT_EQ(other.GetComponentIndex(&foreign), 1);
}

TEST_F(ComponentRepairs, MissingTransformIsAddedAndTransformMovedToFront)
{
    GameObject& missing = MakeBare("missing");
    AddRecorder(missing);
    GameObject& late = MakeBare("late");
    AddRecorder(late);
    AddComponentByType(late, Transform::GetTypeStatic());

    missing.CheckConsistency();
    late.CheckConsistency();

    const std::string log = m_Log.Take();
    EXPECT_THAT(log, HasSubstr("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(log.find("Adding one!"), log.rfind("Adding one!"));
    for (GameObject* object : {&missing, &late})
        EXPECT_THAT(Classes(*object), ElementsAre(Transform::GetTypeStatic(), Recorder::GetTypeStatic()))
            << object->GetName();
}

TEST_F(ComponentRepairs, SecondTransformOfSameClassIsMergedIntoFirstAcrossOneDeactivation)
{
    GameObject& object = Make("object");
    GameObject& child = Make("child", &object);
    Transform& kept = *object.QueryTransform();
    kept.SetLocalPosition(Vector3f(1, 2, 3));
    AddRecorder(object);
    Transform& extra = LooseTransform(Vector3f(9, 9, 9));
    object.AddComponentWithoutNotification(&extra);
    const int32_t extraID = extra.GetInstanceID();
    Events().clear();

    object.CheckConsistency();

    EXPECT_THAT(m_Log.Take(),
                HasSubstr("GameObject has multiple Transform components! Merged into single one."));
    EXPECT_THAT(Classes(object), ElementsAre(Transform::GetTypeStatic(), Recorder::GetTypeStatic()));
    EXPECT_EQ(object.QueryTransform(), &kept);
    EXPECT_FALSE(Exists(extraID));
    EXPECT_EQ(kept.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_THAT(Children(kept), ElementsAre(child.QueryTransform()));
    EXPECT_EQ(child.QueryTransform()->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_THAT(Events(), ElementsAre("object.Deactivate0", "object.OnDidRemoveComponent(detached)",
                                      "object.AfterLoad8"));
    EXPECT_TRUE(object.IsActive());
    EXPECT_TRUE(child.IsActive());
}

TEST_F(ComponentRepairs, PersistentObjectWithTwoTransformsIsLeftAlone)
{
    GameObject& object = Make("prefab", nullptr, false);
    Transform& extra = LooseTransform(Vector3f::zero);
    object.AddComponentWithoutNotification(&extra);
    object.SetIsPersistent(true);

    object.CheckConsistency();

    object.SetIsPersistent(false);
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Prefab has multiple Transform components! Removing them automatically would "
                          "not be safe."));
    EXPECT_EQ(object.GetComponentCount(), 2u);
    EXPECT_EQ(object.GetComponentIndex(&extra), 1);
}

TEST_F(ComponentRepairs, TransformOfAnotherClassTakesOverPlaceAndLocalValues)
{
    GameObject& parent = Make("parent");
    GameObject& object = Make("object", &parent);
    GameObject& child = Make("child", &object);
    Transform& old = *object.QueryTransform();
    old.SetLocalPosition(Vector3f(4, 5, 6));
    OtherTransform& other = Produce<OtherTransform>();
    other.Reset();
    object.AddComponentWithoutNotification(&other);
    const int32_t oldID = old.GetInstanceID();

    object.CheckConsistency();

    EXPECT_FALSE(Exists(oldID));
    EXPECT_THAT(Classes(object), ElementsAre(OtherTransform::GetTypeStatic()));
    EXPECT_EQ(other.GetParent(), parent.QueryTransform());
    EXPECT_THAT(Children(*parent.QueryTransform()), ElementsAre(&other));
    EXPECT_THAT(Children(other), ElementsAre(child.QueryTransform()));
    EXPECT_EQ(other.GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(child.QueryTransform()->GetPosition(), Vector3f(4, 5, 6));
}

TEST_F(ComponentRepairs, UnlistedComponentReentersItsOwnersList)
{
    GameObject& object = Make("object");
    Recorder& recorder = Produce<Recorder>();
    recorder.SetGameObjectInternal(&object);

    recorder.CheckConsistency();
    recorder.CheckConsistency();

    EXPECT_THAT(m_Log.Take(),
                HasSubstr("CheckConsistency: GameObject does not reference component Recorder. Fixing."));
    EXPECT_EQ(object.GetComponentIndex(&recorder), 1);
    EXPECT_EQ(object.GetComponentCount(), 2u);
    EXPECT_THAT(Events(), ElementsAre("object.AfterLoad8"));
}

class TransformReplacement : public GameObjectFixture
{
};

TEST_F(TransformReplacement, NewTransformTakesOldOnesNodeParentChildrenAndValues)
{
    GameObject& parent = Make("parent");
    GameObject& object = Make("object", &parent);
    GameObject& child = Make("child", &object);
    Transform& old = *object.QueryTransform();
    old.SetLocalPosition(Vector3f(1, 0, 0));
    AddRecorder(object);
    const int32_t oldID = old.GetInstanceID();
    OtherTransform& replacement = Produce<OtherTransform>();
    replacement.Reset();

    object.ReplaceTransformComponent(&replacement);

    EXPECT_FALSE(Exists(oldID));
    EXPECT_EQ(object.QueryTransform(), &replacement);
    EXPECT_EQ(object.GetComponentTypeIndexAtIndex(0),
              int32_t(OtherTransform::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(replacement.GetGameObjectPtr(), &object);
    EXPECT_EQ(replacement.GetParent(), parent.QueryTransform());
    EXPECT_EQ(child.QueryTransform()->GetParent(), &replacement);
    EXPECT_EQ(replacement.GetSerializedLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(child.QueryTransform()->GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(replacement.GetHierarchyInternal(), parent.QueryTransform()->GetHierarchyInternal());
}

TEST_F(TransformReplacement, RootReplacementKeepsTheSceneRootEntry)
{
    GameObject& root = Make("root");
    Transform& old = *root.QueryTransform();
    VemroScene* scene = old.GetScene();
    ASSERT_NE(scene, nullptr);
    OtherTransform& replacement = Produce<OtherTransform>();
    replacement.Reset();

    root.ReplaceTransformComponent(&replacement);

    EXPECT_EQ(replacement.GetSceneInternal(), scene);
    EXPECT_TRUE(replacement.GetRootListLinkInternal().IsInList());
    size_t entries = 0;
    for (SceneRootNode& node : scene->GetRootList())
        entries += node.GetData() == &replacement ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}
} // namespace

namespace
{
class SceneRoots : public GameObjectFixture
{
protected:
    static std::vector<Transform*> Roots(VemroScene& scene)
    {
        std::vector<Transform*> roots;
        for (SceneRootNode& node : scene.GetRootList())
            roots.push_back(node.GetData());
        return roots;
    }
};

TEST_F(SceneRoots, RootsJoinAtTheFrontOnceAndLeaveWithTheirScenePointer)
{
    VemroScene* scene = VemroScene::Create("", kMemSceneManager, -1);
    Transform& a = *Make("a", nullptr, false).QueryTransform();
    Transform& b = *Make("b", nullptr, false).QueryTransform();
    RemoveRootFromScene(a);
    RemoveRootFromScene(b);
    EXPECT_EQ(a.GetScene(), nullptr);

    AddRootToScene(*scene, a);
    AddRootToScene(*scene, b);
    AddRootToScene(*scene, a);
    EXPECT_EQ(Roots(*scene), (std::vector<Transform*>{&b, &a}));
    EXPECT_EQ(a.GetScene(), scene);

    RemoveRootFromScene(b);
    EXPECT_EQ(b.GetSceneInternal(), nullptr);
    EXPECT_EQ(Roots(*scene), (std::vector<Transform*>{&a}));

    DetachSceneRoots(*scene);
    EXPECT_TRUE(scene->GetRootList().empty());
    EXPECT_EQ(a.GetSceneInternal(), nullptr);
    EXPECT_FALSE(a.GetRootListLinkInternal().IsInList());
    scene->Release();
}
} // namespace
