#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/Transform.h"

namespace
{
Transform& SelfTransform(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Transform>(self);
}

// A parent argument that may be null: a null or destroyed twin is no parent.
Transform* OptionalTransform(MorlatObject* other)
{
    return static_cast<Transform*>(ScriptingObjectGetCachedPtr(other));
}

MorlatObject* TransformTwin(Transform* transform)
{
    return transform != nullptr ? GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), transform)
                                : nullptr;
}

void Transform_INTERNAL_get_position(MorlatObject* self, Vector3f* result)
{
    *result = SelfTransform(self).GetPosition();
}
void Transform_INTERNAL_set_position(MorlatObject* self, const Vector3f* value)
{
    SelfTransform(self).SetPosition(*value);
}
void Transform_INTERNAL_get_localPosition(MorlatObject* self, Vector3f* result)
{
    *result = SelfTransform(self).GetLocalPosition();
}
void Transform_INTERNAL_set_localPosition(MorlatObject* self, const Vector3f* value)
{
    SelfTransform(self).SetLocalPosition(*value);
}
void Transform_INTERNAL_get_rotation(MorlatObject* self, Quaternionf* result)
{
    *result = SelfTransform(self).GetRotation();
}
void Transform_INTERNAL_set_rotation(MorlatObject* self, const Quaternionf* value)
{
    SelfTransform(self).SetRotation(*value);
}
void Transform_INTERNAL_get_localRotation(MorlatObject* self, Quaternionf* result)
{
    *result = SelfTransform(self).GetLocalRotation();
}
void Transform_INTERNAL_set_localRotation(MorlatObject* self, const Quaternionf* value)
{
    SelfTransform(self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(MorlatObject* self, Vector3f* result)
{
    *result = SelfTransform(self).GetLocalScale();
}
void Transform_INTERNAL_set_localScale(MorlatObject* self, const Vector3f* value)
{
    SelfTransform(self).SetLocalScale(*value);
}
void Transform_INTERNAL_get_lossyScale(MorlatObject* self, Vector3f* result)
{
    *result = SelfTransform(self).GetWorldScaleLossy();
}
void Transform_INTERNAL_get_worldToLocalMatrix(MorlatObject* self, Matrix4x4f* result)
{
    *result = SelfTransform(self).GetWorldToLocalMatrix();
}
void Transform_INTERNAL_get_localToWorldMatrix(MorlatObject* self, Matrix4x4f* result)
{
    *result = SelfTransform(self).GetLocalToWorldMatrix();
}
void Transform_INTERNAL_CALL_TransformDirection(MorlatObject* self, const Vector3f* direction,
                                                Vector3f* result)
{
    *result = SelfTransform(self).TransformDirection(*direction);
}
void Transform_INTERNAL_CALL_InverseTransformDirection(MorlatObject* self, const Vector3f* direction,
                                                       Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformDirection(*direction);
}
void Transform_INTERNAL_CALL_TransformPoint(MorlatObject* self, const Vector3f* point, Vector3f* result)
{
    *result = SelfTransform(self).TransformPoint(*point);
}
void Transform_INTERNAL_CALL_InverseTransformPoint(MorlatObject* self, const Vector3f* point,
                                                   Vector3f* result)
{
    *result = SelfTransform(self).InverseTransformPoint(*point);
}
void Transform_INTERNAL_CALL_LookAt(MorlatObject* self, const Vector3f* target, const Vector3f* up)
{
    Transform& transform = SelfTransform(self);
    const Vector3f direction = *target - transform.GetPosition();
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, *up, rotation))
    {
        // Looking straight along up (or at itself) has no look rotation; a usable direction still
        // turns +Z onto it, a vanishing one leaves the transform as it is.
        const float length = Magnitude(direction);
        if (!(length > 1e-5f))
            return;
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f(0.f, 0.f, 1.f), direction / length);
        rotation = MatrixToQuaternion(turn);
    }
    transform.SetRotation(rotation);
}
MorlatObject* Transform_get_parentInternal(MorlatObject* self)
{
    return TransformTwin(SelfTransform(self).GetParent());
}
void Transform_set_parentInternal(MorlatObject* self, MorlatObject* parent)
{
    SelfTransform(self).SetParent(OptionalTransform(parent), kWorldPositionStays);
}
void Transform_SetParent(MorlatObject* self, MorlatObject* parent, bool worldPositionStays)
{
    SelfTransform(self).SetParent(OptionalTransform(parent),
                                  worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}
int32_t Transform_get_childCount(MorlatObject* self)
{
    return int32_t(SelfTransform(self).GetChildrenCount());
}
MorlatObject* Transform_GetChild(MorlatObject* self, int32_t index)
{
    Transform& transform = SelfTransform(self);
    if (index < 0 || size_t(index) >= transform.GetChildrenCount())
        RaiseVemroException("Transform child out of bounds");
    return TransformTwin(transform.GetChildrenInternal()[size_t(index)]);
}
void Transform_DetachChildren(MorlatObject* self)
{
    Transform& transform = SelfTransform(self);
    // The hierarchy may refuse (a child being destroyed, a parent being activated): the refused
    // child stays first, so the loop ends there instead of asking again for ever.
    while (transform.GetChildrenCount() != 0)
    {
        Transform* first = transform.GetChildrenInternal()[0];
        if (first == nullptr || !first->SetParent(nullptr, kWorldPositionStays) ||
            first->GetParent() == &transform)
            break;
    }
}
void Transform_SetAsFirstSibling(MorlatObject* self)
{
    SelfTransform(self).SetSiblingIndex(0, true);
}
MorlatObject* Transform_Find(MorlatObject* self, System::String* name)
{
    Transform& transform = SelfTransform(self);
    const core::string path = ScriptingStringToCoreString(name);
    return TransformTwin(FindRelativeTransformWithPath(transform, path.c_str(), false));
}
bool Transform_IsChildOf(MorlatObject* self, MorlatObject* other)
{
    Transform& transform = SelfTransform(self);
    Transform* parent = OptionalTransform(other);
    if (parent == nullptr)
        RaiseNullReferenceExceptionEmpty();
    return transform.IsChildOf(*parent);
}
bool Transform_get_hasChanged(MorlatObject* self)
{
    return SelfTransform(self).GetHasChanged();
}
void Transform_set_hasChanged(MorlatObject* self, bool changed)
{
    SelfTransform(self).SetHasChanged(changed);
}

UI::RectTransform& SelfRectTransform(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<UI::RectTransform>(self);
}
void RectTransform_INTERNAL_get_rect(MorlatObject* self, Rectf* result)
{
    *result = SelfRectTransform(self).GetRect();
}
void RectTransform_INTERNAL_get_anchorMin(MorlatObject* self, Vector2f* result)
{
    *result = SelfRectTransform(self).GetAnchorMin();
}
void RectTransform_INTERNAL_set_anchorMin(MorlatObject* self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMin(*value);
}
void RectTransform_INTERNAL_get_anchorMax(MorlatObject* self, Vector2f* result)
{
    *result = SelfRectTransform(self).GetAnchorMax();
}
void RectTransform_INTERNAL_set_anchorMax(MorlatObject* self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMax(*value);
}
void RectTransform_INTERNAL_get_anchoredPosition(MorlatObject* self, Vector2f* result)
{
    *result = SelfRectTransform(self).GetAnchoredPosition();
}
void RectTransform_INTERNAL_set_anchoredPosition(MorlatObject* self, const Vector2f* value)
{
    SelfRectTransform(self).SetAnchoredPosition(*value);
}
void RectTransform_INTERNAL_get_sizeDelta(MorlatObject* self, Vector2f* result)
{
    *result = SelfRectTransform(self).GetSizeDelta();
}
void RectTransform_INTERNAL_set_sizeDelta(MorlatObject* self, const Vector2f* value)
{
    SelfRectTransform(self).SetSizeDelta(*value);
}
void RectTransform_INTERNAL_get_pivot(MorlatObject* self, Vector2f* result)
{
    *result = SelfRectTransform(self).GetPivot();
}
void RectTransform_INTERNAL_set_pivot(MorlatObject* self, const Vector2f* value)
{
    SelfRectTransform(self).SetPivot(*value);
}

#define VEMRO_TRANSFORM_CALL(name) morlat::InternalCall("VemroEngine.Transform::" #name, &Transform_##name)
#define VEMRO_RECT_TRANSFORM_CALL(name)                                                                      \
    morlat::InternalCall("VemroEngine.RectTransform::" #name, &RectTransform_##name)
const morlat::InternalCallEntry kTransformInternalCalls[] = {
    VEMRO_TRANSFORM_CALL(INTERNAL_get_position),
    VEMRO_TRANSFORM_CALL(INTERNAL_set_position),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_localPosition),
    VEMRO_TRANSFORM_CALL(INTERNAL_set_localPosition),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_rotation),
    VEMRO_TRANSFORM_CALL(INTERNAL_set_rotation),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_localRotation),
    VEMRO_TRANSFORM_CALL(INTERNAL_set_localRotation),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_localScale),
    VEMRO_TRANSFORM_CALL(INTERNAL_set_localScale),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_lossyScale),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_worldToLocalMatrix),
    VEMRO_TRANSFORM_CALL(INTERNAL_get_localToWorldMatrix),
    VEMRO_TRANSFORM_CALL(INTERNAL_CALL_TransformDirection),
    VEMRO_TRANSFORM_CALL(INTERNAL_CALL_InverseTransformDirection),
    VEMRO_TRANSFORM_CALL(INTERNAL_CALL_TransformPoint),
    VEMRO_TRANSFORM_CALL(INTERNAL_CALL_InverseTransformPoint),
    VEMRO_TRANSFORM_CALL(INTERNAL_CALL_LookAt),
    VEMRO_TRANSFORM_CALL(get_parentInternal),
    VEMRO_TRANSFORM_CALL(set_parentInternal),
    VEMRO_TRANSFORM_CALL(SetParent),
    VEMRO_TRANSFORM_CALL(get_childCount),
    VEMRO_TRANSFORM_CALL(GetChild),
    VEMRO_TRANSFORM_CALL(DetachChildren),
    VEMRO_TRANSFORM_CALL(SetAsFirstSibling),
    VEMRO_TRANSFORM_CALL(Find),
    VEMRO_TRANSFORM_CALL(IsChildOf),
    VEMRO_TRANSFORM_CALL(get_hasChanged),
    VEMRO_TRANSFORM_CALL(set_hasChanged),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_rect),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_anchorMin),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_set_anchorMin),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_anchorMax),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_set_anchorMax),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_anchoredPosition),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_set_anchoredPosition),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_sizeDelta),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_set_sizeDelta),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_get_pivot),
    VEMRO_RECT_TRANSFORM_CALL(INTERNAL_set_pivot),
};
#undef VEMRO_TRANSFORM_CALL
#undef VEMRO_RECT_TRANSFORM_CALL
} // namespace

InternalCallTable GetTransformBindingsTable() noexcept
{
    return InternalCallTable{kTransformInternalCalls, std::size(kTransformInternalCalls)};
}
