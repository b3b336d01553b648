#pragma once
// The managed bases of engine objects: a twin keeps the address of its native object in its first
// field (`m_CachedPtr`, null once the native object is gone), and the engine maps its types onto
// these classes by name. Wrappers never read the field themselves; only the identity operations
// of Object do. Overloads that fill in defaults call the full form with the managed constants.
#include <atomic>
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/ValueTypes.h"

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

// The System.Type of a managed class, as the typed getters pass it.
template <class T>
morlat::Ref<System::Type> TypeObjectOf() noexcept
{
    return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(T::StaticClass())));
}

// 32-bit values the native side reads as they are.
enum class HideFlags : int32_t
{
    None = 0,
    HideAndDontSave = 61,
};
// 0 asks the native side to report a message nobody receives.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

// The twin of a native engine object. Null tests and comparisons of twins are among the most
// frequent operations of game code, so they read the pointer field and nothing else: no internal
// call, no lock. A twin counts as null once its native object is gone, yet two different twins
// never compare equal, dead or alive. `Ref<T> == nullptr` of any twin class follows the same
// rule (kMorlatEngineTwin).
class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;

    static constexpr bool kMorlatEngineTwin = true;

    static bool CompareObjects(morlat::Ref<Object> lhs, morlat::Ref<Object> rhs) noexcept
    {
        const Object* l = lhs.Get();
        const Object* r = rhs.Get();
        if (l != nullptr && r != nullptr)
            return l == r;
        return (l == nullptr || l->m_CachedPtr == nullptr) && (r == nullptr || r->m_CachedPtr == nullptr);
    }
    static bool op_Equality(morlat::Ref<Object> x, morlat::Ref<Object> y) noexcept
    {
        return CompareObjects(x, y);
    }
    static bool op_Inequality(morlat::Ref<Object> x, morlat::Ref<Object> y) noexcept
    {
        return !CompareObjects(x, y);
    }
    // The truth test: a reference whose native object is alive.
    static bool op_Implicit(morlat::Ref<Object> exists) noexcept { return !CompareObjects(exists, nullptr); }
    // Raises NullReferenceException for null.
    static bool HasNativeObject(morlat::Ref<Object> object) { return object->m_CachedPtr != nullptr; }
    void* GetCachedPtr() const noexcept { return m_CachedPtr; }

    // False for anything that is not an engine object; otherwise the comparison above, so a
    // destroyed object equals null.
    bool Equals(morlat::Ref<System::Object> other) override;
    // The identity hash of the twin, as System.Object gives it: the instance identifier would
    // change meaning once the native object is gone.
    int32_t GetHashCode() override { return System::Object::GetHashCode(); }
    morlat::Ref<System::String> ToString() override;
    // 0 once the native object is gone; read from native memory, the offset asked for once.
    int32_t GetInstanceID();

    // A plain reference test: a destroyed object passes and reaches the native side.
    static void CheckNullArgument(morlat::Ref<System::Object> arg, morlat::Ref<System::String> message);

    morlat::Ref<System::String> get_name();
    void set_name(morlat::Ref<System::String> name);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags value);

    // Destruction waits for the delay (none: the end of the frame); a null object is ignored.
    static void Destroy(morlat::Ref<Object> obj, float t = 0.0f);
    static void DestroyObject(morlat::Ref<Object> obj, float t = 0.0f);
    // Assets are kept unless allowed.
    static void DestroyImmediate(morlat::Ref<Object> obj, bool allowDestroyingAssets = false);
    static void DontDestroyOnLoad(morlat::Ref<Object> target);

    // Copies of the object with what it owns. The forms that test their source raise
    // ArgumentException for a null one; a null (or destroyed) parent skips the test and clones
    // without a parent.
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original);
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original, Vector3 position,
                                           Quaternion rotation);
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original, Vector3 position,
                                           Quaternion rotation, morlat::Ref<Transform> parent);
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original, morlat::Ref<Transform> parent);
    static morlat::Ref<Object> Instantiate(morlat::Ref<Object> original, morlat::Ref<Transform> parent,
                                           bool instantiateInWorldSpace);

    // Arrays of the asked type; null when the native side refuses the type.
    static morlat::Ref<System::Array> FindObjectsOfType(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Array> FindSceneObjectsOfType(morlat::Ref<System::Type> type);
    static morlat::Ref<System::Array> FindObjectsOfTypeIncludingAssets(morlat::Ref<System::Type> type);
    // The first live object of the type, or null; a refused type raises NullReferenceException.
    static morlat::Ref<Object> FindObjectOfType(morlat::Ref<System::Type> type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
    static void EnsureRunningOnMainThread();

    // Where the native object keeps its instance identifier; -1 until asked. Concurrent first
    // askers store the same answer.
    static std::atomic<int32_t> OffsetOfInstanceIDInCPlusPlusObject;

    void* m_CachedPtr; // 8 bytes: the native object, null once it is gone

private:
    static morlat::Ref<Object> Internal_InstantiateSingle(morlat::Ref<Object> data, Vector3 pos,
                                                          Quaternion rot);
    static morlat::Ref<Object> Internal_InstantiateSingleWithParent(morlat::Ref<Object> data,
                                                                    morlat::Ref<Transform> parent,
                                                                    Vector3 pos, Quaternion rot);
    static morlat::Ref<Object> Internal_CloneSingle(morlat::Ref<Object> data);
    static morlat::Ref<Object> Internal_CloneSingleWithParent(morlat::Ref<Object> data,
                                                              morlat::Ref<Transform> parent,
                                                              bool worldPositionStays);
};

// Component queries forward to the owning game object, which the engine asks for first: a
// component whose native object is gone raises there, before anything is forwarded.
class Component : public Object
{
    MORLAT_CLASS(Component, Object, "VemroEngine.dll", "VemroEngine", "Component")
    Component() = default;

    morlat::Ref<Transform> get_transform();
    morlat::Ref<GameObject> get_gameObject();
    morlat::Ref<Component> GetComponent(morlat::Ref<System::Type> type);
    morlat::Ref<Component> GetComponent(morlat::Ref<System::String> type);
    // The typed getter's path: the native side stores the component just before `oneAfterSlot`.
    void GetComponentFastPath(morlat::Ref<System::Type> type, intptr_t oneAfterSlot);
    template <class T>
    morlat::Ref<T> GetComponent()
    {
        System::Object* found[1] = {nullptr};
        GetComponentFastPath(TypeObjectOf<T>(), reinterpret_cast<intptr_t>(found + 1));
        return morlat::Ref<T>(static_cast<T*>(found[0]));
    }
    morlat::Ref<Component> GetComponentInChildren(morlat::Ref<System::Type> t, bool includeInactive = false);
    morlat::Ref<System::Array> GetComponentsInChildren(morlat::Ref<System::Type> t,
                                                       bool includeInactive = false);
    morlat::Ref<Component> GetComponentInParent(morlat::Ref<System::Type> t);
    morlat::Ref<System::Array> GetComponentsInParent(morlat::Ref<System::Type> t,
                                                     bool includeInactive = false);
    morlat::Ref<System::Array> GetComponents(morlat::Ref<System::Type> type);
    // Fills the caller's list in place instead of making an array.
    void GetComponents(morlat::Ref<System::Type> type, morlat::Ref<System::Object> results);
    morlat::Ref<System::String> get_tag();
    void set_tag(morlat::Ref<System::String> value);
    bool CompareTag(morlat::Ref<System::String> tag);

    void SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessage(morlat::Ref<System::String> methodName, SendMessageOptions options);
    void SendMessageUpwards(morlat::Ref<System::String> methodName,
                            morlat::Ref<System::Object> value = nullptr,
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(morlat::Ref<System::String> methodName, SendMessageOptions options);
    void BroadcastMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value = nullptr,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(morlat::Ref<System::String> methodName, SendMessageOptions options);

private:
    morlat::Ref<GameObject> OwnerOrRaise();
};

class Behaviour : public Component
{
    MORLAT_CLASS(Behaviour, Component, "VemroEngine.dll", "VemroEngine", "Behaviour")
    Behaviour() = default;

    bool get_enabled();
    void set_enabled(bool enabled);
    bool get_isActiveAndEnabled();
};

// The engine owns the script's messages, coroutines and delayed calls; every check (a destroyed
// behaviour, an inactive game object, a method the script lacks) is the engine's.
class MonoBehaviour : public Behaviour
{
    MORLAT_CLASS(MonoBehaviour, Behaviour, "VemroEngine.dll", "VemroEngine", "MonoBehaviour")
    MonoBehaviour() = default;

    // Runs the enumerator up to its first yield at once; the handle is null when it finished
    // there (or could not start).
    morlat::Ref<Coroutine> StartCoroutine(morlat::Ref<System::Collections::IEnumerator> routine);
    morlat::Ref<Coroutine> StartCoroutine_Auto(morlat::Ref<System::Collections::IEnumerator> routine);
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
    // Every pending delayed call of this behaviour.
    void CancelInvoke();
    void CancelInvoke(morlat::Ref<System::String> methodName);
    bool IsInvoking();
    bool IsInvoking(morlat::Ref<System::String> methodName);
    // Whether OnGUI runs the layout pass.
    bool get_useGUILayout();
    void set_useGUILayout(bool use);
    // The plain log of the message object itself.
    static void print(morlat::Ref<System::Object> message);
};

// Script data objects: engine objects without a game object. The C++ default constructor makes
// no native object (the engine builds twins through it); managed code's `new T()` is Create<T>(),
// which constructs in two steps: the whole constructor chain first, so the script's own fields
// hold their initial values, then the native object, whose creation may call back into the
// script (Awake, OnEnable).
class ScriptableObject : public Object
{
    MORLAT_CLASS(ScriptableObject, Object, "VemroEngine.dll", "VemroEngine", "ScriptableObject")
    MORLAT_MEMBERS(ScriptableObject);
    ScriptableObject() = default;

    template <class T, class... Args>
    static morlat::Ref<T> Create(Args&&... args)
    {
        morlat::Ref<T> created = morlat::New<T>(std::forward<Args>(args)...);
        Internal_CreateScriptableObject(created);
        return created;
    }
    // Null for a name or type that is no script data class or state-machine behaviour (the
    // engine says why in the log).
    static morlat::Ref<ScriptableObject> CreateInstance(morlat::Ref<System::String> className);
    static morlat::Ref<ScriptableObject> CreateInstance(morlat::Ref<System::Type> type);
    template <class T>
    static morlat::Ref<T> CreateInstance()
    {
        return morlat::Ref<T>(static_cast<T*>(CreateInstance(TypeObjectOf<T>()).Get()));
    }

private:
    static void Internal_CreateScriptableObject(morlat::Ref<ScriptableObject> self);
};

// The base of scripts attached to animator states; made as any script data object is
// (ScriptableObject::Create). Its state notifications arrive with the animator types they take.
class StateMachineBehaviour : public ScriptableObject
{
    MORLAT_CLASS(StateMachineBehaviour, ScriptableObject, "VemroEngine.dll", "VemroEngine",
                 "StateMachineBehaviour")
    StateMachineBehaviour() = default;
};

// The C++ default constructor makes no native object: the engine builds twins for its own game
// objects through it. Managed code's `new GameObject(...)` is New<GameObject>(name[, types]).
class GameObject final : public Object
{
    MORLAT_CLASS(GameObject, Object, "VemroEngine.dll", "VemroEngine", "GameObject")
    GameObject() = default;
    // A new game object with a transform, "New Game Object" for a null name.
    explicit GameObject(morlat::Ref<System::String> name);
    // Then one component per type, in index order; a null array raises after the object exists.
    GameObject(morlat::Ref<System::String> name,
               morlat::Ref<morlat::Array<morlat::Ref<System::Type>>> components);

    morlat::Ref<Transform> get_transform();
    morlat::Ref<GameObject> get_gameObject() noexcept { return morlat::Ref<GameObject>(this); }
    morlat::Ref<Component> GetComponent(morlat::Ref<System::Type> type);
    morlat::Ref<Component> GetComponent(morlat::Ref<System::String> type);
    void GetComponentFastPath(morlat::Ref<System::Type> type, intptr_t oneAfterSlot);
    template <class T>
    morlat::Ref<T> GetComponent()
    {
        System::Object* found[1] = {nullptr};
        GetComponentFastPath(TypeObjectOf<T>(), reinterpret_cast<intptr_t>(found + 1));
        return morlat::Ref<T>(static_cast<T*>(found[0]));
    }
    morlat::Ref<Component> GetComponentInChildren(morlat::Ref<System::Type> type,
                                                  bool includeInactive = false);
    morlat::Ref<Component> GetComponentInParent(morlat::Ref<System::Type> type);
    // Arrays of components; a result of any other kind raises InvalidCastException.
    morlat::Ref<System::Array> GetComponents(morlat::Ref<System::Type> type);
    morlat::Ref<System::Array> GetComponentsInChildren(morlat::Ref<System::Type> type,
                                                       bool includeInactive = false);
    morlat::Ref<System::Array> GetComponentsInParent(morlat::Ref<System::Type> type,
                                                     bool includeInactive = false);
    // Null, with the reason logged, for a type that cannot be added.
    morlat::Ref<Component> AddComponent(morlat::Ref<System::Type> componentType);
    bool get_active();
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void SetActive(bool value);
    int32_t get_layer();
    void set_layer(int32_t value);
    morlat::Ref<System::String> get_tag();
    void set_tag(morlat::Ref<System::String> value);
    void SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessage(morlat::Ref<System::String> methodName, SendMessageOptions options);
    void BroadcastMessage(morlat::Ref<System::String> methodName,
                          morlat::Ref<System::Object> parameter = nullptr,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    static morlat::Ref<GameObject> Find(morlat::Ref<System::String> name);

private:
    morlat::Ref<Component> Internal_AddComponentWithType(morlat::Ref<System::Type> componentType);
    morlat::Ref<System::Array> GetComponentsInternal(morlat::Ref<System::Type> type,
                                                     bool useSearchTypeAsArrayReturnType, bool recursive,
                                                     bool includeInactive, bool reverse,
                                                     morlat::Ref<System::Object> resultList);
};

// Hierarchy and space queries of the native transform; every check (a destroyed transform, an
// index past the children) is the engine's. Main thread.
class Transform : public Component
{
    MORLAT_CLASS(Transform, Component, "VemroEngine.dll", "VemroEngine", "Transform")
    MORLAT_MEMBERS(Transform);
    Transform() = default;

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    // Degrees of the local rotation, each brought into 0 to 360; set, the local rotation becomes
    // the rotation of those degrees.
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    // The world axes x, y and z turned by the world rotation.
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 TransformPoint(float x, float y, float z);
    Vector3 InverseTransformPoint(Vector3 position);
    // Reads the position once and writes it once; relative to self the step turns with the
    // transform first.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Translate(float x, float y, float z, Space relativeTo = Space::Self);
    // A null or destroyed target leaves the rotation as it is.
    void LookAt(morlat::Ref<Transform> target, Vector3 worldUp = Vector3{0.0f, 1.0f, 0.0f});
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3{0.0f, 1.0f, 0.0f});
    morlat::Ref<Transform> get_parent();
    // Keeps the world placement; a rect transform warns first and is re-parented all the same.
    void set_parent(morlat::Ref<Transform> value);
    void SetParent(morlat::Ref<Transform> parent);
    void SetParent(morlat::Ref<Transform> parent, bool worldPositionStays);
    int32_t get_childCount();
    // "Transform child out of bounds" outside [0, childCount).
    morlat::Ref<Transform> GetChild(int32_t index);
    void DetachChildren();
    void SetAsFirstSibling();
    morlat::Ref<Transform> Find(morlat::Ref<System::String> name);
    bool IsChildOf(morlat::Ref<Transform> parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    // The direct children, counted afresh at every step: children added or taken away during
    // the walk are seen at once.
    morlat::Ref<System::Collections::IEnumerator> GetEnumerator();

private:
    morlat::Ref<Transform> get_parentInternal();
    void set_parentInternal(morlat::Ref<Transform> value);
};

// Marks a non-public field that script data stores all the same.
class SerializeField final : public System::Attribute
{
    MORLAT_CLASS(SerializeField, System::Attribute, "VemroEngine.dll", "VemroEngine", "SerializeField")
    SerializeField() = default;
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::HideFlags, "VemroEngine.dll", "VemroEngine", "HideFlags");
MORLAT_ENUM(VemroEngine::SendMessageOptions, "VemroEngine.dll", "VemroEngine", "SendMessageOptions");
MORLAT_ENUM(VemroEngine::Space, "VemroEngine.dll", "VemroEngine", "Space");
