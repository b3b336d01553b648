#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/objects/tests/transform/TransformTestSupport.h"

namespace
{
class TransformMath : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartTransformModelForTests(); }
    void TearDown() override
    {
        for (Transform* root : m_Roots)
            DestroyTree(root);
        ChangeRecorder::Received().clear();
    }
    Transform* Root(const char* name, bool recorder = false)
    {
        Transform* t = MakeTransform(name, nullptr, recorder);
        m_Roots.push_back(t);
        return t;
    }

    std::vector<Transform*> m_Roots;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                       std::cos(half));
}

struct ScaleTypeCase
{
    Vector3f scale;
    uint32_t localType;
};

TEST_F(TransformMath, TransformTypeFollowsUniformNonUniformAndNegativeScale)
{
    const ScaleTypeCase cases[] = {
        {{2, 2, 2}, 1},        {{1, 2, 1}, 2},
        {{-1, 1, 1}, 6},       {{-1, -1, -1}, 6},
        {{1.00005f, 1, 1}, 0}, {{1, 1, 1}, 0},
        {{-2, -2, 2}, 2},      {{0.5f, 0.5f, 0.50005f}, 1},
        {{-0.0f, 1, 1}, 6},    {{1, 1.00005f, 1.0002f}, 2},
    };
    Transform* t = Root("T");
    for (const ScaleTypeCase& c : cases)
    {
        t->SetLocalScale(c.scale);
        EXPECT_EQ(t->GetTransformType(), c.localType) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

struct WorldTypeCase
{
    Vector3f parentScale;
    Vector3f childScale;
    uint32_t worldType;
};

TEST_F(TransformMath, WorldTransformTypeOrsScaleBitsAndXorsReflections)
{
    const WorldTypeCase cases[] = {
        {{2, 2, 2}, {1, 1, 1}, 1},   // uniform inherited
        {{2, 2, 2}, {1, 3, 1}, 2},   // non-uniform clears the uniform bit
        {{-1, 1, 1}, {1, 1, -1}, 2}, // two reflections cancel
        {{-1, 1, 1}, {1, 1, 1}, 6},  // one reflection
        {{1, 1, 1}, {3, 3, 3}, 1},
    };
    Transform* parent = Root("P");
    Transform* child = MakeTransform("C", parent);
    for (const WorldTypeCase& c : cases)
    {
        parent->SetLocalScale(c.parentScale);
        child->SetLocalScale(c.childScale);
        EXPECT_EQ(child->GetTransformType(), c.worldType);
    }
}

struct ReflectedRotationCase
{
    Vector3f parentScale;
    Quaternionf expectedWorld;
};

TEST_F(TransformMath, ChildRotationUnderReflectingParentFlipsAxes)
{
    const ReflectedRotationCase cases[] = {
        {{-1, 1, 1}, {0, -0.6f, 0, 0.8f}},
        {{1, 1, 1}, {0, 0.6f, 0, 0.8f}},
        {{1, -1, 1}, {0, 0.6f, 0, 0.8f}}, // a mirror across the rotation axis keeps the rotation
        {{-0.0f, 1, 1}, {0, -0.6f, 0, 0.8f}},
    };
    Transform* parent = Root("P");
    Transform* child = MakeTransform("C", parent);
    child->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    for (const ReflectedRotationCase& c : cases)
    {
        parent->SetLocalScale(c.parentScale);
        ExpectNear(child->GetRotation(), c.expectedWorld);
        // Setting the world rotation back must reproduce the local one.
        child->SetRotation(child->GetRotation());
        ExpectNear(child->GetLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f));
    }
}

TEST_F(TransformMath, InverseTransformThroughZeroScaleLeavesThatAxisUnscaled)
{
    Transform* parent = Root("P");
    Transform* child = MakeTransform("C", parent);
    parent->SetLocalScale(Vector3f(0, 2, 1));
    child->SetLocalPosition(Vector3f(1, 1, 1));

    const Vector3f local = parent->InverseTransformPoint(Vector3f(3, 4, 5));
    ExpectNear(local, Vector3f(3, 2, 5));
    const Matrix4x4f worldToLocal = parent->GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(worldToLocal[i]));
    ExpectNear(worldToLocal.MultiplyPoint3(Vector3f(3, 4, 5)), local);

    child->SetPosition(Vector3f(7, 8, 9));
    ExpectNear(child->GetLocalPosition(), Vector3f(7, 4, 9));
    EXPECT_TRUE(std::isfinite(child->InverseTransformPoint(Vector3f(1, 2, 3)).x));
}

TEST_F(TransformMath, ZeroQuaternionIsStoredAsIdentity)
{
    Transform* t = Root("T");
    t->SetLocalRotation(Quaternionf(0.3f, 0, 0, 0.2f));
    t->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity());
    t->SetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity());
}

TEST_F(TransformMath, WorldQueriesAgreeWithTheMatricesThroughAScaledRotatedChain)
{
    Transform* a = Root("A");
    Transform* b = MakeTransform("B", a);
    Transform* c = MakeTransform("C", b);
    a->SetLocalPositionRotationScale(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 90), Vector3f(2, 2, 2));
    b->SetLocalPositionRotationScale(Vector3f(0, 1, 0), AxisAngle(Vector3f(1, 0, 0), 30),
                                     Vector3f(1, 3, 0.5f));
    c->SetLocalPositionRotationScale(Vector3f(2, 0, -1), AxisAngle(Vector3f(0, 0, 1), -45),
                                     Vector3f(1, 1, 1));

    const Matrix4x4f localToWorld = c->GetLocalToWorldMatrix();
    const Matrix4x4f worldToLocal = c->GetWorldToLocalMatrix();
    ExpectNear(localToWorld.GetPosition(), c->GetPosition(), 1e-4f);
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {-2, 5, 0.5f}};
    for (const Vector3f& p : points)
    {
        ExpectNear(c->TransformPoint(p), localToWorld.MultiplyPoint3(p), 1e-4f);
        ExpectNear(c->InverseTransformPoint(c->TransformPoint(p)), p, 1e-4f);
        ExpectNear(worldToLocal.MultiplyPoint3(localToWorld.MultiplyPoint3(p)), p, 1e-4f);
        ExpectNear(c->TransformVector(p), localToWorld.MultiplyVector3(p), 1e-4f);
    }
    const Vector3f direction(0.6f, 0, 0.8f);
    ExpectNear(c->InverseTransformDirection(c->TransformDirection(direction)), direction, 1e-5f);

    Vector3f position;
    Quaternionf rotation;
    c->GetPositionAndRotation(position, rotation);
    ExpectNear(position, c->GetPosition());
    ExpectNear(rotation, c->GetRotation());
    const Matrix4x4f rigid = c->GetLocalToWorldMatrixNoScale();
    ExpectNear(c->GetWorldToLocalMatrixNoScale().MultiplyPoint3(rigid.MultiplyPoint3(Vector3f(1, 2, 3))),
               Vector3f(1, 2, 3), 1e-4f);

    const Vector3f target(5, -1, 2);
    c->SetPosition(target);
    ExpectNear(c->GetPosition(), target, 1e-4f);
    const Quaternionf wanted = AxisAngle(Vector3f(0, 1, 0), 10);
    c->SetRotation(wanted);
    ExpectNear(c->GetRotation(), wanted, 1e-5f);
}

TEST_F(TransformMath, LossyScaleIsTheWorldScaleOfAnUnskewedChain)
{
    Transform* a = Root("A");
    Transform* b = MakeTransform("B", a);
    a->SetLocalPositionRotationScale(Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), 90), Vector3f(2, 3, 4));
    b->SetLocalPositionRotationScale(Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), -90), Vector3f(1, 1, 1));
    // b is turned back to world axes, so its x axis runs along a's y axis.
    ExpectNear(b->GetWorldScaleLossy(), Vector3f(3, 2, 4), 1e-4f);
}

TEST_F(TransformMath, EulerAnglesMatchTheRotationOrderTable)
{
    struct EulerCase
    {
        Vector3f degrees;
        int order;
    };
    const EulerCase cases[] = {{{30, 0, 0}, 0},   {{0, 45, 0}, 3},      {{10, 20, 30}, 0},
                               {{10, 20, 30}, 4}, {{-170, 95, 400}, 2}, {{90, 90, 90}, 5}};
    Transform* t = Root("T");
    for (const EulerCase& c : cases)
    {
        t->SetLocalEulerAngles(c.degrees, c.order);
        // Reference: the same table evaluated with the library sine and cosine.
        const double k = 3.14159265358979 / 360.0;
        const double cx = std::cos(c.degrees.x * k), cy = std::cos(c.degrees.y * k),
                     cz = std::cos(c.degrees.z * k);
        const double sx = std::sin(c.degrees.x * k), sy = std::sin(c.degrees.y * k),
                     sz = std::sin(c.degrees.z * k);
        const float signs[6][8] = {{1, 1, 1, 1, -1, 1, -1, 1}, {1, 1, 1, 1, 1, 1, -1, -1},
                                   {1, -1, 1, 1, -1, 1, 1, 1}, {1, 1, 1, 1, -1, 1, 1, -1},
                                   {1, -1, 1, 1, 1, 1, -1, 1}, {1, -1, 1, 1, 1, 1, 1, -1}};
        const float* s = signs[c.order];
        Quaternionf expected(float(s[0] * sx * cy * cz + s[4] * cx * sy * sz),
                             float(s[1] * sx * cy * sz + s[5] * cx * sy * cz),
                             float(s[2] * cx * cy * sz + s[6] * sx * sy * cz),
                             float(s[3] * cx * cy * cz + s[7] * sx * sy * sz));
        ExpectNear(t->GetLocalRotation(), NormalizeRotationSafe(expected), 2e-6f);
    }
}

TEST_F(TransformMath, RotatingAParentReportsAncestorChangeToDescendants)
{
    Transform* parent = Root("P", true);
    Transform* child = MakeTransform("C", parent, true);
    Transform* pending = MakeTransform("D", parent, true);
    MakeTransform("E", child, true);
    pending->SetLocalScaleWithoutNotification(Vector3f(2, 2, 2));
    ChangeRecorder::Received().clear();

    parent->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 20));
    const std::vector<ReceivedChange> expected = {{"P", 0x02}, {"C", 0x13}, {"E", 0x13}, {"D", 0x0B}};
    EXPECT_EQ(ChangeRecorder::Received(), expected);
    const TransformHierarchy* h = parent->GetHierarchyInternal();
    for (int32_t n = 0; n >= 0; n = h->nextIndices[n])
        EXPECT_EQ(h->changeFlags[n], 0) << "flags are cleared before the receivers run";
}

TEST_F(TransformMath, PendingFlagsAreSentByTheFlushWithTheExtraBits)
{
    Transform* parent = Root("P", true);
    Transform* child = MakeTransform("C", parent, true);
    Transform* grandChild = MakeTransform("G", child, true);
    child->SetLocalPositionWithoutNotification(Vector3f(1, 0, 0));
    grandChild->SetLocalRotationWithoutNotification(AxisAngle(Vector3f(1, 0, 0), 10));
    ChangeRecorder::Received().clear();

    parent->FlushPendingChangeFlags(kChangedByAnimation | kPositionChanged);
    // The extra bits outside 0x3C0 are dropped; the grandchild has its own rotation flag.
    const std::vector<ReceivedChange> expected = {{"C", 0x41}, {"G", 0x43}};
    EXPECT_EQ(ChangeRecorder::Received(), expected);
}

TEST_F(TransformMath, SettingAnEqualValueMarksSendsAndQueuesNothing)
{
    Transform* t = Root("T", true);
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const int32_t system = dispatch.RegisterSystem(kInterestPosition);
    ASSERT_GE(system, 0);
    TransformHierarchy& h = *t->GetHierarchyInternal();
    dispatch.SetSystemInterested(h, 0, system, true);
    t->SetLocalPosition(Vector3f(1, 2, 3));
    dispatch.GetChangedTransformsAsBatchedJobs(
        system, [](void*, unsigned, const TransformChangeRecord*, unsigned) {}, nullptr, nullptr);
    ChangeRecorder::Received().clear();
    ASSERT_EQ(h.changeDispatchIndex, -1);

    t->SetLocalPosition(Vector3f(1, 2, 3));
    t->SetLocalRotation(t->GetLocalRotation());
    t->SetLocalScale(t->GetLocalScale());
    t->SetPosition(t->GetPosition());
    EXPECT_TRUE(ChangeRecorder::Received().empty());
    EXPECT_EQ(h.changeDispatchIndex, -1);
    EXPECT_EQ(h.systemChanged[0] & (1u << system), 0u);

    t->SetLocalPosition(Vector3f(1, 2, 4));
    EXPECT_EQ(ChangeRecorder::Received(), (std::vector<ReceivedChange>{{"T", 0x01}}));
    EXPECT_GE(h.changeDispatchIndex, 0);
    EXPECT_NE(h.systemChanged[0] & (1u << system), 0u);
    dispatch.SetSystemInterested(h, 0, system, false);
    dispatch.GetChangedTransformsAsBatchedJobs(
        system, [](void*, unsigned, const TransformChangeRecord*, unsigned) {}, nullptr, nullptr);
}

TEST_F(TransformMath, NewTransformReportsHasChangedUntilCleared)
{
    Transform* t = Root("T");
    EXPECT_TRUE(t->GetHasChanged());
    t->SetHasChanged(false);
    EXPECT_FALSE(t->GetHasChanged());
    t->SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_TRUE(t->GetHasChanged());
    // The has-changed system alone never queues the block.
    EXPECT_EQ(t->GetHierarchyInternal()->changeDispatchIndex, -1);
}
} // namespace
