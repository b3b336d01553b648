#include <gmock/gmock.h>

#include <string>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/tests/world/PlayerWorldTestSupport.h"

using testing::HasSubstr;

namespace
{
class ComponentRules : public PlayerWorldFixture
{
protected:
    Vemro::Component* Add(GameObject& gameObject, const char* name, std::string* error = nullptr)
    {
        core::string text;
        Vemro::Component* component = AddComponent(gameObject, TypeNamed(name), nullptr, &text);
        if (error != nullptr)
            *error = text.c_str();
        return component;
    }
    static std::vector<std::string> ClassNames(GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(gameObject.GetComponentAtIndex(i).GetClassName());
        return names;
    }
};

TEST_F(ComponentRules, AddingAJointFirstAddsTheRigidbodyItRequires)
{
    GameObject& gameObject = Make("body");
    Vemro::Component* joint = Add(gameObject, "HingeJoint");
    ASSERT_NE(joint, nullptr);
    EXPECT_STREQ(joint->GetClassName(), "HingeJoint");
    EXPECT_THAT(ClassNames(gameObject), testing::ElementsAre("Transform", "Rigidbody", "HingeJoint"));
    // A second joint of a class that allows several needs nothing more.
    ASSERT_NE(Add(gameObject, "HingeJoint"), nullptr);
    EXPECT_THAT(ClassNames(gameObject),
                testing::ElementsAre("Transform", "Rigidbody", "HingeJoint", "HingeJoint"));
}

TEST_F(ComponentRules, RefusalsNameTheRuleThatFailed)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> existing;
        const char* added;
        const char* text; // empty: accepted
    };
    const Case cases[] = {
        {"a second Rigidbody",
         {"Rigidbody"},
         "Rigidbody",
         "Can't add component 'Rigidbody' to obj because such a component is already added to the game "
         "object!"},
        {"a second BoxCollider", {"BoxCollider"}, "BoxCollider", ""},
        {"a SphereCollider beside a BoxCollider", {"BoxCollider"}, "SphereCollider", ""},
        {"a Rigidbody2D beside a BoxCollider",
         {"BoxCollider"},
         "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to obj because it conflicts with the existing 'BoxCollider' "
         "derived "
         "component!"},
        {"a second effector",
         {"AreaEffector2D"},
         "PointEffector2D",
         "Can't add component 'PointEffector2D' to obj because it conflicts with the existing "
         "'AreaEffector2D' "
         "derived component!"},
        {"an abstract class",
         {},
         "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
         "derived from "
         "'Collider' instead."},
        {"not a component",
         {},
         "TagManager",
         "Can't add component because 'TagManager' is not derived from Component."},
        {"a filter without an audio behaviour",
         {},
         "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the "
         "game "
         "object 'obj' first."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = Make("obj");
        for (const char* name : c.existing)
            ASSERT_NE(Add(gameObject, name), nullptr) << name;
        const size_t count = gameObject.GetComponentCount();
        std::string error;
        Vemro::Component* added = Add(gameObject, c.added, &error);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(added == nullptr, *c.text != '\0');
        if (added == nullptr)
        {
            EXPECT_EQ(gameObject.GetComponentCount(), count);
        }
    }
}

TEST_F(ComponentRules, AddingByNameIgnoresTheNamespaceAndReportsUnknownClasses)
{
    GameObject& gameObject = Make("obj");
    core::string error;
    EXPECT_NE(AddComponentByName(gameObject, "VemroEngine.Rigidbody", &error), nullptr);
    EXPECT_EQ(AddComponentByName(gameObject, "NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, core::string("Can't add component because class 'NoSuchThing' doesn't exist!"));
    const char* const names[] = {"SphereCollider", "Nope", nullptr};
    AddComponentsByName(gameObject, names);
    EXPECT_NE(gameObject.QueryComponentByType(TypeNamed("SphereCollider")), nullptr);
    EXPECT_THAT(m_Log.Take(), HasSubstr("Can't add component because class 'Nope' doesn't exist!"));

    const char* const withBody[] = {"HingeJoint", nullptr};
    GameObject& created = CreateGameObjectWithComponents("made", withBody);
    m_Roots.push_back(created.GetInstanceID());
    EXPECT_TRUE(created.IsActive());
    // The Rigidbody requires a Transform in turn: the deepest requirement comes first.
    EXPECT_THAT(ClassNames(created), testing::ElementsAre("Transform", "Rigidbody", "HingeJoint"));
}

TEST_F(ComponentRules, RemovingAComponentOthersDependOnIsRefusedUnlessAnotherRemains)
{
    GameObject& gameObject = Make("obj");
    Vemro::Component* body = Add(gameObject, "HingeJoint") != nullptr
                                 ? gameObject.QueryComponentByType(TypeNamed("Rigidbody"))
                                 : nullptr;
    ASSERT_NE(body, nullptr);
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, core::string("Can't remove Rigidbody because HingeJoint depends on it"));
    const int32_t id = body->GetInstanceID();
    DestroyObjectHighLevel(body, false);
    EXPECT_TRUE(Exists(id));
    EXPECT_THAT(m_Log.Take(), HasSubstr("Can't remove Rigidbody because HingeJoint depends on it"));

    // With a second Rigidbody (forced in past the add rules) one of them may go.
    Vemro::Component* second = static_cast<Vemro::Component*>(
        Object::Produce(TypeNamed("Rigidbody"), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.AddComponentInternal(second);
    EXPECT_TRUE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(error, core::string());
    DestroyObjectHighLevel(body, false);
    EXPECT_FALSE(Exists(id));
    EXPECT_THAT(ClassNames(gameObject), testing::ElementsAre("Transform", "HingeJoint", "Rigidbody"));
    EXPECT_EQ(gameObject.GetComponentIndex(second), 2);
}

TEST_F(ComponentRules, TransformsCannotBeDestroyedOnTheirOwn)
{
    GameObject& gameObject = Make("obj");
    Transform* transform = gameObject.QueryTransform();
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*transform, &error));
    EXPECT_THAT(error.c_str(), HasSubstr("Can't destroy Transform component of 'obj'."));
    DestroyObjectHighLevel(transform, true);
    EXPECT_THAT(m_Log.Take(),
                HasSubstr("Can't destroy Transform component of 'obj'. If you want to destroy the game "
                          "object, please call 'Destroy' on the game object instead. Destroying the "
                          "Transform component is not allowed."));
    EXPECT_EQ(gameObject.QueryTransform(), transform);

    GameObject& ui = MakeBare("ui");
    Vemro::Component* rect = AddComponent(ui, UI::RectTransform::GetTypeStatic());
    ASSERT_NE(rect, nullptr);
    DestroyObjectHighLevel(rect, false);
    EXPECT_THAT(m_Log.Take(), HasSubstr("Can't destroy RectTransform component of 'ui'."));
    EXPECT_EQ(ui.QueryTransform(), rect);
}

TEST_F(ComponentRules, DestroyingAComponentOrAGameObjectTakesItAwayAtOnce)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    Vemro::Component* body = Add(child, "Rigidbody");
    const int32_t bodyID = body->GetInstanceID();
    DestroyObjectHighLevel(body, false);
    EXPECT_FALSE(Exists(bodyID));
    EXPECT_EQ(child.GetComponentCount(), 1u);

    const int32_t childID = child.GetInstanceID();
    DestroyObjectHighLevel(&root, false);
    EXPECT_FALSE(Exists(childID));
    DestroyObjectHighLevel(nullptr, false);
}

TEST_F(ComponentRules, PendingDelayedDestructionHappensWhenTheManagerIsCleared)
{
    GameObject& doomed = Make("doomed");
    const int32_t id = doomed.GetInstanceID();
    DestroyObjectDelayed(&doomed, 100.0f);
    Frame();
    m_Calls->Update(2);
    EXPECT_TRUE(Exists(id));
    // The manager goes as it does at shut-down.
    DeleteObjectInternal(m_Calls);
    EXPECT_FALSE(Exists(id));
}

TEST_F(ComponentRules, DelayedDestructionRunsWhenDue)
{
    GameObject& doomed = Make("doomed");
    const int32_t id = doomed.GetInstanceID();
    DestroyObjectDelayed(&doomed, 0.05f);
    Frame(0.01);
    m_Calls->Update(2);
    EXPECT_TRUE(Exists(id));
    Frame(0.1);
    m_Calls->Update(2);
    EXPECT_FALSE(Exists(id));
}

TEST_F(ComponentRules, QueriesWalkTheHierarchy)
{
    GameObject& a = Make("A");
    GameObject& b = Make("B", &a);
    GameObject& c = Make("C", &b);
    Vemro::Component* body = Add(b, "Rigidbody");
    Vemro::Component* sphere = Add(c, "SphereCollider");
    Add(a, "BoxCollider");
    EXPECT_EQ(GetComponentInParents(c, TypeNamed("Rigidbody")), body);
    EXPECT_EQ(GetComponentInParents(a, TypeNamed("Rigidbody")), nullptr);

    dynamic_array<Vemro::Component*> found(kMemTempAlloc);
    GetComponentsInChildren(a, TypeNamed("Collider"), false, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], sphere);
    c.Deactivate(0);
    found.clear();
    GetComponentsInChildren(a, TypeNamed("Collider"), false, found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    GetComponentsInChildrenAll(a, TypeNamed("Collider"), found);
    EXPECT_EQ(found.size(), 2u);

    EXPECT_EQ(GetHierarchyPath(sphere), core::string("A/B/C"));
    EXPECT_EQ(GetHierarchyPathText(&c), core::string("Scene hierarchy path \"A/B/C\""));
    EXPECT_EQ(GetHierarchyPath(m_Time), core::string());
    GameObject& player = Make("Player");
    EXPECT_EQ(GetObjectDescription(&player), core::string("Player (VemroEngine.GameObject)"));
    EXPECT_EQ(GetObjectDescription(nullptr), core::string("null"));
}

TEST_F(ComponentRules, TheMainCameraIsTheFirstEnabledCameraTaggedAsSuch)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject& untagged = Make("untagged");
    Add(untagged, "Camera");
    GameObject& disabled = Make("disabled");
    disabled.SetTag(TagManager::kMainCameraTag);
    static_cast<Behaviour*>(Add(disabled, "Camera"))->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject& main = Make("main");
    main.SetTag(TagManager::kMainCameraTag);
    Vemro::Component* camera = Add(main, "Camera");
    EXPECT_EQ(FindMainCamera(), camera);
}
} // namespace
