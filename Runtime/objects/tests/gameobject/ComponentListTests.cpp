#include "Runtime/objects/tests/gameobject/GameObjectTestSupport.h"

namespace
{
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ComponentList : public GameObjectFixture
{
};

TEST_F(ComponentList, QueriesMatchClassRangesOrExactClassWithoutTouchingComponents)
{
    GameObject& object = Make("object");
    Recorder& plain = AddRecorder(object);
    SubRecorder& sub = *static_cast<SubRecorder*>(AddComponentByType(object, SubRecorder::GetTypeStatic()));

    struct Case
    {
        const TypeRTTI* type;
        Vemro::Component* byType;
        Vemro::Component* exact;
    };
    const Case cases[] = {
        {Vemro::Component::GetTypeStatic(), object.QueryTransform(), nullptr},
        {Transform::GetTypeStatic(), object.QueryTransform(), object.QueryTransform()},
        {Recorder::GetTypeStatic(), &plain, &plain},
        {SubRecorder::GetTypeStatic(), &sub, &sub},
        {OtherTransform::GetTypeStatic(), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(object.QueryComponentByType(c.type), c.byType) << c.type->className;
        EXPECT_EQ(object.QueryComponentExactType(c.type), c.exact) << c.type->className;
    }
    EXPECT_EQ(object.GetComponentIndex(&sub), 2);
    EXPECT_EQ(object.GetComponentIndex(nullptr), -1);

    // Entries whose pointers must never be followed: a query that dereferenced them would crash.
    GameObject& poisoned = MakeBare("poisoned");
    GameObject::Container& list = poisoned.GetComponentContainerInternal();
    Vemro::Component* const poison = reinterpret_cast<Vemro::Component*>(uintptr_t(0x10));
    list.push_back(ComponentPair{int32_t(Recorder::GetTypeStatic()->runtimeTypeIndex), poison});
    list.push_back(ComponentPair{int32_t(SubRecorder::GetTypeStatic()->runtimeTypeIndex), poison + 1});
    EXPECT_EQ(poisoned.QueryComponentByType(Recorder::GetTypeStatic()), poison);
    EXPECT_EQ(poisoned.QueryComponentExactType(SubRecorder::GetTypeStatic()), poison + 1);
    EXPECT_EQ(poisoned.QueryTransform(), nullptr);
    list.clear();
}

TEST_F(ComponentList, RemovingComponentNotifiesOnlyTheOthersAfterDetaching)
{
    GameObject& object = Make("object");
    Recorder& kept = AddRecorder(object, "kept");
    Recorder& removed = AddRecorder(object, "removed");
    Events().clear();

    object.RemoveComponentAtIndex(object.GetComponentIndex(&removed));

    EXPECT_THAT(Events(), ElementsAre("kept.OnDidRemoveComponent(detached)"));
    EXPECT_EQ(removed.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(object.GetComponentIndex(&removed), -1);
    EXPECT_EQ(kept.GetGameObjectPtr(), &object);
    DeleteObjectInternal(&removed);
}

TEST_F(ComponentList, AddComponentByTypeResetsAttachesAndWakesWithoutAddMessage)
{
    struct Case
    {
        bool active;
        const char* attachMode;
    };
    for (const Case& c : {Case{true, "AfterLoad8"}, Case{false, "AfterLoad0"}})
    {
        GameObject& object = Make("object", nullptr, c.active);
        AddRecorder(object, "watcher");
        Events().clear();

        Recorder& added = *static_cast<Recorder*>(AddComponentByType(object, Recorder::GetTypeStatic()));

        EXPECT_THAT(Events(), ElementsAre("Recorder.Reset", std::string("object.") + c.attachMode,
                                          "object.Reset", "object.ResetInContext", "object.AfterLoad4"));
        EXPECT_EQ(added.GetGameObjectPtr(), &object);
        EXPECT_EQ(object.GetComponentIndex(&added), 2);
        Events().clear();
    }
}

TEST_F(ComponentList, AddComponentByTypeReportsClassesThatMakeNoComponent)
{
    GameObject& object = Make("object");
    core::string error;
    EXPECT_EQ(AddComponentByType(object, GameObject::GetTypeStatic(), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Failure to create component of type 'GameObject' (0x00000001)");
    EXPECT_EQ(object.GetComponentCount(), 1u);
}

TEST_F(ComponentList, GetTransformOfAcceptsGameObjectsAndAttachedComponentsOnly)
{
    GameObject& object = Make("object");
    Recorder& attached = AddRecorder(object);
    Recorder& loose = Produce<Recorder>();
    Transform* transform = object.QueryTransform();

    EXPECT_EQ(GetTransformOf(&object), transform);
    EXPECT_EQ(GetTransformOf(&attached), transform);
    EXPECT_EQ(GetTransformOf(transform), transform);
    EXPECT_EQ(GetTransformOf(&loose), nullptr);
    EXPECT_EQ(GetTransformOf(nullptr), nullptr);
    EXPECT_EQ(GetTransformOf(&MakeBare("bare")), nullptr);
    DeleteObjectInternal(&loose);
}

TEST_F(ComponentList, SupportedMessagesAreCombinedAndChangesAnnounced)
{
    GameObject& object = Make("object");
    Recorder& first = AddRecorder(object, "first");
    Recorder& second = AddRecorder(object, "second");
    first.supportedMessages = 1;
    second.supportedMessages = 4;
    Events().clear();

    object.SetSupportedMessagesDirty();
    EXPECT_EQ(object.GetSupportedMessages(), 5u);
    EXPECT_THAT(Events(), ElementsAre("first.MessagesChanged5", "second.MessagesChanged5"));

    Events().clear();
    object.SetSupportedMessagesDirty();
    EXPECT_THAT(Events(), IsEmpty());

    object.WillDestroyGameObject();
    object.SetSupportedMessagesDirty();
    EXPECT_EQ(object.GetSupportedMessages(), 0u);
}

TEST_F(ComponentList, ComponentNameAndEnabledSwitchFollowTheOwner)
{
    GameObject& object = Make("owner");
    Recorder& attached = AddRecorder(object);
    Recorder& loose = Produce<Recorder>();

    EXPECT_STREQ(attached.GetName(), "owner");
    attached.SetName("renamed");
    EXPECT_STREQ(object.GetName(), "renamed");
    EXPECT_STREQ(loose.GetName(), "Recorder");
    loose.SetName("ignored");
    EXPECT_STREQ(loose.GetName(), "Recorder");

    EXPECT_FALSE(attached.HasEnabledFlag());
    attached.SetEnabled(false);
    EXPECT_TRUE(attached.GetEnabled());
    EXPECT_NE(
        m_Log.Take().find("Component of class 'Recorder' does not support SetEnabled calls. Do not call "
                          "SetEnabled on this class."),
        std::string::npos);
    DeleteObjectInternal(&loose);
}

TEST_F(ComponentList, HideFlagsReachEveryComponent)
{
    GameObject& object = Make("object");
    Recorder& recorder = AddRecorder(object);
    object.SetHideFlags(5);
    EXPECT_EQ(recorder.GetHideFlags(), 5);
    EXPECT_EQ(object.QueryTransform()->GetHideFlags(), 5);
}

TEST_F(ComponentList, CopyStateSharesNameAndResetsCache)
{
    GameObject& source = Make("source name that is not a common string");
    source.SetLayer(7);
    source.SetTag(3);
    GameObject& destination = MakeBare("destination");

    GameObject::CopyState(source, destination);

    EXPECT_EQ(destination.GetLayer(), 7u);
    EXPECT_EQ(destination.GetTag(), 3);
    EXPECT_TRUE(destination.IsSelfActive());
    EXPECT_EQ(destination.GetActiveCacheInternal(), GameObject::kActiveCacheDirty);
    EXPECT_EQ(destination.GetNameString().c_str(), source.GetNameString().c_str());
}

class Destruction : public GameObjectFixture
{
};

TEST_F(Destruction, HierarchyGoesWithAllComponentsAfterEachWasWarned)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    AddRecorder(root);
    AddRecorder(child);
    const int32_t ids[] = {root.GetInstanceID(), child.GetInstanceID(),
                           root.QueryTransform()->GetInstanceID(),
                           child.QueryComponent<Recorder>()->GetInstanceID()};
    Events().clear();

    EXPECT_TRUE(DestroyGameObjectHierarchy(root));

    EXPECT_THAT(Events(), ElementsAre("child.Deactivate2", "root.Deactivate2", "root.WillDestroy",
                                      "child.WillDestroy"));
    for (int32_t id : ids)
        EXPECT_FALSE(Exists(id)) << id;
}

TEST_F(Destruction, TreeBeingDeactivatedIsNotDestroyed)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& grandchild = Make("grandchild", &child);
    Recorder& recorder = AddRecorder(grandchild);
    bool destroyed = true;
    recorder.onDeactivate = [&](Recorder&) { destroyed = DestroyGameObjectHierarchy(root); };
    const int32_t ids[] = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID(),
                           recorder.GetInstanceID()};

    child.SetActive(false);

    EXPECT_FALSE(destroyed);
    EXPECT_NE(m_Log.Take().find("Cannot destroy GameObject while it is being activated or deactivated."),
              std::string::npos);
    for (int32_t id : ids)
        EXPECT_TRUE(Exists(id)) << id;
    EXPECT_EQ(root.GetActivationState(), GameObject::kNotActivating);
    EXPECT_EQ(child.GetActivationState(), GameObject::kNotActivating);
    EXPECT_FALSE(grandchild.IsActive());
    recorder.onDeactivate = nullptr;
}
} // namespace
