#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"

// A least engine assembly: the managed base of engine objects, two engine classes, and a class
// named like an engine type that is no engine object.
namespace VemroEngine
{
class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;
    void* m_CachedPtr;
};
class Component : public Object
{
    MORLAT_CLASS(Component, Object, "VemroEngine.dll", "VemroEngine", "Component")
    Component() = default;
};
class GameObject : public Object
{
    MORLAT_CLASS(GameObject, Object, "VemroEngine.dll", "VemroEngine", "GameObject")
    GameObject() = default;
};
class Behaviour : public Component
{
    MORLAT_CLASS(Behaviour, Component, "VemroEngine.dll", "VemroEngine", "Behaviour")
    Behaviour() = default;
};
class MonoBehaviour : public Behaviour
{
    MORLAT_CLASS(MonoBehaviour, Behaviour, "VemroEngine.dll", "VemroEngine", "MonoBehaviour")
    MonoBehaviour() = default;
};
class ScriptableObject : public Object
{
    MORLAT_CLASS(ScriptableObject, Object, "VemroEngine.dll", "VemroEngine", "ScriptableObject")
    ScriptableObject() = default;
};
} // namespace VemroEngine
namespace Game
{
// Game scripts: none is named like an engine type.
class Pitcher : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Pitcher, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "Pitcher")
    Pitcher() = default;
};
class Roster : public VemroEngine::ScriptableObject
{
    MORLAT_CLASS(Roster, VemroEngine::ScriptableObject, "Assembly-CSharp.dll", "", "Roster")
    Roster() = default;
};
class Loose : public System::Object
{
    MORLAT_CLASS(Loose, System::Object, "Assembly-CSharp.dll", "", "Loose")
    Loose() = default;
};
// A script named like an engine type that is no behaviour: the name alone must not win.
class GameObject : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(GameObject, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "GameObject")
    GameObject() = default;
};
} // namespace Game
namespace VemroEngineAudio
{
class Transform : public System::Object
{
    MORLAT_CLASS(Transform, System::Object, "VemroEngine.dll", "VemroEngine.Audio", "Transform")
    Transform() = default;
};
} // namespace VemroEngineAudio

namespace
{

class NativeTypeTables : public testing::Test
{
protected:
    void SetUp() override
    {
        VemroEngine::Component::StaticClass();
        VemroEngine::GameObject::StaticClass();
        VemroEngineAudio::Transform::StaticClass();
        VemroEngine::ScriptableObject::StaticClass();
        VemroEngine::MonoBehaviour::StaticClass();
        images[0] = VemroEngine::Object::StaticClass()->image;
        BuildScriptingNativeTypeTables(images, tables);
    }

    ScriptingImage* images[1] = {};
    ScriptingNativeTypeTables tables;
};

TEST_F(NativeTypeTables, OwnClassesPairUpAndOthersTakeTheirNearestBasesClass)
{
    MorlatClass* component = VemroEngine::Component::StaticClass();
    MorlatClass* gameObject = VemroEngine::GameObject::StaticClass();
    EXPECT_EQ(NativeTypeToScriptingClass(tables, GameObject::GetTypeStatic()), gameObject);
    EXPECT_EQ(ScriptingClassToNativeType(tables, gameObject), GameObject::GetTypeStatic());
    // Transform's only namesake is no engine object: it takes Component's class, without a pair.
    EXPECT_EQ(NativeTypeToScriptingClass(tables, Transform::GetTypeStatic()), component);
    EXPECT_EQ(ScriptingClassToNativeType(tables, VemroEngineAudio::Transform::StaticClass()), nullptr);
    EXPECT_EQ(ScriptingClassToNativeType(tables, component)->className, std::string("Component"));
    EXPECT_EQ(
        ScriptingClassToNativeType(tables, morlat_class_from_name(morlat_get_corlib(), "System", "Int32")),
        &NonObjectType::Int);
    for (size_t i = 1; i < tables.nativeTypeByClass.size(); ++i)
        EXPECT_LT(tables.nativeTypeByClass[i - 1].klass, tables.nativeTypeByClass[i].klass);
}

TEST_F(NativeTypeTables, WrappersAreMadeOnceFromTheMappedClass)
{
    ::Object* transform =
        ::Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    MorlatObject* twin = GetOrCreateManagedWrapper(tables, transform);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(morlat_object_get_class(twin), VemroEngine::Component::StaticClass());
    EXPECT_EQ(GetOrCreateManagedWrapper(tables, transform), twin);
    EXPECT_EQ(GetOrCreateManagedWrapper(tables, nullptr), nullptr);
    DeleteObjectInternal(transform);

    // Without an engine assembly nothing maps and nothing is made.
    ScriptingNativeTypeTables empty;
    BuildScriptingNativeTypeTables({}, empty);
    ::Object* gameObject =
        ::Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    EXPECT_EQ(GetOrCreateManagedWrapper(empty, gameObject), nullptr);
    DeleteObjectInternal(gameObject);
}

TEST_F(NativeTypeTables, AnInstanceIdentifierGivesItsObjectsTwin)
{
    BuildScriptingNativeTypeTables(images, GetScriptingNativeTypeTables());
    ::Object* gameObject =
        ::Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    MorlatObject* twin = ScriptingWrapperForInstanceID(gameObject->GetInstanceID());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(morlat_object_get_class(twin), VemroEngine::GameObject::StaticClass());
    EXPECT_EQ(ScriptingWrapperForInstanceID(gameObject->GetInstanceID()), twin);
    EXPECT_EQ(ScriptingWrapperForInstanceID(0), nullptr);
    const int32_t gone = gameObject->GetInstanceID();
    DeleteObjectInternal(gameObject);
    EXPECT_EQ(ScriptingWrapperForInstanceID(gone), nullptr);
    GetScriptingNativeTypeTables().classByTypeIndex.clear();
    GetScriptingNativeTypeTables().nativeTypeByClass.clear();
}

TEST_F(NativeTypeTables, ManagedClassesFindTheirEngineTypes)
{
    const TypeRTTI* behaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false);
    ASSERT_NE(behaviour, nullptr);
    struct Case
    {
        const char* rule;
        MorlatClass* klass;
        const TypeRTTI* type;
    };
    const Case cases[] = {
        {"a script is a behaviour", Game::Pitcher::StaticClass(), behaviour},
        {"a scriptable object counts as a behaviour", Game::Roster::StaticClass(), behaviour},
        {"an engine class is its own type", VemroEngine::GameObject::StaticClass(),
         GameObject::GetTypeStatic()},
        {"a script named like an engine type is still a behaviour", Game::GameObject::StaticClass(),
         behaviour},
        {"a class that is no engine object", Game::Loose::StaticClass(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(ScriptingClassToEngineType(images, c.klass), c.type);
    }
}

} // namespace

#include "TestSupport/ManagedObjectModelMain.h"
