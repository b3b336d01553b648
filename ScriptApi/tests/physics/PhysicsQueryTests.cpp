// What the physics queries' short forms pass to native code, the 2D filter's ranges, and what the
// records native physics fills give back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ScriptApi/Collider.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/tests/physics/PhysicsStandIns.h"

namespace
{
using namespace VemroEngine;
using Calls = std::vector<std::string>;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsQueries : public testing::Test
{
protected:
    void SetUp() override { PhysicsStandIn::Reset(); }
    Calls Taken()
    {
        Calls taken = PhysicsStandIn::Recorded().calls;
        PhysicsStandIn::Recorded().calls.clear();
        return taken;
    }
};

TEST_F(PhysicsQueries, EveryShortFormOfA3DQueryPassesTheDefaults)
{
    const Vector3 o(1, 2, 3);
    const Vector3 d(0, 0, 2);
    const std::string test = "RaycastTest(1,2,3)(0,0,2) inf -5 0";
    const std::string hit = "Raycast(1,2,3)(0,0,2) inf -5 0";
    RaycastHit info{};
    Physics::Raycast(o, d);
    Physics::Raycast(o, d, kInf, -5, QueryTriggerInteraction::UseGlobal);
    EXPECT_EQ(Taken(), (Calls{test, test})) << "the shortest and the full form ask the same";
    Physics::Raycast(o, d, info);
    EXPECT_EQ(Taken(), Calls{hit});
    EXPECT_EQ(info.m_Distance, 7.0f) << "the record native code wrote";
    Physics::Raycast(o, d, 10.0f, 1 << 8, QueryTriggerInteraction::Collide);
    EXPECT_EQ(Taken(), Calls{"RaycastTest(1,2,3)(0,0,2) 10 256 2"});

    // A ray passes its normalised direction.
    const Ray ray(o, d);
    Physics::Raycast(ray);
    Physics::Raycast(ray, info, 4.0f);
    Physics::RaycastAll(ray);
    EXPECT_EQ(Taken(), (Calls{"RaycastTest(1,2,3)(0,0,1) inf -5 0", "Raycast(1,2,3)(0,0,1) 4 -5 0",
                              "RaycastAll(1,2,3)(0,0,1) inf -5 0"}));

    Physics::SphereCast(o, 0.5f, d, info, 3.0f, 1);
    EXPECT_EQ(Taken(), Calls{"CapsuleCast(1,2,3)(1,2,3) r0.5(0,0,2) 3 1 0"})
        << "both capsule ends at the origin";
}

TEST_F(PhysicsQueries, TheDepthAndAngleRangesOfA2DFilterStayFiniteAndOrdered)
{
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    constexpr float kHighest = std::numeric_limits<float>::max();
    struct Case
    {
        const char* rule;
        float minDepth, maxDepth, minAngle, maxAngle;
        float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
    };
    const Case cases[] = {
        {"a reversed depth range is swapped", 5, 1, 0, 10, 1, 5, 0, 10},
        {"NaN and infinity become the float extremes", kNaN, kInf, 0, 10, kLowest, kHighest, 0, 10},
        {"negative infinity as the maximum", -kInf, -kInf, 0, 10, kLowest, kHighest, 0, 10},
        {"angles are clamped, then swapped", 0, 1, 400, -10, 0, 1, 0, 359.9999f},
        {"NaN angles take the range's ends", 0, 1, kNaN, kNaN, 0, 1, 0, 359.9999f},
    };
    for (const Case& c : cases)
    {
        ContactFilter2D filter{};
        filter.minNormalAngle = c.minAngle;
        filter.maxNormalAngle = c.maxAngle;
        filter.SetDepth(c.minDepth, c.maxDepth);
        EXPECT_TRUE(filter.useDepth);
        EXPECT_EQ(filter.minDepth, c.wantMinDepth) << c.rule;
        EXPECT_EQ(filter.maxDepth, c.wantMaxDepth) << c.rule;
        EXPECT_EQ(filter.minNormalAngle, c.wantMinAngle) << c.rule;
        EXPECT_EQ(filter.maxNormalAngle, c.wantMaxAngle) << c.rule;
    }
}

TEST_F(PhysicsQueries, The2DShortFormsBuildTheLegacyFilter)
{
    PhysicsStandIn::Recorded().queriesHitTriggers = true;
    const Vector2 o(1, 2);
    const Vector2 d(1, 0);
    RaycastHit2D hit = Physics2D::Raycast(o, d);
    EXPECT_EQ(hit.get_fraction(), 0.25f);
    Physics2D::Raycast(o, d, 3.0f, 1, 2.0f);
    Physics2D::OverlapPoint(o, 4);
    EXPECT_EQ(
        Taken(),
        (Calls{"Raycast2D(1,2)(1,0) inf [111000 mask -5 depth -3.40282347e+38..3.40282347e+38 angle 0..0]",
               "Raycast2D(1,2)(1,0) 3 [111000 mask 1 depth 2..3.40282347e+38 angle 0..0]",
               "OverlapPoint(1,2) [111000 mask 4 depth -3.40282347e+38..3.40282347e+38 angle 0..0]"}));

    ContactFilter2D own{};
    own.useNormalAngle = true;
    own.maxNormalAngle = 90.0f;
    auto results = Physics2D::Hits::New(4);
    EXPECT_EQ(Physics2D::Raycast(o, d, own, results), 2);
    EXPECT_EQ(Taken(), Calls{"RaycastNonAlloc2D(1,2)(1,0) inf [000010 mask 0 depth 0..0 angle 0..90]"})
        << "a caller's filter goes as it is";
    const ContactFilter2D back = ContactFilter2DNative::From(own).ToManaged();
    EXPECT_TRUE(back.useNormalAngle);
    EXPECT_FALSE(back.useTriggers);
}

TEST_F(PhysicsQueries, AHitsTransformIsTheBodysTheLiveCollidersOrNone)
{
    auto collider = morlat::New<BoxCollider>();
    auto body = morlat::New<Rigidbody>();
    auto transform = morlat::New<Transform>();
    int nativeCollider = 0;
    int nativeBody = 0;
    PhysicsStandIn::Recorded().transform = transform.Get();
    struct Case
    {
        const char* rule;
        bool colliderAlive;
        bool bodyAttached;
        bool found;
        Calls calls;
    };
    const Case cases[] = {
        {"a live collider with a body: the body's",
         true,
         true,
         true,
         {"attachedRigidbody", "transform of Rigidbody"}},
        {"a live collider alone: the collider's",
         true,
         false,
         true,
         {"attachedRigidbody", "transform of BoxCollider"}},
        {"a destroyed collider: none, without asking", false, true, false, {}},
    };
    for (const Case& c : cases)
    {
        collider->m_CachedPtr = c.colliderAlive ? &nativeCollider : nullptr;
        body->m_CachedPtr = &nativeBody;
        PhysicsStandIn::Recorded().attachedRigidbody = c.bodyAttached ? body.Get() : nullptr;
        RaycastHit hit{};
        hit.m_Collider = collider;
        Taken();
        EXPECT_EQ(hit.get_transform().Get() != nullptr, c.found) << c.rule;
        EXPECT_EQ(Taken(), c.calls) << c.rule;
    }
}

TEST_F(PhysicsQueries, ARayWithoutDirectionStaysAtItsOrigin)
{
    const Ray still(Vector3(1, 2, 3), Vector3(0, 0, 0.000001f));
    for (float distance : {0.0f, 5.0f, -3.0f})
    {
        const Vector3 point = still.GetPoint(distance);
        EXPECT_EQ(point.x, 1.0f);
        EXPECT_EQ(point.y, 2.0f);
        EXPECT_EQ(point.z, 3.0f);
    }
    const Ray ray(Vector3(0, 0, 0), Vector3(0, 3, 4));
    EXPECT_FLOAT_EQ(ray.GetPoint(10.0f).y, 6.0f);
    EXPECT_FLOAT_EQ(ray.GetPoint(10.0f).z, 8.0f);
}

TEST_F(PhysicsQueries, ACollisionPrefersItsLiveBodyAndA2DCollisionIsEnabledOnlyByOne)
{
    auto collision = morlat::New<Collision>();
    auto collider = morlat::New<BoxCollider>();
    auto body = morlat::New<Rigidbody>();
    int native = 0;
    collider->m_CachedPtr = &native;
    collision->m_Collider = collider;
    EXPECT_EQ(collision->get_other().Get(), collider.Get()) << "no body";
    collision->m_Rigidbody = body;
    EXPECT_EQ(collision->get_other().Get(), collider.Get()) << "a destroyed body counts as none";
    body->m_CachedPtr = &native;
    EXPECT_EQ(collision->get_other().Get(), body.Get());
    const Vector3 friction = collision->get_frictionForceSum();
    EXPECT_EQ(friction.x + friction.y + friction.z, 0.0f);

    auto collision2D = morlat::New<Collision2D>();
    for (int32_t stored : {0, 1, 2, -1})
    {
        collision2D->m_Enabled = stored;
        EXPECT_EQ(collision2D->get_enabled(), stored == 1) << stored;
    }

    auto hit = morlat::New<ControllerColliderHit>();
    hit->set_push(true);
    EXPECT_EQ(hit->m_Push, 1);
    hit->m_Push = 5;
    EXPECT_TRUE(hit->get_push());
}

} // namespace
