#pragma once
// The managed bases of engine objects, in their least form: a twin keeps the address of its
// native object in its first field (`m_CachedPtr`, null once the native object is gone), and the
// engine maps its types onto these classes by name. Wrappers never read the field themselves.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace System
{
class String;
}
namespace System::Collections
{
class IEnumerator;
}

namespace VemroEngine
{
class Coroutine;

class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;

    void* m_CachedPtr; // 8 bytes: the native object
};

class Component : public Object
{
    MORLAT_CLASS(Component, Object, "VemroEngine.dll", "VemroEngine", "Component")
    Component() = default;
};

class Behaviour : public Component
{
    MORLAT_CLASS(Behaviour, Component, "VemroEngine.dll", "VemroEngine", "Behaviour")
    Behaviour() = default;

    bool get_enabled();
    void set_enabled(bool enabled);
    bool get_isActiveAndEnabled();
};

class MonoBehaviour : public Behaviour
{
    MORLAT_CLASS(MonoBehaviour, Behaviour, "VemroEngine.dll", "VemroEngine", "MonoBehaviour")
    MonoBehaviour() = default;

    // Runs the enumerator up to its first yield at once; the handle is null when it finished
    // there (or could not start).
    morlat::Ref<Coroutine> StartCoroutine(morlat::Ref<System::Collections::IEnumerator> routine);
    // Calls the method of that name (with the value as its only argument unless it is null) and
    // runs what it returns as a coroutine; such coroutines can be stopped by name.
    morlat::Ref<Coroutine> StartCoroutine(morlat::Ref<System::String> methodName);
    morlat::Ref<Coroutine> StartCoroutine(morlat::Ref<System::String> methodName,
                                          morlat::Ref<System::Object> value);
    void StopCoroutine(morlat::Ref<System::String> methodName);
    void StopCoroutine(morlat::Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(morlat::Ref<Coroutine> routine);
    void StopAllCoroutines();
    // Whether OnGUI runs the layout pass.
    bool get_useGUILayout();
    void set_useGUILayout(bool use);
};

class ScriptableObject : public Object
{
    MORLAT_CLASS(ScriptableObject, Object, "VemroEngine.dll", "VemroEngine", "ScriptableObject")
    ScriptableObject() = default;
};

class GameObject final : public Object
{
    MORLAT_CLASS(GameObject, Object, "VemroEngine.dll", "VemroEngine", "GameObject")
    GameObject() = default;
};

class Transform : public Component
{
    MORLAT_CLASS(Transform, Component, "VemroEngine.dll", "VemroEngine", "Transform")
    Transform() = default;
};

// Marks a non-public field that script data stores all the same.
class SerializeField final : public System::Attribute
{
    MORLAT_CLASS(SerializeField, System::Attribute, "VemroEngine.dll", "VemroEngine", "SerializeField")
    SerializeField() = default;
};

} // namespace VemroEngine
