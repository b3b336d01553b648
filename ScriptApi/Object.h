#pragma once
// The managed bases of engine objects, in their least form: a twin keeps the address of its
// native object in its first field (`m_CachedPtr`, null once the native object is gone), and the
// engine maps its types onto these classes by name. Wrappers never read the field themselves.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace System
{
class String;
class Type;
} // namespace System
namespace System::Collections
{
class IEnumerator;
}

namespace VemroEngine
{
class Coroutine;
class GameObject;
class Transform;

class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;

    morlat::Ref<System::String> get_name();
    void set_name(morlat::Ref<System::String> name);
    // Destruction waits for the delay (none: the end of the frame); a null object is ignored.
    static void Destroy(morlat::Ref<Object> object, float delay = 0.0f);
    static void DestroyImmediate(morlat::Ref<Object> object);
    // A copy of the object with what it owns; null when nothing was copied.
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original);

    void* m_CachedPtr; // 8 bytes: the native object
};

class Component : public Object
{
    MORLAT_CLASS(Component, Object, "VemroEngine.dll", "VemroEngine", "Component")
    Component() = default;

    // Calls that need the component's game object raise when it belongs to none.
    morlat::Ref<Transform> get_transform();
    morlat::Ref<GameObject> get_gameObject();
    morlat::Ref<Component> GetComponent(morlat::Ref<System::Type> type);
    bool CompareTag(morlat::Ref<System::String> tag);
    void SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value = nullptr);
    void SendMessageUpwards(morlat::Ref<System::String> methodName,
                            morlat::Ref<System::Object> value = nullptr);
    void BroadcastMessage(morlat::Ref<System::String> methodName,
                          morlat::Ref<System::Object> value = nullptr);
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
    // Calls the parameterless method of that name after `time` seconds (then every
    // `repeatRate` seconds); the rate is 0 or above 0.00001.
    void Invoke(morlat::Ref<System::String> methodName, float time);
    void InvokeRepeating(morlat::Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(morlat::Ref<System::String> methodName);
    bool IsInvoking();
    bool IsInvoking(morlat::Ref<System::String> methodName);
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
    // A new game object with a transform, "New Game Object" for a null name.
    explicit GameObject(morlat::Ref<System::String> name);

    morlat::Ref<Transform> get_transform();
    morlat::Ref<Component> GetComponent(morlat::Ref<System::Type> type);
    // Null, with the reason logged, for a type that cannot be added.
    morlat::Ref<Component> AddComponent(morlat::Ref<System::Type> type);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void SetActive(bool active);
    int32_t get_layer();
    void set_layer(int32_t layer);
    morlat::Ref<System::String> get_tag();
    void set_tag(morlat::Ref<System::String> tag);
    void SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value = nullptr);
    void BroadcastMessage(morlat::Ref<System::String> methodName,
                          morlat::Ref<System::Object> value = nullptr);
    static morlat::Ref<GameObject> Find(morlat::Ref<System::String> name);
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
