#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/ObjectCloning.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/tests/world/WorldTestSupport.h"

namespace
{
void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Cloning : public WorldFixture
{
protected:
    // A (at (1, 2, 3), turned) -> B (local (1, 0, 0)) -> C; B holds a ReferenceHolder pointing
    // at C (inside B's subtree) and at A (outside it).
    void SetUp() override
    {
        WorldFixture::SetUp();
        a = &Make("A");
        b = &Make("B", a);
        c = &Make("C", b);
        a->QueryTransform()->SetPosition(Vector3f(1, 2, 3));
        a->QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.7f, 0.1f), kOrderZXY));
        a->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
        b->QueryTransform()->SetLocalPosition(Vector3f(1, 0, 0));
        holder = &AddComponent<ReferenceHolder>(*b);
        holder->first = PPtr<Object>(c);
        holder->second = PPtr<Object>(a);
        holder->value = 42;
    }

    // Every transform of the tree agrees with its father, children and node block.
    void ExpectSound(Transform& root)
    {
        m_Log.Take();
        std::function<void(Transform&)> check = [&](Transform& t)
        {
            t.CheckConsistency();
            t.GetGameObject().CheckConsistency();
            for (size_t i = 0; i < t.GetChildrenCount(); ++i)
            {
                EXPECT_EQ(t.GetChild(i).GetParent(), &t);
                EXPECT_EQ(t.GetChild(i).GetHierarchyInternal(), t.GetHierarchyInternal());
                check(t.GetChild(i));
            }
        };
        check(root);
        EXPECT_EQ(m_Log.Take(), "");
        TransformHierarchy& h = *root.GetHierarchyInternal();
        EXPECT_EQ(int(h.deepChildCount[root.GetNodeIndexInternal()]), root.CountNodes());
        EXPECT_EQ(h.transforms[root.GetNodeIndexInternal()], &root);
    }

    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* c = nullptr;
    ReferenceHolder* holder = nullptr;
};

TEST_F(Cloning, AComponentGivesItsCloneInsideACloneOfItsGameObjectsSubtree)
{
    Object* result = CloneObject(*holder);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->IsDerivedFrom(ReferenceHolder::GetTypeStatic()));
    auto& clone = static_cast<ReferenceHolder&>(*result);
    Track(clone.GetGameObject());
    EXPECT_NE(&clone, holder);
    EXPECT_STREQ(clone.GetGameObject().GetName(), "B(Clone)");
    EXPECT_STREQ(b->GetName(), "B");
    EXPECT_EQ(clone.value, 42);

    Transform& cloneRoot = *clone.GetGameObject().QueryTransform();
    EXPECT_EQ(cloneRoot.GetParent(), nullptr);
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 1u);
    GameObject& cloneC = cloneRoot.GetChild(0).GetGameObject();
    EXPECT_NE(&cloneC, c);
    EXPECT_STREQ(cloneC.GetName(), "C");
    // Inside references follow the clones; the outside one stays.
    EXPECT_EQ(clone.first.GetInstanceID(), cloneC.GetInstanceID());
    EXPECT_EQ(clone.second.GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(holder->first.GetInstanceID(), c->GetInstanceID());
    // Awakened as created objects, with the clone's local pose.
    EXPECT_THAT(clone.afterLoadModes, testing::ElementsAre(4));
    ExpectNear(cloneRoot.GetLocalPosition(), Vector3f(1, 0, 0));
    ExpectSound(cloneRoot);
}

TEST_F(Cloning, CloningATransformAnswersTheCloneGameObjectsTransformAndClonesOfClonesStackTheSuffix)
{
    Object* result = CloneObject(*c->QueryTransform());
    ASSERT_NE(result, nullptr);
    auto& transform = static_cast<Transform&>(*result);
    Track(transform.GetGameObject());
    EXPECT_EQ(transform.GetGameObject().QueryTransform(), &transform);
    EXPECT_STREQ(transform.GetGameObject().GetName(), "C(Clone)");
    Object* again = CloneObject(transform.GetGameObject());
    ASSERT_NE(again, nullptr);
    Track(*again);
    EXPECT_STREQ(again->GetName(), "C(Clone)(Clone)");
}

TEST_F(Cloning, AnObjectWithoutAGameObjectIsCopiedAloneAndNotPlaced)
{
    auto& loose = *static_cast<ReferenceHolder*>(
        Object::Produce(ReferenceHolder::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    Track(loose);
    loose.value = 7;
    loose.first = PPtr<Object>(&loose);
    Object* result = InstantiateObject(loose, Vector3f(5, 5, 5), Quaternionf::identity());
    ASSERT_NE(result, nullptr);
    Track(*result);
    auto& clone = static_cast<ReferenceHolder&>(*result);
    EXPECT_EQ(clone.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(clone.value, 7);
    // A reference to itself becomes a reference to the copy.
    EXPECT_EQ(clone.first.GetInstanceID(), clone.GetInstanceID());
}

TEST_F(Cloning, UnderAParentTheCloneKeepsItsLocalPoseOrItsWorldPose)
{
    GameObject& parent = Make("P");
    parent.QueryTransform()->SetPosition(Vector3f(-4, 0, 9));
    parent.QueryTransform()->SetLocalScale(Vector3f(0.5f, 1, 3));
    const Vector3f worldB = b->QueryTransform()->GetPosition();

    auto* local = static_cast<GameObject*>(CloneObject(*b, parent.QueryTransform(), false));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->QueryTransform()->GetParent(), parent.QueryTransform());
    ExpectNear(local->QueryTransform()->GetLocalPosition(), Vector3f(1, 0, 0));

    auto* world = static_cast<GameObject*>(CloneObject(*b, parent.QueryTransform(), true));
    ASSERT_NE(world, nullptr);
    ExpectNear(world->QueryTransform()->GetPosition(), worldB);
    EXPECT_EQ(parent.QueryTransform()->GetChildrenCount(), 2u);
    ExpectSound(*parent.QueryTransform());
}

TEST_F(Cloning, ACloneUnderAParentOfTheSourcesOwnHierarchyLeavesItSound)
{
    const int before = a->QueryTransform()->CountNodes();
    // Under a node beside the source, then under one of the source's own descendants.
    ASSERT_NE(CloneObject(*b, a->QueryTransform(), false), nullptr);
    EXPECT_EQ(a->QueryTransform()->CountNodes(), before + 2);
    ASSERT_NE(CloneObject(*a, c->QueryTransform(), true), nullptr);
    EXPECT_EQ(a->QueryTransform()->CountNodes(), 2 * (before + 2));
    ExpectSound(*a->QueryTransform());
}

TEST_F(Cloning, BehavioursOfTheCloneRegisterWhenItIsAwakened)
{
    RecordingBehaviour& behaviour = AddBehaviour(*c, "source");
    auto* clone = static_cast<GameObject*>(CloneObject(*c));
    ASSERT_NE(clone, nullptr);
    Track(*clone);
    auto* cloned = clone->QueryComponent<RecordingBehaviour>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, &behaviour);
    EXPECT_TRUE(cloned->IsAddedToManager());
    EXPECT_TRUE(behaviour.IsAddedToManager());
}

TEST_F(Cloning, LargeHierarchiesCloneWhole)
{
    for (int count : {200, 300})
    {
        SCOPED_TRACE(count);
        GameObject& root = Make("root");
        GameObject* last = &root;
        for (int i = 1; i < count; ++i)
            last = &Make(i % 2 ? "odd" : "even", i % 3 ? last : &root);
        auto* clone = static_cast<GameObject*>(CloneObject(root));
        ASSERT_NE(clone, nullptr);
        Track(*clone);
        EXPECT_EQ(clone->QueryTransform()->CountNodes(), count);
        ExpectSound(*clone->QueryTransform());
    }
}
TEST_F(Cloning, InstantiatingPlacesTheCloneInWorldSpace)
{
    const Quaternionf turn = EulerToQuaternion(Vector3f(0, 1.2f, 0), kOrderZXY);
    auto* placed =
        static_cast<GameObject*>(InstantiateObject(*b, a->QueryTransform(), Vector3f(7, 8, 9), turn));
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->GetName(), "B(Clone)");
    EXPECT_EQ(placed->QueryTransform()->GetParent(), a->QueryTransform());
    ExpectNear(placed->QueryTransform()->GetPosition(), Vector3f(7, 8, 9));
    const Quaternionf rotation = placed->QueryTransform()->GetRotation();
    EXPECT_NEAR(
        std::fabs(rotation.x * turn.x + rotation.y * turn.y + rotation.z * turn.z + rotation.w * turn.w),
        1.0f, 1e-4f);
}

TEST_F(Cloning, ARectTransformKeepsItsWorldPositionAndSizeUnderANewParent)
{
    auto makeRect = [this](const char* name, Transform* parent) -> UI::RectTransform&
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        Track(gameObject);
        auto& rect = *static_cast<UI::RectTransform*>(
            AddComponentByType(gameObject, UI::RectTransform::GetTypeStatic()));
        if (parent != nullptr)
            rect.SetParent(parent, kLocalPositionStays);
        gameObject.Activate();
        return rect;
    };
    UI::RectTransform& canvas = makeRect("canvas", nullptr);
    canvas.SetSizeDelta(Vector2f(400, 300));
    UI::RectTransform& panel = makeRect("panel", &canvas);
    panel.SetAnchorMin(Vector2f(0, 0));
    panel.SetAnchorMax(Vector2f(1, 1));
    panel.SetSizeDelta(Vector2f(-20, -20));
    panel.SetAnchoredPosition(Vector2f(15, 5));
    UI::RectTransform& other = makeRect("other", nullptr);
    other.SetSizeDelta(Vector2f(80, 60));
    other.SetPosition(Vector3f(100, 0, 0));

    auto* clone = static_cast<GameObject*>(CloneObject(panel.GetGameObject(), &other, true));
    ASSERT_NE(clone, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(clone->QueryTransform());
    ASSERT_TRUE(rect->IsDerivedFrom(UI::RectTransform::GetTypeStatic()));
    ExpectNear(rect->GetPosition(), panel.GetPosition());
    EXPECT_NEAR(rect->GetRect().width, panel.GetRect().width, 1e-3f);
    EXPECT_NEAR(rect->GetRect().height, panel.GetRect().height, 1e-3f);
}
// The copy's two index arrays live on the stack up to 1999 bytes each: 200 transforms need 1600
// bytes of pointers, 300 need 2400 and take them from "TempAlloc" (the index map of 300 still fits).
// A component made while the arrays are held shows how many blocks of the temporary allocator are
// live; everything else made up to then is the same in both rounds.
TEST_F(Cloning, ThreeHundredTransformsTakeTheirArraysFromTempAllocAndTwoHundredTheStack)
{
    BaseAllocator* temp = GetMemoryManager().GetAllocatorForLabel(kMemTempAlloc);
    int extraBlocks[2] = {};
    const int counts[2] = {200, 300};
    for (int round = 0; round < 2; ++round)
    {
        GameObject& root = Make("root");
        AddComponent<ReferenceHolder>(root);
        for (int i = 1; i < counts[round]; ++i)
            Make("node", &root);
        const int before = temp->GetNumberOfAllocations();
        int during = -1;
        ReferenceHolder::OnProduce() = [&] { during = temp->GetNumberOfAllocations(); };
        Object* clone = CloneObject(root);
        ReferenceHolder::OnProduce() = nullptr;
        ASSERT_NE(clone, nullptr);
        Track(*clone);
        extraBlocks[round] = during - before;
    }
    EXPECT_EQ(extraBlocks[1], extraBlocks[0] + 1);
}
} // namespace
