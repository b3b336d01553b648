#pragma once
// The managed bases of engine objects, in their least form: a twin keeps the address of its
// native object in its first field (`m_CachedPtr`, null once the native object is gone), and the
// engine maps its types onto these classes by name. Wrappers never read the field themselves.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{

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

class GameObject final : public Object
{
    MORLAT_CLASS(GameObject, Object, "VemroEngine.dll", "VemroEngine", "GameObject")
    GameObject() = default;
};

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
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    void LookAt(Vector3 worldPosition, Vector3 worldUp);
    // Keeps the world placement.
    morlat::Ref<Transform> get_parent();
    void set_parent(morlat::Ref<Transform> value);
    void SetParent(morlat::Ref<Transform> parent, bool worldPositionStays);
    int32_t get_childCount();
    morlat::Ref<Transform> GetChild(int32_t index);
    void DetachChildren();
    void SetAsFirstSibling();
    morlat::Ref<Transform> Find(morlat::Ref<System::String> name);
    bool IsChildOf(morlat::Ref<Transform> parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
};

// Marks a non-public field that script data stores all the same.
class SerializeField final : public System::Attribute
{
    MORLAT_CLASS(SerializeField, System::Attribute, "VemroEngine.dll", "VemroEngine", "SerializeField")
    SerializeField() = default;
};

} // namespace VemroEngine
