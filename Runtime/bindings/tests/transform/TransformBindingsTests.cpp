#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/tests/transform/TransformTestSupport.h"

namespace VemroEngine
{
// The engine's exception as the engine assembly would define it.
class VemroException : public System::Exception
{
    MORLAT_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine", "VemroException")
    VemroException() = default;
};
} // namespace VemroEngine

namespace TransformFixture
{
// Stands for the managed Transform: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "TransformScripts.dll", "Fixture", "Twin")
    Twin() = default;
    void* nativePointer;
};
} // namespace TransformFixture

namespace
{
template <class F>
F TransformCall(const char* name)
{
    const std::string full = std::string("VemroEngine.Transform::") + name;
    const void* function = morlat::ResolveInternalCall(full.c_str());
    EXPECT_NE(function, nullptr) << full;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

template <class F>
F RectCall(const char* name)
{
    const std::string full = std::string("VemroEngine.RectTransform::") + name;
    const void* function = morlat::ResolveInternalCall(full.c_str());
    EXPECT_NE(function, nullptr) << full;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

// "Class: message" of what the action raised, "" when it returned.
std::string Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               ScriptingStringToCoreString(exception->get_Message().Get()).c_str();
    }
    return "";
}

typedef void (*GetVector3)(MorlatObject*, Vector3f*);
typedef void (*SetVector3)(MorlatObject*, const Vector3f*);
typedef void (*GetQuaternion)(MorlatObject*, Quaternionf*);
typedef void (*SetQuaternion)(MorlatObject*, const Quaternionf*);
typedef void (*ConvertVector3)(MorlatObject*, const Vector3f*, Vector3f*);
typedef MorlatObject* (*GetObject)(MorlatObject*);
typedef void (*SetObject)(MorlatObject*, MorlatObject*);
typedef void (*SetParentCall)(MorlatObject*, MorlatObject*, bool);
typedef MorlatObject* (*GetChildCall)(MorlatObject*, int32_t);
typedef int32_t (*GetInt)(MorlatObject*);
typedef void (*Plain)(MorlatObject*);
typedef void (*LookAtCall)(MorlatObject*, const Vector3f*, const Vector3f*);
typedef MorlatObject* (*FindCall)(MorlatObject*, System::String*);
typedef bool (*IsChildOfCall)(MorlatObject*, MorlatObject*);

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Quaternions q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected)
{
    const float dot =
        actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.f, 1e-4f);
}

Vector3f Get(GetVector3 call, MorlatObject* twin)
{
    Vector3f value(0.f, 0.f, 0.f);
    call(twin, &value);
    return value;
}

class TransformBindings : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::vector<Transform*> roots;
        for (Transform* t : m_Made)
            if (std::find(roots.begin(), roots.end(), &t->GetRoot()) == roots.end())
                roots.push_back(&t->GetRoot());
        for (Transform* root : roots)
            DestroyTree(root);
    }
    // A transform with its twin, under parent when given, at a local position.
    MorlatObject* Make(const char* name, MorlatObject* parent = nullptr,
                       const Vector3f& local = Vector3f(0.f, 0.f, 0.f))
    {
        Transform* father = parent != nullptr ? Native(parent) : nullptr;
        Transform* t = MakeTransform(name, father);
        t->SetLocalPosition(local);
        m_Made.push_back(t);
        return CreateManagedWrapperForClass(TransformFixture::Twin::StaticClass(), t);
    }
    static Transform* Native(MorlatObject* twin)
    {
        return static_cast<Transform*>(ScriptingObjectGetCachedPtr(twin));
    }

    std::vector<Transform*> m_Made;
};

TEST_F(TransformBindings, ValuesCrossByReferenceInWorldAndLocalSpace)
{
    MorlatObject* parent = Make("Parent");
    Native(parent)->SetLocalPosition(Vector3f(1.f, 2.f, 3.f));
    Native(parent)->SetLocalScale(Vector3f(2.f, 2.f, 2.f));
    MorlatObject* child = Make("Child", parent);

    const Vector3f world(5.f, 6.f, 7.f);
    TransformCall<SetVector3>("INTERNAL_set_position")(child, &world);
    ExpectNear(Get(TransformCall<GetVector3>("INTERNAL_get_position"), child), world);
    ExpectNear(Get(TransformCall<GetVector3>("INTERNAL_get_localPosition"), child), Vector3f(2.f, 2.f, 2.f));
    ExpectNear(Get(TransformCall<GetVector3>("INTERNAL_get_lossyScale"), child), Vector3f(2.f, 2.f, 2.f));

    const Vector3f local(1.f, 0.f, 0.f);
    TransformCall<SetVector3>("INTERNAL_set_localPosition")(child, &local);
    ExpectNear(Get(TransformCall<GetVector3>("INTERNAL_get_position"), child), Vector3f(3.f, 2.f, 3.f));

    const Quaternionf quarterTurn(0.f, std::sqrt(0.5f), 0.f, std::sqrt(0.5f)); // 90 degrees about y
    TransformCall<SetQuaternion>("INTERNAL_set_rotation")(parent, &quarterTurn);
    Quaternionf rotation(0.f, 0.f, 0.f, 1.f);
    TransformCall<GetQuaternion>("INTERNAL_get_rotation")(child, &rotation);
    ExpectSameRotation(rotation, quarterTurn);
    TransformCall<GetQuaternion>("INTERNAL_get_localRotation")(child, &rotation);
    ExpectSameRotation(rotation, Quaternionf(0.f, 0.f, 0.f, 1.f));

    // Point and direction conversions invert each other; directions ignore position and scale.
    const Vector3f point(0.5f, -1.f, 2.f);
    Vector3f out;
    Vector3f back;
    TransformCall<ConvertVector3>("INTERNAL_CALL_TransformPoint")(child, &point, &out);
    TransformCall<ConvertVector3>("INTERNAL_CALL_InverseTransformPoint")(child, &out, &back);
    ExpectNear(back, point);
    const Vector3f forward(0.f, 0.f, 1.f);
    TransformCall<ConvertVector3>("INTERNAL_CALL_TransformDirection")(child, &forward, &out);
    ExpectNear(out, Vector3f(1.f, 0.f, 0.f));
    TransformCall<ConvertVector3>("INTERNAL_CALL_InverseTransformDirection")(child, &out, &back);
    ExpectNear(back, forward);

    Matrix4x4f toWorld;
    Matrix4x4f toLocal;
    TransformCall<void (*)(MorlatObject*, Matrix4x4f*)>("INTERNAL_get_localToWorldMatrix")(child, &toWorld);
    TransformCall<void (*)(MorlatObject*, Matrix4x4f*)>("INTERNAL_get_worldToLocalMatrix")(child, &toLocal);
    ExpectNear(toLocal.MultiplyPoint3(toWorld.MultiplyPoint3(point)), point);
    ExpectNear(toWorld.MultiplyPoint3(point), Native(child)->TransformPoint(point));
}

TEST_F(TransformBindings, AMissingOrDestroyedTransformRaisesTheEmptyNullReference)
{
    MorlatObject* dead = morlat_object_new(TransformFixture::Twin::StaticClass()); // no native object
    ASSERT_NE(dead, nullptr);
    MorlatObject* live = Make("Live");
    Vector3f value;
    const Vector3f up(0.f, 1.f, 0.f);
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"get_position of null",
         [&] { TransformCall<GetVector3>("INTERNAL_get_position")(nullptr, &value); }},
        {"get_position of a dead twin",
         [&] { TransformCall<GetVector3>("INTERNAL_get_position")(dead, &value); }},
        {"set_localScale", [&] { TransformCall<SetVector3>("INTERNAL_set_localScale")(dead, &value); }},
        {"get_childCount", [&] { TransformCall<GetInt>("get_childCount")(dead); }},
        {"DetachChildren", [&] { TransformCall<Plain>("DetachChildren")(nullptr); }},
        {"LookAt", [&] { TransformCall<LookAtCall>("INTERNAL_CALL_LookAt")(dead, &value, &up); }},
        {"IsChildOf a null other", [&] { TransformCall<IsChildOfCall>("IsChildOf")(live, nullptr); }},
        {"IsChildOf a dead other", [&] { TransformCall<IsChildOfCall>("IsChildOf")(live, dead); }},
        {"RectTransform get_pivot",
         [&] { RectCall<void (*)(MorlatObject*, Vector2f*)>("INTERNAL_get_pivot")(nullptr, nullptr); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.call), "NullReferenceException: ") << c.what;
}

TEST_F(TransformBindings, GetChildAnswersIndicesBelowTheCountAndRaisesOutside)
{
    MorlatObject* root = Make("Root");
    Make("First", root);
    MorlatObject* last = Make("Last", root);
    VemroEngine::VemroException::StaticClass(); // the engine assembly is open in the player
    const GetChildCall getChild = TransformCall<GetChildCall>("GetChild");
    const int32_t count = TransformCall<GetInt>("get_childCount")(root);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(getChild(root, count - 1), last);

    struct Case
    {
        int32_t index;
        const char* raised;
    };
    const Case cases[] = {
        {0, ""},
        {count - 1, ""},
        {count, "VemroException: Transform child out of bounds"},
        {-1, "VemroException: Transform child out of bounds"},
        {INT32_MAX, "VemroException: Transform child out of bounds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised([&] { getChild(root, c.index); }), c.raised) << c.index;
}

TEST_F(TransformBindings, DetachChildrenMovesEveryChildToTheRootKeepingItsWorldPlacement)
{
    MorlatObject* root = Make("Root", nullptr, Vector3f(10.f, 0.f, 0.f));
    Native(root)->SetLocalScale(Vector3f(3.f, 3.f, 3.f));
    std::vector<MorlatObject*> children;
    std::vector<Vector3f> worlds;
    for (const char* name : {"A", "B", "C"})
    {
        children.push_back(Make(name, root, Vector3f(1.f, float(children.size()), 0.f)));
        worlds.push_back(Native(children.back())->GetPosition());
    }
    TransformCall<Plain>("DetachChildren")(root);
    EXPECT_EQ(TransformCall<GetInt>("get_childCount")(root), 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(Native(children[i])->GetParent(), nullptr);
        ExpectNear(Native(children[i])->GetPosition(), worlds[i]);
        ExpectNear(Native(children[i])->GetLocalScale(), Vector3f(3.f, 3.f, 3.f));
    }
}

TEST_F(TransformBindings, DetachChildrenStopsAtAChildTheHierarchyRefuses)
{
    MorlatObject* root = Make("Root");
    MorlatObject* refusing = Make("BeingDestroyed", root);
    MorlatObject* after = Make("After", root);
    GameObject& dying = *Native(refusing)->GetGameObjectPtr();
    dying.WillDestroyGameObject();                // a child being destroyed cannot change its parent
    TransformCall<Plain>("DetachChildren")(root); // returns rather than asking again for ever
    EXPECT_EQ(Native(refusing)->GetParent(), Native(root));
    EXPECT_EQ(Native(after)->GetParent(), Native(root));
}

TEST_F(TransformBindings, ReparentingKeepsWorldOrLocalValuesAsAsked)
{
    MorlatObject* parent = Make("Parent", nullptr, Vector3f(4.f, 0.f, 0.f));
    struct Case
    {
        const char* how;
        std::function<void(MorlatObject*)> reparent;
        Vector3f expectedLocal;
    };
    const Case cases[] = {
        {"SetParent, local values stay",
         [&](MorlatObject* t) { TransformCall<SetParentCall>("SetParent")(t, parent, false); },
         Vector3f(1.f, 2.f, 3.f)},
        {"SetParent, world position stays",
         [&](MorlatObject* t) { TransformCall<SetParentCall>("SetParent")(t, parent, true); },
         Vector3f(-3.f, 2.f, 3.f)},
        {"set_parentInternal",
         [&](MorlatObject* t) { TransformCall<SetObject>("set_parentInternal")(t, parent); },
         Vector3f(-3.f, 2.f, 3.f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        MorlatObject* t = Make("Moved", nullptr, Vector3f(1.f, 2.f, 3.f));
        c.reparent(t);
        EXPECT_EQ(TransformCall<GetObject>("get_parentInternal")(t), parent);
        ExpectNear(Native(t)->GetLocalPosition(), c.expectedLocal);
    }

    // Back to the root with a null parent; a root answers a null parent.
    MorlatObject* t = Make("Returned", parent, Vector3f(1.f, 0.f, 0.f));
    TransformCall<SetObject>("set_parentInternal")(t, nullptr);
    EXPECT_EQ(TransformCall<GetObject>("get_parentInternal")(t), nullptr);
    ExpectNear(Native(t)->GetPosition(), Vector3f(5.f, 0.f, 0.f));
}

TEST_F(TransformBindings, LookAtTurnsTowardsTheTargetAndFallsBackWhenUpIsParallel)
{
    const Vector3f up(0.f, 1.f, 0.f);
    const LookAtCall lookAt = TransformCall<LookAtCall>("INTERNAL_CALL_LookAt");
    struct Case
    {
        const char* what;
        Vector3f target;
        Vector3f expectedForward; // where +Z points afterwards
    };
    const Case cases[] = {
        {"ahead on x", Vector3f(11.f, 0.f, 0.f), Vector3f(1.f, 0.f, 0.f)},
        {"straight up (parallel to up)", Vector3f(1.f, 5.f, 0.f), Vector3f(0.f, 1.f, 0.f)},
        {"straight down (parallel to up)", Vector3f(1.f, -5.f, 0.f), Vector3f(0.f, -1.f, 0.f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MorlatObject* t = Make("Looker", nullptr, Vector3f(1.f, 0.f, 0.f));
        lookAt(t, &c.target, &up);
        ExpectNear(Native(t)->TransformDirection(Vector3f(0.f, 0.f, 1.f)), c.expectedForward);
    }

    // A target at the transform's own position (or closer than 1e-5) changes nothing.
    MorlatObject* t = Make("Still", nullptr, Vector3f(1.f, 2.f, 3.f));
    const Quaternionf turned(0.f, std::sqrt(0.5f), 0.f, std::sqrt(0.5f));
    Native(t)->SetRotation(turned);
    for (const Vector3f& target : {Vector3f(1.f, 2.f, 3.f), Vector3f(1.f, 2.f, 3.000001f)})
    {
        lookAt(t, &target, &up);
        ExpectSameRotation(Native(t)->GetRotation(), turned);
    }
}

TEST_F(TransformBindings, FindSiblingsAncestryAndTheChangedFlag)
{
    MorlatObject* root = Make("Root");
    MorlatObject* arm = Make("Arm", root);
    MorlatObject* hand = Make("Hand", arm);
    MorlatObject* leg = Make("Leg", root);
    const FindCall find = TransformCall<FindCall>("Find");
    EXPECT_EQ(find(root, System::String::FromUtf8("Arm/Hand").Get()), hand);
    EXPECT_EQ(find(root, System::String::FromUtf8("Hand").Get()), nullptr);
    EXPECT_EQ(find(hand, System::String::FromUtf8("../../Leg").Get()), leg);
    EXPECT_EQ(find(arm, nullptr), arm) << "a null name is the empty path: the transform itself";

    const IsChildOfCall isChildOf = TransformCall<IsChildOfCall>("IsChildOf");
    EXPECT_TRUE(isChildOf(hand, root));
    EXPECT_TRUE(isChildOf(hand, hand));
    EXPECT_FALSE(isChildOf(root, hand));
    EXPECT_FALSE(isChildOf(leg, arm));

    TransformCall<Plain>("SetAsFirstSibling")(leg);
    EXPECT_EQ(&Native(root)->GetChild(0), Native(leg));
    TransformCall<Plain>("SetAsFirstSibling")(root); // a root has no siblings: nothing happens
    EXPECT_EQ(Native(root)->GetParent(), nullptr);

    TransformCall<void (*)(MorlatObject*, bool)>("set_hasChanged")(arm, false);
    EXPECT_FALSE(TransformCall<bool (*)(MorlatObject*)>("get_hasChanged")(arm));
    const Vector3f moved(0.f, 9.f, 0.f);
    TransformCall<SetVector3>("INTERNAL_set_localPosition")(arm, &moved);
    EXPECT_TRUE(TransformCall<bool (*)(MorlatObject*)>("get_hasChanged")(arm));
}

TEST_F(TransformBindings, RectTransformPairsAreStoredAndTheRectFollowsThem)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject->Reset();
    gameObject->SetName("Panel");
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(
        Object::Produce(UI::RectTransform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    rect->Reset();
    gameObject->AddComponentInternal(rect);
    m_Made.push_back(rect);
    MorlatObject* twin = CreateManagedWrapperForClass(TransformFixture::Twin::StaticClass(), rect);

    typedef void (*GetPair)(MorlatObject*, Vector2f*);
    typedef void (*SetPair)(MorlatObject*, const Vector2f*);
    const char* const pairs[] = {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"};
    const Vector2f values[] = {Vector2f(0.f, 0.f), Vector2f(0.f, 0.f), Vector2f(7.f, -3.f),
                               Vector2f(100.f, 40.f), Vector2f(0.25f, 0.5f)};
    for (size_t i = 0; i < std::size(pairs); ++i)
    {
        SCOPED_TRACE(pairs[i]);
        RectCall<SetPair>((std::string("INTERNAL_set_") + pairs[i]).c_str())(twin, &values[i]);
        Vector2f read(-1.f, -1.f);
        RectCall<GetPair>((std::string("INTERNAL_get_") + pairs[i]).c_str())(twin, &read);
        EXPECT_EQ(read.x, values[i].x);
        EXPECT_EQ(read.y, values[i].y);
    }
    Rectf area(0.f, 0.f, 0.f, 0.f);
    RectCall<void (*)(MorlatObject*, Rectf*)>("INTERNAL_get_rect")(twin, &area);
    // Anchors together: the size is the size delta, the pivot at the origin.
    EXPECT_FLOAT_EQ(area.width, 100.f);
    EXPECT_FLOAT_EQ(area.height, 40.f);
    EXPECT_FLOAT_EQ(area.x, -25.f);
    EXPECT_FLOAT_EQ(area.y, -20.f);
}

} // namespace
