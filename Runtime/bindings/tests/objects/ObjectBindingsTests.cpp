#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ObjectBindings.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/player/ComponentRules.h"
#include "ScriptApi/Object.h"
#include "TestSupport/ScriptedWorld.h"

namespace BindingScripts
{
class Batter : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Batter, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Lineup", "Batter")
    Batter() = default;
};
} // namespace BindingScripts

void ScriptedWorld::TouchScriptClasses()
{
    BindingScripts::Batter::StaticClass();
}

namespace
{
using ScriptedWorld::RaisedBy;

template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

MorlatString* Text(const char* utf8)
{
    return morlat_string_new_wrapper(utf8);
}

class ObjectBindings : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
        m_Tags = static_cast<TagManager*>(
            Object::Produce(TagManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Tags->Reset();
        SetManagerInTable(ManagerContext::kTagManager, m_Tags);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kTagManager, nullptr);
        DeleteObjectInternal(m_Tags);
        ScriptedWorldTest::TearDown();
    }

    MorlatObject* TwinOf(Object& object) { return ScriptingWrapperFor(&object); }

    TagManager* m_Tags = nullptr;
};

TEST_F(ObjectBindings, TagNamesAreCheckedBeforeTheObjectAndNullLogsWhereComparingRaises)
{
    typedef void (*SetTag)(MorlatObject*, MorlatString*);
    typedef bool (*CompareTag)(MorlatObject*, MorlatString*);
    typedef MorlatString* (*GetTag)(MorlatObject*);
    GameObject& player = Make("player");
    MorlatObject* twin = TwinOf(player);
    MorlatObject* transform = TwinOf(*player.QueryTransform());
    SetTag setTag = Call<SetTag>("VemroEngine.GameObject::set_tag");
    CompareTag compareTag = Call<CompareTag>("VemroEngine.Component::CompareTag");

    struct Case
    {
        MorlatString* name;
        const char* logged;
    };
    const Case refused[] = {{nullptr, "Tag: tag name is null."},
                            {Text("Catcher"), "Tag: Catcher is not defined."}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.logged);
        // Logged, not raised, even for a missing object.
        EXPECT_EQ(RaisedBy([&] { setTag(twin, c.name); }), "");
        EXPECT_NE(m_Log.Take().find(c.logged), std::string::npos);
        EXPECT_EQ(RaisedBy([&] { setTag(nullptr, c.name); }), "");
        EXPECT_NE(m_Log.Take().find(c.logged), std::string::npos);
        EXPECT_EQ(player.GetTag(), 0);
    }
    EXPECT_EQ(RaisedBy([&] { compareTag(transform, nullptr); }),
              "NullReferenceException: Tag: tag name is null.");
    EXPECT_EQ(RaisedBy([&] { compareTag(transform, Text("Catcher")); }),
              "VemroException: Tag: Catcher is not defined.");
    // A known name on a missing object only then finds the object gone.
    EXPECT_EQ(RaisedBy([&] { compareTag(nullptr, Text("Player")); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { setTag(nullptr, Text("Player")); }), "NullReferenceException: ");

    setTag(twin, Text("Player"));
    EXPECT_EQ(player.GetTag(), 6);
    EXPECT_TRUE(compareTag(transform, Text("Player")));
    EXPECT_FALSE(compareTag(transform, Text("Untagged")));
    EXPECT_EQ(Call<GetTag>("VemroEngine.GameObject::get_tag")(twin)->ToUtf8(), "Player");
    player.SetTag(4); // a number no tag name has
    EXPECT_EQ(RaisedBy([&] { Call<GetTag>("VemroEngine.GameObject::get_tag")(twin); }),
              "VemroException: GameObject has undefined tag!");
}

TEST_F(ObjectBindings, AComponentWithoutGameObjectRaisesWhereItsGameObjectIsNeeded)
{
    GameObject& holder = Make("holder");
    MonoBehaviour& behaviour = Attach(holder, BindingScripts::Batter::StaticClass());
    MorlatObject* twin = behaviour.GetInstance();
    // Detached as a script object is: the component belongs to no game object.
    holder.RemoveComponentAtIndex(holder.GetComponentIndex(&behaviour));
    ASSERT_EQ(behaviour.GetGameObjectPtr(), nullptr);

    typedef MorlatObject* (*Getter)(MorlatObject*);
    typedef MorlatObject* (*ByName)(MorlatObject*, MorlatString*);
    typedef void (*Message)(MorlatObject*, MorlatString*, MorlatObject*, int32_t);
    const std::string notAttached = "VemroException: The component is not attached to any game object!";
    EXPECT_EQ(RaisedBy([&] { Call<Getter>("VemroEngine.Component::get_transform")(twin); }), notAttached);
    EXPECT_EQ(RaisedBy([&] { Call<ByName>("VemroEngine.Component::GetComponent")(twin, Text("Transform")); }),
              notAttached);
    EXPECT_EQ(
        RaisedBy([&] { Call<Message>("VemroEngine.Component::SendMessage")(twin, Text("Go"), nullptr, 0); }),
        notAttached);
    EXPECT_EQ(
        RaisedBy([&]
                 { Call<Message>("VemroEngine.Component::BroadcastMessage")(twin, Text("Go"), nullptr, 0); }),
        notAttached);
    EXPECT_EQ(
        RaisedBy(
            [&]
            { Call<Message>("VemroEngine.Component::SendMessageUpwards")(twin, Text("Go"), nullptr, 0); }),
        notAttached);
    EXPECT_EQ(Call<Getter>("VemroEngine.Component::get_gameObject")(twin), nullptr);

    // The fast lookup stores null in its result slot before it raises.
    MorlatObject* slots[2] = {twin, twin};
    typedef void (*FastPath)(MorlatObject*, MorlatObject*, intptr_t);
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Call<FastPath>("VemroEngine.Component::GetComponentFastPath")(
                          twin, morlat_class_get_type_object(VemroEngine::Transform::StaticClass()),
                          reinterpret_cast<intptr_t>(&slots[1]));
                  }),
              "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], twin);
    DestroyObjectHighLevel(&behaviour, true);
}

TEST_F(ObjectBindings, GameObjectsFromScriptGetTheirNameTransformAndTextForm)
{
    typedef void (*Create)(MorlatObject*, MorlatString*);
    typedef MorlatString* (*ToText)(MorlatObject*);
    Create create = Call<Create>("VemroEngine.GameObject::Internal_CreateGameObject");
    ToText toString = Call<ToText>("VemroEngine.Object::ToString");

    MorlatObject* unnamed = morlat_object_new(VemroEngine::GameObject::StaticClass());
    create(unnamed, nullptr);
    auto* native = static_cast<GameObject*>(ScriptingObjectGetCachedPtr(unnamed));
    ASSERT_NE(native, nullptr);
    m_Roots.push_back(native->GetInstanceID());
    EXPECT_STREQ(native->GetName(), "New Game Object");
    EXPECT_EQ(native->GetComponentCount(), 1u);
    EXPECT_EQ(toString(unnamed)->ToUtf8(), "New Game Object (VemroEngine.GameObject)");

    MonoBehaviour& batter = Attach(*native, BindingScripts::Batter::StaticClass());
    EXPECT_EQ(toString(batter.GetInstance())->ToUtf8(), "New Game Object (Batter)");
    EXPECT_EQ(toString(nullptr)->ToUtf8(), "null");

    // Managed code reads the identifier straight from the native object at the given offset.
    const int32_t offset =
        Call<int32_t (*)()>("VemroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject")();
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(native) + offset),
              native->GetInstanceID());
    typedef bool (*Exists)(int32_t);
    Exists exists = Call<Exists>("VemroEngine.Object::DoesObjectWithInstanceIDExist");
    EXPECT_FALSE(exists(0));
    EXPECT_TRUE(exists(native->GetInstanceID()));
}

TEST_F(ObjectBindings, ComponentQueriesOfTheGameObjectHandOnTheirFlags)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root, false);
    MonoBehaviour& onChild = Attach(child, BindingScripts::Batter::StaticClass());
    MorlatObject* batterType = morlat_class_get_type_object(BindingScripts::Batter::StaticClass());
    MorlatObject* rootTwin = TwinOf(root);

    typedef MorlatObject* (*InChildren)(MorlatObject*, MorlatObject*, bool);
    InChildren inChildren = Call<InChildren>("VemroEngine.GameObject::GetComponentInChildren");
    EXPECT_EQ(inChildren(rootTwin, batterType, false), nullptr);
    EXPECT_EQ(inChildren(rootTwin, batterType, true), onChild.GetInstance());
    typedef MorlatObject* (*Single)(MorlatObject*, MorlatObject*);
    EXPECT_EQ(Call<Single>("VemroEngine.GameObject::GetComponent")(TwinOf(child), batterType),
              onChild.GetInstance());
    EXPECT_EQ(RaisedBy([&] { Call<Single>("VemroEngine.GameObject::GetComponent")(rootTwin, nullptr); }),
              "ArgumentException: Type cannot be null.");

    typedef MorlatObject* (*Many)(MorlatObject*, MorlatObject*, bool, bool, bool, bool, MorlatObject*);
    Many many = Call<Many>("VemroEngine.GameObject::GetComponentsInternal");
    for (bool typed : {false, true})
    {
        SCOPED_TRACE(typed);
        auto* array =
            reinterpret_cast<MorlatArray*>(many(rootTwin, batterType, typed, true, true, false, nullptr));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(ScriptingArraySize(array), 1u);
        EXPECT_EQ(
            morlat_class_get_element_class(morlat_object_get_class(reinterpret_cast<MorlatObject*>(array))),
            typed ? BindingScripts::Batter::StaticClass() : VemroEngine::Component::StaticClass());
    }

    // The fast path of a destroyed game object empties its slot before raising.
    MorlatObject* childTwin = TwinOf(child);
    MorlatObject* slots[2] = {childTwin, childTwin};
    DestroyGameObjectHierarchy(child);
    typedef void (*FastPath)(MorlatObject*, MorlatObject*, intptr_t);
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Call<FastPath>("VemroEngine.GameObject::GetComponentFastPath")(
                          childTwin, batterType, reinterpret_cast<intptr_t>(&slots[1]));
                  }),
              "NullReferenceException: ");
    EXPECT_EQ(slots[0], nullptr);
}

TEST_F(ObjectBindings, LayersOutsideTheRangeAreRefusedAndActivityIsReported)
{
    GameObject& gameObject = Make("layered");
    MorlatObject* twin = TwinOf(gameObject);
    typedef void (*SetInt)(MorlatObject*, int32_t);
    typedef int32_t (*GetInt)(MorlatObject*);
    Call<SetInt>("VemroEngine.GameObject::set_layer")(twin, 5);
    Call<SetInt>("VemroEngine.GameObject::set_layer")(twin, 32);
    EXPECT_NE(m_Log.Take().find(
                  "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              std::string::npos);
    EXPECT_EQ(Call<GetInt>("VemroEngine.GameObject::get_layer")(twin), 5);

    typedef void (*SetBool)(MorlatObject*, bool);
    typedef bool (*GetBool)(MorlatObject*);
    GameObject& child = Make("child", &gameObject);
    MorlatObject* childTwin = TwinOf(child);
    Call<SetBool>("VemroEngine.GameObject::SetActive")(twin, false);
    EXPECT_TRUE(Call<GetBool>("VemroEngine.GameObject::get_activeSelf")(childTwin));
    EXPECT_FALSE(Call<GetBool>("VemroEngine.GameObject::get_activeInHierarchy")(childTwin));
    EXPECT_FALSE(Call<GetBool>("VemroEngine.GameObject::get_active")(childTwin));
    EXPECT_EQ(RaisedBy([&] { Call<GetBool>("VemroEngine.GameObject::get_active")(nullptr); }),
              "NullReferenceException: ");
}
TEST_F(ObjectBindings, TheManagedWrappersReachTheirCalls)
{
    using VemroEngine::Component;
    auto pitcher = morlat::New<VemroEngine::GameObject>(System::String::FromUtf8("Pitcher"));
    auto* native = static_cast<GameObject*>(ScriptingObjectGetCachedPtr(pitcher.Get()));
    ASSERT_NE(native, nullptr);
    m_Roots.push_back(native->GetInstanceID());
    EXPECT_EQ(pitcher->get_name()->ToUtf8(), "Pitcher");
    EXPECT_TRUE(pitcher->get_activeInHierarchy());

    auto batterType = morlat::Ref<System::Type>(
        reinterpret_cast<System::Type*>(morlat_class_get_type_object(BindingScripts::Batter::StaticClass())));
    morlat::Ref<Component> batter = pitcher->AddComponent(batterType);
    ASSERT_FALSE(batter.IsNull());
    EXPECT_EQ(pitcher->GetComponent(batterType).Get(), batter.Get());
    EXPECT_EQ(batter->GetComponent(batterType).Get(), batter.Get());
    EXPECT_EQ(batter->get_gameObject().Get(), pitcher.Get());
    EXPECT_EQ(reinterpret_cast<System::Object*>(batter->get_transform().Get()),
              reinterpret_cast<System::Object*>(pitcher->get_transform().Get()));
    // Adding the behaviour base itself is refused with its text.
    auto baseType = morlat::Ref<System::Type>(reinterpret_cast<System::Type*>(
        morlat_class_get_type_object(VemroEngine::MonoBehaviour::StaticClass())));
    EXPECT_TRUE(pitcher->AddComponent(baseType).IsNull());
    EXPECT_NE(m_Log.Take().find("AddComponent with MonoBehaviour is not allowed."), std::string::npos);

    pitcher->set_tag(nullptr);
    EXPECT_NE(m_Log.Take().find("Tag: tag name is null."), std::string::npos);
    EXPECT_EQ(RaisedBy([&] { batter->CompareTag(nullptr); }),
              "NullReferenceException: Tag: tag name is null.");
    pitcher->set_tag(System::String::FromUtf8("Player"));
    EXPECT_TRUE(batter->CompareTag(System::String::FromUtf8("Player")));
    EXPECT_EQ(pitcher->get_tag()->ToUtf8(), "Player");

    EXPECT_EQ(VemroEngine::GameObject::Find(System::String::FromUtf8("Pitcher")).Get(), pitcher.Get());
    VemroEngine::Object::Destroy(pitcher, 0.0f);
    EXPECT_FALSE(native->GetComponentPtrAtIndex(1)->GetEnabled());
}
} // namespace
