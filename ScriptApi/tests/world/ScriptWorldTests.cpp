#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "TestSupport/ScriptedWorld.h"

namespace WorldScripts
{
// Notes every message it gets and whether a value came with it.
class Glove : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Glove, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "World", "Glove")
    MORLAT_MEMBERS(Glove);
    Glove() = default;
    void Catch(morlat::Ref<System::Object> value)
    {
        ScriptedWorld::ScriptCalls().push_back(value.IsNull() ? "Catch(null)" : "Catch(value)");
    }
};
class Bat final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Bat, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "World", "Bat")
    Bat() = default;
};
} // namespace WorldScripts

MORLAT_DESCRIBE(WorldScripts::Glove, r)
{
    r.method("Catch", &Glove::Catch);
}

void ScriptedWorld::TouchScriptClasses()
{
    WorldScripts::Glove::StaticClass();
    WorldScripts::Bat::StaticClass();
}

namespace
{
using morlat::Ref;
using ScriptedWorld::RaisedBy;
using VemroEngine::Space;
using VemroEngine::Vector3;

Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

Ref<System::Type> ManagedType(MorlatClass* klass)
{
    return Ref<System::Type>(reinterpret_cast<System::Type*>(morlat_class_get_type_object(klass)));
}

class ScriptWorld : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
    }

    // A root game object made by script; the fixture destroys it at the end.
    Ref<VemroEngine::GameObject> Root(const char* name)
    {
        auto gameObject = morlat::New<VemroEngine::GameObject>(Text(name));
        m_Roots.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    Ref<VemroEngine::Transform> Child(const char* name, Ref<VemroEngine::Transform> parent)
    {
        Ref<VemroEngine::Transform> child = morlat::New<VemroEngine::GameObject>(Text(name))->get_transform();
        child->SetParent(parent, false);
        return child;
    }
};

TEST_F(ScriptWorld, AGameObjectGetsItsComponentTypesInOrderAndANullListRaisesAfterCreation)
{
    auto types = morlat::Array<Ref<System::Type>>::New(2);
    types[0] = ManagedType(WorldScripts::Glove::StaticClass());
    types[1] = ManagedType(WorldScripts::Bat::StaticClass());
    auto player = morlat::New<VemroEngine::GameObject>(Text("A"), types);
    m_Roots.push_back(player->GetInstanceID());
    Ref<System::Array> behaviours =
        player->GetComponents(ManagedType(VemroEngine::MonoBehaviour::StaticClass()));
    ASSERT_EQ(behaviours->get_Length(), 2);
    auto* const* found = static_cast<System::Object* const*>(behaviours->Data());
    EXPECT_EQ(morlat_object_get_class(found[0]), WorldScripts::Glove::StaticClass());
    EXPECT_EQ(morlat_object_get_class(found[1]), WorldScripts::Bat::StaticClass());

    // The object exists before the missing list is noticed.
    EXPECT_EQ(RaisedBy([&] { morlat::New<VemroEngine::GameObject>(Text("Orphan"), nullptr); }),
              "NullReferenceException: Object reference not set to an instance of an object");
    auto orphan = VemroEngine::GameObject::Find(Text("Orphan"));
    ASSERT_FALSE(orphan == nullptr);
    VemroEngine::Object::DestroyImmediate(orphan);
}

TEST_F(ScriptWorld, TheChildWalkCountsAfreshAtEveryStep)
{
    auto root = Root("Root")->get_transform();
    Ref<VemroEngine::Transform> children[] = {Child("First", root), Child("Second", root),
                                              Child("Third", root)};
    auto other = Root("Other")->get_transform();

    Ref<System::Collections::IEnumerator> walk = root->GetEnumerator();
    for (const auto& child : children)
    {
        ASSERT_TRUE(walk->MoveNext());
        EXPECT_EQ(walk->get_Current().Get(), static_cast<System::Object*>(child.Get()));
    }
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(RaisedBy([&] { walk->get_Current(); }), "VemroException: Transform child out of bounds");
    walk->Reset();
    EXPECT_EQ(RaisedBy([&] { walk->get_Current(); }), "VemroException: Transform child out of bounds");

    // The last child leaves mid-way: the walk ends one step early, without failing.
    walk = root->GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    ASSERT_TRUE(walk->MoveNext());
    children[2]->set_parent(other);
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(RaisedBy([&] { root->GetChild(root->get_childCount()); }),
              "VemroException: Transform child out of bounds");

    // A childless transform yields nothing.
    EXPECT_FALSE(children[0]->GetEnumerator()->MoveNext());
}

TEST_F(ScriptWorld, TranslateMovesAlongItsOwnAxesOrTheWorldsAndLookAtIgnoresADestroyedTarget)
{
    auto mover = Root("Mover")->get_transform();
    // A quarter turn about y: its own x axis points along world -z.
    const float half = std::sqrt(0.5f);
    mover->set_rotation(VemroEngine::Quaternion{0.0f, half, 0.0f, half});
    const Vector3 step{1.0f, 0.0f, 0.0f};
    const Vector3 turned = mover->TransformDirection(step);

    mover->Translate(step);
    Vector3 at = mover->get_position();
    EXPECT_EQ(at.x, turned.x);
    EXPECT_EQ(at.y, turned.y);
    EXPECT_EQ(at.z, turned.z);
    EXPECT_NEAR(at.z, -1.0f, 1e-6f);

    mover->set_position(Vector3{0.0f, 0.0f, 0.0f});
    mover->Translate(1.0f, 0.0f, 0.0f, Space::World);
    at = mover->get_position();
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 0.0f);

    auto target = Root("Target");
    target->get_transform()->set_position(Vector3{0.0f, 5.0f, 9.0f});
    const VemroEngine::Quaternion before = mover->get_rotation();
    auto targetTransform = target->get_transform();
    VemroEngine::Object::DestroyImmediate(target);
    ASSERT_TRUE(targetTransform == nullptr);
    mover->LookAt(targetTransform);
    const VemroEngine::Quaternion after = mover->get_rotation();
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
}

// The transform joins the active game object's hierarchy before it is reset; the reset values must
// reach it there.
TEST_F(ScriptWorld, AGameObjectMadeByAScriptStartsUnrotatedAtUnitScale)
{
    auto root = Root("Fresh")->get_transform();
    auto child = Child("Child", root);
    for (const Ref<VemroEngine::Transform>& made : {root, child})
    {
        const VemroEngine::Quaternion rotation = made->get_localRotation();
        EXPECT_EQ(rotation.x, 0.0f);
        EXPECT_EQ(rotation.y, 0.0f);
        EXPECT_EQ(rotation.z, 0.0f);
        EXPECT_EQ(rotation.w, 1.0f);
        const Vector3 scale = made->get_lossyScale();
        EXPECT_EQ(scale.x, 1.0f);
        EXPECT_EQ(scale.y, 1.0f);
        EXPECT_EQ(scale.z, 1.0f);
        EXPECT_EQ(made->get_position().x, 0.0f);
    }
}

// The axes turn with the world rotation (the parent's included); Euler angles belong to the local one.
TEST_F(ScriptWorld, AxesFollowTheWorldRotationAndEulerAnglesTheLocalOne)
{
    auto parent = Root("Parent")->get_transform();
    // A quarter turn about y: x goes to -z, z goes to x.
    const float half = std::sqrt(0.5f);
    parent->set_rotation(VemroEngine::Quaternion{0.0f, half, 0.0f, half});
    auto child = Child("Child", parent);

    const struct
    {
        const char* axis;
        Vector3 (VemroEngine::Transform::*get)();
        Vector3 local;
        Vector3 world;
    } axes[] = {
        {"right", &VemroEngine::Transform::get_right, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {"up", &VemroEngine::Transform::get_up, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"forward", &VemroEngine::Transform::get_forward, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : axes)
    {
        SCOPED_TRACE(c.axis);
        const Vector3 got = ((*child).*c.get)();
        EXPECT_NEAR(got.x, c.world.x, 1e-6f);
        EXPECT_NEAR(got.y, c.world.y, 1e-6f);
        EXPECT_NEAR(got.z, c.world.z, 1e-6f);
        const Vector3 native = child->TransformDirection(c.local);
        EXPECT_NEAR(got.x, native.x, 1e-6f);
        EXPECT_NEAR(got.z, native.z, 1e-6f);
    }

    // Set and read back through the child's own rotation; a negative angle reads within 0 to 360.
    const struct
    {
        Vector3 set;
        Vector3 read;
    } angles[] = {
        {{0.0f, 90.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
        {{-10.0f, 0.0f, 0.0f}, {350.0f, 0.0f, 0.0f}},
        {{30.0f, 45.0f, 60.0f}, {30.0f, 45.0f, 60.0f}},
    };
    for (const auto& c : angles)
    {
        child->set_localEulerAngles(c.set);
        const VemroEngine::Quaternion local = child->get_localRotation();
        const VemroEngine::Quaternion expected = VemroEngine::Quaternion::Euler(c.set);
        EXPECT_NEAR(local.x, expected.x, 1e-6f);
        EXPECT_NEAR(local.y, expected.y, 1e-6f);
        EXPECT_NEAR(local.z, expected.z, 1e-6f);
        EXPECT_NEAR(local.w, expected.w, 1e-6f);
        const Vector3 read = child->get_localEulerAngles();
        EXPECT_NEAR(read.x, c.read.x, 1e-3f);
        EXPECT_NEAR(read.y, c.read.y, 1e-3f);
        EXPECT_NEAR(read.z, c.read.z, 1e-3f);
    }
    // The world rotation adds the parent's quarter turn; the local angles do not see it.
    child->set_localEulerAngles(Vector3{0.0f, 90.0f, 0.0f});
    EXPECT_NEAR(child->get_localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(child->get_rotation().get_eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(ScriptWorld, ComponentQueriesSkipInactiveChildrenUnlessAskedAndFillTheCallersList)
{
    auto root = Root("Dugout");
    Ref<VemroEngine::Component> glove = root->AddComponent(ManagedType(WorldScripts::Glove::StaticClass()));
    auto bench = morlat::New<VemroEngine::GameObject>(Text("Bench"));
    bench->get_transform()->SetParent(root->get_transform());
    Ref<VemroEngine::Component> bat = bench->AddComponent(ManagedType(WorldScripts::Bat::StaticClass()));
    bench->SetActive(false);

    const Ref<System::Type> batType = ManagedType(WorldScripts::Bat::StaticClass());
    EXPECT_TRUE(glove->GetComponentInChildren(batType).IsNull());
    EXPECT_EQ(glove->GetComponentInChildren(batType, true).Get(), bat.Get());
    EXPECT_EQ(glove->GetComponentsInChildren(batType)->get_Length(), 0);
    EXPECT_EQ(glove->GetComponentsInChildren(batType, true)->get_Length(), 1);
    EXPECT_EQ(bat->GetComponentInParent(ManagedType(WorldScripts::Glove::StaticClass())).Get(), glove.Get());

    // The caller's list is filled in place.
    auto list = morlat::New<System::Collections::Generic::List<Ref<VemroEngine::Component>>>();
    glove->GetComponents(ManagedType(VemroEngine::Component::StaticClass()), list);
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(morlat_object_get_class(list->get_Item(0).Get()), VemroEngine::Transform::StaticClass());
    EXPECT_EQ(list->get_Item(1).Get(), glove.Get());
}

TEST_F(ScriptWorld, MessagesAndNativeChecksOnTheRealBindings)
{
    auto catcher = Root("Catcher");
    Ref<VemroEngine::Component> glove =
        catcher->AddComponent(ManagedType(WorldScripts::Glove::StaticClass()));
    ScriptedWorld::ScriptCalls().clear();
    glove->SendMessage(Text("Catch"));
    glove->SendMessage(Text("Catch"), Text("ball"));
    catcher->BroadcastMessage(Text("Catch"));
    EXPECT_EQ(Calls(), "Catch(null) Catch(value) Catch(null) ");

    // The typed getters take the fast path.
    EXPECT_EQ(static_cast<System::Object*>(catcher->GetComponent<WorldScripts::Glove>().Get()), glove.Get());
    EXPECT_EQ(static_cast<System::Object*>(glove->GetComponent<WorldScripts::Glove>().Get()), glove.Get());
    EXPECT_TRUE(glove->GetComponent<WorldScripts::Bat>().IsNull());
    // Forwarded through the game object.
    EXPECT_EQ(glove->GetComponent(ManagedType(WorldScripts::Glove::StaticClass())).Get(), glove.Get());

    // A destroyed twin reaches the native side, which raises; nothing goes missing on the way.
    auto gone = Root("Gone");
    VemroEngine::Object::DestroyImmediate(gone);
    ASSERT_TRUE(gone == nullptr);
    EXPECT_FALSE(VemroEngine::Object::op_Implicit(gone));
    EXPECT_EQ(gone->GetInstanceID(), 0);
    EXPECT_EQ(RaisedBy([&] { gone->get_name(); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedBy([&] { gone->get_transform(); }).rfind("NullReferenceException", 0), 0u);

    // The identifier read from native memory is the engine's.
    auto* native = static_cast<::Object*>(ScriptingObjectGetCachedPtr(catcher.Get()));
    EXPECT_EQ(catcher->GetInstanceID(), native->GetInstanceID());
    EXPECT_TRUE(
        VemroEngine::Object::FindObjectOfType(ManagedType(WorldScripts::Bat::StaticClass())).IsNull());
}

} // namespace
