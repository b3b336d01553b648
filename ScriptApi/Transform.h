#pragma once
// The managed transform and rect transform in their least form: each member forwards to its
// internal call, which owns every check (a destroyed transform raises there). Main thread.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{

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

class RectTransform final : public Transform
{
    MORLAT_CLASS(RectTransform, Transform, "VemroEngine.dll", "VemroEngine", "RectTransform")
    MORLAT_MEMBERS(RectTransform);
    RectTransform() = default;

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
};

} // namespace VemroEngine
