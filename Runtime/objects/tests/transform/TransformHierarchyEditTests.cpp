#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/objects/tests/transform/TransformTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
class TransformHierarchyEdits : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartTransformModelForTests(); }
    void TearDown() override
    {
        // Tests reparent the roots they made; destroy each remaining tree once.
        std::vector<Transform*> roots;
        for (Transform* t : m_Roots)
            if (std::find(roots.begin(), roots.end(), &t->GetRoot()) == roots.end())
                roots.push_back(&t->GetRoot());
        for (Transform* root : roots)
            DestroyTree(root);
        ChangeRecorder::Received().clear();
    }
    Transform* Root(const char* name, bool recorder = false)
    {
        Transform* t = MakeTransform(name, nullptr, recorder);
        m_Roots.push_back(t);
        return t;
    }
    // Names of the free slots of a block, from the head of its free list.
    static std::vector<int32_t> FreeList(const TransformHierarchy& h)
    {
        std::vector<int32_t> slots;
        for (int32_t n = h.firstFreeIndex; n >= 0 && slots.size() <= h.capacity; n = h.nextIndices[n])
            slots.push_back(n);
        return slots;
    }

    std::vector<Transform*> m_Roots;
};

typedef std::vector<std::string> Names;

TEST_F(TransformHierarchyEdits, MovingARootUnderAFullBlockGrowsItAndPlacesTheSubtreeAfterTheLastDescendant)
{
    Transform* a = Root("A");
    Transform* a1 = MakeTransform("A1", a);
    MakeTransform("A11", a1);
    MakeTransform("A2", a);
    TransformHierarchy* blockA = a->GetHierarchyInternal();
    ASSERT_EQ(GetUsedNodeCount(*blockA), blockA->capacity) << "the tree fills its block";

    Transform* b = MakeTransform("B");
    Transform* b1 = MakeTransform("B1", b);
    MakeTransform("B11", b1);
    MakeTransform("B2", b);

    ASSERT_TRUE(b->SetParent(a1, kLocalPositionStays));
    const TransformHierarchy* grown = a->GetHierarchyInternal();
    EXPECT_EQ(grown->capacity, 2u * (4u + 4u));
    EXPECT_EQ(b->GetHierarchyInternal(), grown);
    EXPECT_EQ(NodeOrder(*a), (Names{"A", "A1", "A11", "B", "B1", "B11", "B2", "A2"}));
    ExpectSoundHierarchy(*a);
    EXPECT_EQ(b->GetScene(), a->GetScene());
}

TEST_F(TransformHierarchyEdits, DetachingASubtreeGivesItABlockOfExactlyItsSize)
{
    Transform* a = Root("A");
    Transform* a1 = MakeTransform("A1", a);
    Transform* a11 = MakeTransform("A11", a1);
    MakeTransform("A12", a1);
    MakeTransform("A2", a);
    TransformHierarchy* blockA = a->GetHierarchyInternal();
    const int32_t oldA1 = a1->GetNodeIndexInternal();
    const int32_t oldA11 = a11->GetNodeIndexInternal();
    const std::vector<int32_t> freeBefore = FreeList(*blockA);

    ASSERT_TRUE(a1->SetParent(nullptr, kLocalPositionStays));
    m_Roots.push_back(a1);
    const TransformHierarchy* own = a1->GetHierarchyInternal();
    EXPECT_NE(own, blockA);
    EXPECT_EQ(own->capacity, 3u);
    EXPECT_EQ(a1->GetNodeIndexInternal(), 0);
    EXPECT_EQ(own->firstFreeIndex, -1);
    EXPECT_EQ(NodeOrder(*a1), (Names{"A1", "A11", "A12"}));
    ExpectSoundHierarchy(*a1);
    ExpectSoundHierarchy(*a);

    // The old nodes head the old block's free list, in their former order.
    const std::vector<int32_t> freeAfter = FreeList(*blockA);
    ASSERT_EQ(freeAfter.size(), freeBefore.size() + 3);
    EXPECT_EQ(freeAfter[0], oldA1);
    EXPECT_EQ(freeAfter[1], oldA11);
}

TEST_F(TransformHierarchyEdits, NodesMoveBetweenTreesAndWithinABlock)
{
    Transform* a = Root("A");
    Transform* a1 = MakeTransform("A1", a);
    Transform* a2 = MakeTransform("A2", a);
    Transform* a21 = MakeTransform("A21", a2);
    Transform* b = Root("B");
    Transform* b1 = MakeTransform("B1", b);

    // Within one block.
    ASSERT_TRUE(a2->SetParent(a1, kLocalPositionStays));
    EXPECT_EQ(NodeOrder(*a), (Names{"A", "A1", "A2", "A21"}));
    ExpectSoundHierarchy(*a);
    // From one tree into another.
    ASSERT_TRUE(a2->SetParent(b1, kLocalPositionStays));
    EXPECT_EQ(NodeOrder(*b), (Names{"B", "B1", "A2", "A21"}));
    ExpectSoundHierarchy(*a);
    ExpectSoundHierarchy(*b);
    // Freed slots are reused by later insertions.
    ASSERT_TRUE(a21->SetParent(a, kLocalPositionStays));
    EXPECT_EQ(NodeOrder(*a), (Names{"A", "A1", "A21"}));
    ExpectSoundHierarchy(*a);
    ExpectSoundHierarchy(*b);
}

struct KeepWorldCase
{
    int options;
    Vector3f expectedLocalPosition;
    Vector3f expectedLocalScale;
    Vector3f expectedWorldPosition;
};

TEST_F(TransformHierarchyEdits, KeepingWorldPositionUnderAScaledParentHalvesTheLocalScale)
{
    const KeepWorldCase cases[] = {
        {kWorldPositionStays, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {3, 0, 0}},
        {kLocalPositionStays, {3, 0, 0}, {1, 1, 1}, {7, 0, 0}},
    };
    for (const KeepWorldCase& c : cases)
    {
        Transform* parent = Root("P");
        parent->SetLocalPosition(Vector3f(1, 0, 0));
        parent->SetLocalScale(Vector3f(2, 2, 2));
        Transform* child = Root("C");
        child->SetLocalPosition(Vector3f(3, 0, 0));

        ASSERT_TRUE(child->SetParent(parent, c.options));
        const Vector3f p = child->GetLocalPosition();
        const Vector3f s = child->GetLocalScale();
        const Vector3f w = child->GetPosition();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(p[i], c.expectedLocalPosition[i], 1e-5f) << c.options;
            EXPECT_NEAR(s[i], c.expectedLocalScale[i], 1e-5f) << c.options;
            EXPECT_NEAR(w[i], c.expectedWorldPosition[i], 1e-5f) << c.options;
        }
        EXPECT_NEAR(child->GetWorldScaleLossy().x, c.options == kWorldPositionStays ? 1.0f : 2.0f, 1e-5f);
    }
}

TEST_F(TransformHierarchyEdits, KeepingWorldValuesUnderARotatedNonUniformParent)
{
    Transform* parent = Root("P");
    parent->SetLocalPositionRotationScale(Vector3f(0, 1, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f),
                                          Vector3f(1, 2, 4));
    Transform* child = Root("C");
    child->SetLocalPositionRotationScale(Vector3f(2, 3, 4), Quaternionf(0, 0.7071068f, 0, 0.7071068f),
                                         Vector3f(4, 2, 1));
    Vector3f position;
    Quaternionf rotation;
    child->GetPositionAndRotation(position, rotation);
    ASSERT_TRUE(child->SetParent(parent, kWorldPositionStays));
    Vector3f after;
    Quaternionf rotationAfter;
    child->GetPositionAndRotation(after, rotationAfter);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(after[i], position[i], 1e-4f);
    EXPECT_NEAR(std::fabs(Dot(rotationAfter, rotation)), 1.0f, 1e-5f);
    const Vector3f lossy = child->GetWorldScaleLossy();
    EXPECT_NEAR(lossy.x, 4, 1e-4f);
    EXPECT_NEAR(lossy.y, 2, 1e-4f);
    EXPECT_NEAR(lossy.z, 1, 1e-4f);
}

TEST_F(TransformHierarchyEdits, RefusedAndTrivialParentChangesLeaveEverythingAsItWas)
{
    Transform* a = Root("A", true);
    Transform* a1 = MakeTransform("A1", a, true);
    Transform* a11 = MakeTransform("A11", a1, true);
    ChangeRecorder::Received().clear();

    EXPECT_TRUE(a1->SetParent(a, kWorldPositionStays)) << "the current parent is nothing to do";
    EXPECT_FALSE(a->SetParent(a11, kWorldPositionStays)) << "under its own descendant";
    EXPECT_FALSE(a1->SetParent(a1, kWorldPositionStays)) << "under itself";
    EXPECT_TRUE(ChangeRecorder::Received().empty());
    EXPECT_EQ(NodeOrder(*a), (Names{"A", "A1", "A11"}));
    ExpectSoundHierarchy(*a);
}

TEST_F(TransformHierarchyEdits, ParentChangeSendsParentFlagsThroughTheSubtree)
{
    Transform* a = Root("A", true);
    Transform* b = Root("B", true);
    MakeTransform("B1", b, true);
    ChangeRecorder::Received().clear();

    ASSERT_TRUE(b->SetParent(a, kLocalPositionStays));
    EXPECT_EQ(ChangeRecorder::Received(), (std::vector<ReceivedChange>{{"B", 0x8B}, {"B1", 0x9B}}));
}

struct SiblingCase
{
    int index;
    Names childOrder;
    Names nodeOrder;
};

TEST_F(TransformHierarchyEdits, SiblingIndexReordersChildrenAndTheirSubtrees)
{
    const SiblingCase cases[] = {
        {100, {"C2", "C3", "C1"}, {"P", "C2", "C3", "C1", "C11"}},
        {0, {"C1", "C2", "C3"}, {"P", "C1", "C11", "C2", "C3"}},
        {1, {"C2", "C1", "C3"}, {"P", "C2", "C1", "C11", "C3"}},
        {-1, {"C2", "C3", "C1"}, {"P", "C2", "C3", "C1", "C11"}},
    };
    for (const SiblingCase& c : cases)
    {
        Transform* p = Root("P");
        Transform* c1 = MakeTransform("C1", p);
        MakeTransform("C11", c1);
        MakeTransform("C2", p);
        MakeTransform("C3", p);
        c1->SetSiblingIndex(c.index, true);
        Names children;
        for (const Transform* child : p->GetChildrenInternal())
            children.push_back(child->GetName());
        EXPECT_EQ(children, c.childOrder) << c.index;
        EXPECT_EQ(NodeOrder(*p), c.nodeOrder) << c.index;
        ExpectSoundHierarchy(*p);
    }
}

struct ConsistencyCase
{
    const char* rule;
    int duplicates;      // extra entries of the child
    bool insertNull;     // a null entry before the child
    bool insertStranger; // a Transform whose father is another one
    const char* expectedLog;
};

TEST_F(TransformHierarchyEdits, ConsistencyCheckRepairsChildListsAndLogsOncePerRepair)
{
    const ConsistencyCase cases[] = {
        {"child listed three times", 2, false, false,
         "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links "
         "from parent"},
        {"null child", 0, true, false, "CheckConsistency: Transform child can't be loaded"},
        {"child of another parent", 0, false, true, "CheckConsistency: Transform child has another parent"},
    };
    for (const ConsistencyCase& c : cases)
    {
        Transform* p = Root("P");
        Transform* child = MakeTransform("C", p);
        Transform* other = Root("O");
        Transform* stranger = MakeTransform("S", other);
        Transform::TransformComList& children = p->GetChildrenInternal();
        if (c.insertNull)
            children.insert(children.begin(), nullptr);
        if (c.insertStranger)
            children.insert(children.begin(), stranger);
        for (int i = 0; i < c.duplicates; ++i)
            children.push_back(child);

        LogCapture log;
        p->CheckConsistency();
        const std::string text = log.Take();
        ASSERT_EQ(children.size(), 1u) << c.rule;
        EXPECT_EQ(children[0], child) << c.rule;
        const size_t first = text.find(c.expectedLog);
        EXPECT_NE(first, std::string::npos) << c.rule << ": " << text;
        EXPECT_EQ(text.find(c.expectedLog, first + 1), std::string::npos) << c.rule << " logs once";
    }
}

TEST_F(TransformHierarchyEdits, ConsistencyCheckCleansLoadedValuesAndRelinksTheFather)
{
    Transform* p = Root("P");
    Transform* loose = static_cast<Transform*>(
        Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    loose->SetSerializedLocalValues(Vector3f(NAN, 1, INFINITY), Quaternionf(0, 0, 0, 0),
                                    Vector3f(1, -INFINITY, 2));
    loose->SetParentInternal(p);
    loose->CheckConsistency();
    EXPECT_EQ(loose->GetSerializedLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(loose->GetSerializedLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(loose->GetSerializedLocalScale(), Vector3f(1, 0, 2));
    ASSERT_EQ(p->GetChildrenCount(), 1u);
    EXPECT_EQ(&p->GetChild(0), loose);
    p->GetChildrenInternal().clear();
    DeleteObjectInternal(loose);
}

TEST_F(TransformHierarchyEdits, RelativePathsFollowNamesAndTheFather)
{
    Transform* root = Root("R");
    Transform* a = MakeTransform("A", root);
    Transform* ab = MakeTransform("AB", a);
    Transform* b = MakeTransform("B", root);
    Transform* c = MakeTransform("C", b);
    Transform* b2 = MakeTransform("B", root);
    Transform* d = MakeTransform("D", b2);

    struct PathCase
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    const PathCase cases[] = {
        {a, "../B/C", c}, {root, "A/B", nullptr}, {root, "A/AB", ab},    {root, "B/D", d}, // second B tried
        {c, "..", b},     {root, "", root},       {root, "..", nullptr}, {root, "B", b},
    };
    for (const PathCase& pc : cases)
        EXPECT_EQ(FindRelativeTransformWithPath(*pc.from, pc.path, false), pc.expected) << pc.path;
    EXPECT_EQ(CalculateTransformPath(*c, nullptr), core::string("R/B/C"));
    EXPECT_EQ(CalculateTransformPath(*c, root), core::string("B/C"));
}

TEST_F(TransformHierarchyEdits, PathsFromTheActiveObjectsMatchWholeNames)
{
    Transform* a = Root("A");
    Transform* ab = MakeTransform("B", a);
    Transform* a2 = Root("A2");
    Transform* a2b = MakeTransform("B", a2);
    Transform* inactive = Root("Off");
    MakeTransform("B", inactive);
    for (Transform* root : {a, a2})
    {
        for (Transform* child : root->GetChildrenInternal())
            child->GetGameObject().SetIsActiveInternal(true);
        root->GetGameObject().SetActive(true);
    }
    ASSERT_TRUE(ab->GetGameObject().IsActive());

    struct PathCase
    {
        const char* path;
        Transform* expected;
    };
    const PathCase cases[] = {
        {"A/B", ab},        {"/A/B", ab},  {"A2/B", a2b},  {"A", a},           {"/B", nullptr},
        {"Off/B", nullptr}, {"", nullptr}, {"/", nullptr}, {"A/B/C", nullptr},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(FindGameObjectWithPath(c.path), c.expected) << c.path;
    // Without the leading slash any active object may start the path, not only roots.
    EXPECT_NE(FindGameObjectWithPath("B"), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*ab, "/A2/B", false), a2b);
}

TEST_F(TransformHierarchyEdits, ResizingAndDissolvingKeepTheNodeValues)
{
    Transform* a = Root("A");
    Transform* a1 = MakeTransform("A1", a);
    a1->SetLocalPosition(Vector3f(1, 2, 3));
    a->EnsureHierarchyCapacity(10);
    EXPECT_GE(a->GetHierarchyInternal()->capacity, 12u);
    ExpectSoundHierarchy(*a);
    EXPECT_EQ(a1->GetLocalPosition(), Vector3f(1, 2, 3));

    a->DissolveTransformHierarchy();
    EXPECT_EQ(a->GetHierarchyInternal(), nullptr);
    EXPECT_EQ(a1->GetHierarchyInternal(), nullptr);
    EXPECT_EQ(a1->GetSerializedLocalPosition(), Vector3f(1, 2, 3));
    a1->EnsureTransformHierarchy();
    ExpectSoundHierarchy(*a);
    EXPECT_EQ(a1->GetLocalPosition(), Vector3f(1, 2, 3));
}
} // namespace
