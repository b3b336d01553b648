#include "ScriptApi/Transform.h"

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/AtomicEvent.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
// The internal calls' own signatures: values cross as the engine's structs of the same layout.
typedef void (*TransformGetVector3)(System::Object*, Vector3f*);
typedef void (*TransformSetVector3)(System::Object*, const Vector3f*);
typedef void (*TransformGetQuaternion)(System::Object*, Quaternionf*);
typedef void (*TransformSetQuaternion)(System::Object*, const Quaternionf*);
typedef void (*TransformGetMatrix)(System::Object*, Matrix4x4f*);
typedef void (*TransformConvert)(System::Object*, const Vector3f*, Vector3f*);
typedef void (*RectGetVector2)(System::Object*, Vector2f*);
typedef void (*RectSetVector2)(System::Object*, const Vector2f*);

WrapperSlot<TransformGetVector3>
    gTransformCallGetPosition("VemroEngine.Transform::INTERNAL_get_position(VemroEngine.Vector3&)");
WrapperSlot<TransformSetVector3>
    gTransformCallSetPosition("VemroEngine.Transform::INTERNAL_set_position(VemroEngine.Vector3&)");
WrapperSlot<TransformGetVector3>
    gTransformCallGetLocalPosition("VemroEngine.Transform::INTERNAL_get_localPosition(VemroEngine.Vector3&)");
WrapperSlot<TransformSetVector3>
    gTransformCallSetLocalPosition("VemroEngine.Transform::INTERNAL_set_localPosition(VemroEngine.Vector3&)");
WrapperSlot<TransformGetQuaternion>
    gTransformCallGetRotation("VemroEngine.Transform::INTERNAL_get_rotation(VemroEngine.Quaternion&)");
WrapperSlot<TransformSetQuaternion>
    gTransformCallSetRotation("VemroEngine.Transform::INTERNAL_set_rotation(VemroEngine.Quaternion&)");
WrapperSlot<TransformGetQuaternion> gTransformCallGetLocalRotation(
    "VemroEngine.Transform::INTERNAL_get_localRotation(VemroEngine.Quaternion&)");
WrapperSlot<TransformSetQuaternion> gTransformCallSetLocalRotation(
    "VemroEngine.Transform::INTERNAL_set_localRotation(VemroEngine.Quaternion&)");
WrapperSlot<TransformGetVector3>
    gTransformCallGetLocalScale("VemroEngine.Transform::INTERNAL_get_localScale(VemroEngine.Vector3&)");
WrapperSlot<TransformSetVector3>
    gTransformCallSetLocalScale("VemroEngine.Transform::INTERNAL_set_localScale(VemroEngine.Vector3&)");
WrapperSlot<TransformGetVector3>
    gTransformCallGetLossyScale("VemroEngine.Transform::INTERNAL_get_lossyScale(VemroEngine.Vector3&)");
WrapperSlot<TransformGetMatrix> gTransformCallGetWorldToLocal(
    "VemroEngine.Transform::INTERNAL_get_worldToLocalMatrix(VemroEngine.Matrix4x4&)");
WrapperSlot<TransformGetMatrix> gTransformCallGetLocalToWorld(
    "VemroEngine.Transform::INTERNAL_get_localToWorldMatrix(VemroEngine.Matrix4x4&)");
WrapperSlot<TransformConvert>
    gTransformCallTransformDirection("VemroEngine.Transform::INTERNAL_CALL_TransformDirection("
                                     "VemroEngine.Transform,VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<TransformConvert> gTransformCallInverseTransformDirection(
    "VemroEngine.Transform::INTERNAL_CALL_InverseTransformDirection("
    "VemroEngine.Transform,VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<TransformConvert>
    gTransformCallTransformPoint("VemroEngine.Transform::INTERNAL_CALL_TransformPoint("
                                 "VemroEngine.Transform,VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<TransformConvert>
    gTransformCallInverseTransformPoint("VemroEngine.Transform::INTERNAL_CALL_InverseTransformPoint("
                                        "VemroEngine.Transform,VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<void (*)(System::Object*, const Vector3f*, const Vector3f*)> gTransformCallLookAt(
    "VemroEngine.Transform::INTERNAL_CALL_LookAt(VemroEngine.Transform,VemroEngine.Vector3&,"
    "VemroEngine.Vector3&)");
WrapperSlot<System::Object* (*)(System::Object*)>
    gTransformCallGetParent("VemroEngine.Transform::get_parentInternal()");
WrapperSlot<void (*)(System::Object*, System::Object*)>
    gTransformCallSetParentInternal("VemroEngine.Transform::set_parentInternal(VemroEngine.Transform)");
WrapperSlot<void (*)(System::Object*, System::Object*, bool)>
    gTransformCallSetParent("VemroEngine.Transform::SetParent(VemroEngine.Transform,System.Boolean)");
WrapperSlot<int32_t (*)(System::Object*)>
    gTransformCallGetChildCount("VemroEngine.Transform::get_childCount()");
WrapperSlot<System::Object* (*)(System::Object*, int32_t)>
    gTransformCallGetChild("VemroEngine.Transform::GetChild(System.Int32)");
WrapperSlot<void (*)(System::Object*)>
    gTransformCallDetachChildren("VemroEngine.Transform::DetachChildren()");
WrapperSlot<void (*)(System::Object*)>
    gTransformCallSetAsFirstSibling("VemroEngine.Transform::SetAsFirstSibling()");
WrapperSlot<System::Object* (*)(System::Object*, System::String*)>
    gTransformCallFind("VemroEngine.Transform::Find(System.String)");
WrapperSlot<bool (*)(System::Object*, System::Object*)>
    gTransformCallIsChildOf("VemroEngine.Transform::IsChildOf(VemroEngine.Transform)");
WrapperSlot<bool (*)(System::Object*)> gTransformCallGetHasChanged("VemroEngine.Transform::get_hasChanged()");
WrapperSlot<void (*)(System::Object*, bool)>
    gTransformCallSetHasChanged("VemroEngine.Transform::set_hasChanged(System.Boolean)");

WrapperSlot<void (*)(System::Object*, Rectf*)>
    gTransformCallGetRect("VemroEngine.RectTransform::INTERNAL_get_rect(VemroEngine.Rect&)");
WrapperSlot<RectGetVector2>
    gTransformCallGetAnchorMin("VemroEngine.RectTransform::INTERNAL_get_anchorMin(VemroEngine.Vector2&)");
WrapperSlot<RectSetVector2>
    gTransformCallSetAnchorMin("VemroEngine.RectTransform::INTERNAL_set_anchorMin(VemroEngine.Vector2&)");
WrapperSlot<RectGetVector2>
    gTransformCallGetAnchorMax("VemroEngine.RectTransform::INTERNAL_get_anchorMax(VemroEngine.Vector2&)");
WrapperSlot<RectSetVector2>
    gTransformCallSetAnchorMax("VemroEngine.RectTransform::INTERNAL_set_anchorMax(VemroEngine.Vector2&)");
WrapperSlot<RectGetVector2> gTransformCallGetAnchoredPosition(
    "VemroEngine.RectTransform::INTERNAL_get_anchoredPosition(VemroEngine.Vector2&)");
WrapperSlot<RectSetVector2> gTransformCallSetAnchoredPosition(
    "VemroEngine.RectTransform::INTERNAL_set_anchoredPosition(VemroEngine.Vector2&)");
WrapperSlot<RectGetVector2>
    gTransformCallGetSizeDelta("VemroEngine.RectTransform::INTERNAL_get_sizeDelta(VemroEngine.Vector2&)");
WrapperSlot<RectSetVector2>
    gTransformCallSetSizeDelta("VemroEngine.RectTransform::INTERNAL_set_sizeDelta(VemroEngine.Vector2&)");
WrapperSlot<RectGetVector2>
    gTransformCallGetPivot("VemroEngine.RectTransform::INTERNAL_get_pivot(VemroEngine.Vector2&)");
WrapperSlot<RectSetVector2>
    gTransformCallSetPivot("VemroEngine.RectTransform::INTERNAL_set_pivot(VemroEngine.Vector2&)");

morlat::Ref<Transform> TransformWrapperResult(System::Object* twin)
{
    return morlat::Ref<Transform>(static_cast<Transform*>(twin));
}

template <class Managed, class Engine, class F>
Managed TransformReadValue(WrapperSlot<F>& slot, System::Object* self)
{
    return SameLayout<Managed>(CallWithValueResult<Engine>(slot, self));
}

template <class Engine, class Managed, class F>
void TransformWriteValue(WrapperSlot<F>& slot, System::Object* self, const Managed& value)
{
    CallWithValueArgument(slot, self, SameLayout<Engine>(value));
}

Vector3 TransformConvertVector(WrapperSlot<TransformConvert>& slot, System::Object* self, Vector3 value)
{
    const Vector3f in = SameLayout<Vector3f>(value);
    return SameLayout<Vector3>(CallWithValueResult<Vector3f>(slot, self, &in));
}
} // namespace

Vector3 Transform::get_position()
{
    return TransformReadValue<Vector3, Vector3f>(gTransformCallGetPosition, this);
}
void Transform::set_position(Vector3 value)
{
    TransformWriteValue<Vector3f>(gTransformCallSetPosition, this, value);
}
Vector3 Transform::get_localPosition()
{
    return TransformReadValue<Vector3, Vector3f>(gTransformCallGetLocalPosition, this);
}
void Transform::set_localPosition(Vector3 value)
{
    TransformWriteValue<Vector3f>(gTransformCallSetLocalPosition, this, value);
}
Quaternion Transform::get_rotation()
{
    return TransformReadValue<Quaternion, Quaternionf>(gTransformCallGetRotation, this);
}
void Transform::set_rotation(Quaternion value)
{
    TransformWriteValue<Quaternionf>(gTransformCallSetRotation, this, value);
}
Quaternion Transform::get_localRotation()
{
    return TransformReadValue<Quaternion, Quaternionf>(gTransformCallGetLocalRotation, this);
}
void Transform::set_localRotation(Quaternion value)
{
    TransformWriteValue<Quaternionf>(gTransformCallSetLocalRotation, this, value);
}
Vector3 Transform::get_localEulerAngles()
{
    return get_localRotation().get_eulerAngles();
}
void Transform::set_localEulerAngles(Vector3 value)
{
    set_localRotation(Quaternion::Euler(value));
}
Vector3 Transform::get_right()
{
    return get_rotation() * Vector3(1.0f, 0.0f, 0.0f);
}
Vector3 Transform::get_up()
{
    return get_rotation() * Vector3(0.0f, 1.0f, 0.0f);
}
Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}
Vector3 Transform::get_localScale()
{
    return TransformReadValue<Vector3, Vector3f>(gTransformCallGetLocalScale, this);
}
void Transform::set_localScale(Vector3 value)
{
    TransformWriteValue<Vector3f>(gTransformCallSetLocalScale, this, value);
}
Vector3 Transform::get_lossyScale()
{
    return TransformReadValue<Vector3, Vector3f>(gTransformCallGetLossyScale, this);
}
Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return TransformReadValue<Matrix4x4, Matrix4x4f>(gTransformCallGetWorldToLocal, this);
}
Matrix4x4 Transform::get_localToWorldMatrix()
{
    return TransformReadValue<Matrix4x4, Matrix4x4f>(gTransformCallGetLocalToWorld, this);
}
Vector3 Transform::TransformDirection(Vector3 direction)
{
    return TransformConvertVector(gTransformCallTransformDirection, this, direction);
}
Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return TransformConvertVector(gTransformCallInverseTransformDirection, this, direction);
}
Vector3 Transform::TransformPoint(Vector3 position)
{
    return TransformConvertVector(gTransformCallTransformPoint, this, position);
}
Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return TransformConvertVector(gTransformCallInverseTransformPoint, this, position);
}
Vector3 Transform::TransformPoint(float x, float y, float z)
{
    return TransformPoint(Vector3{x, y, z});
}
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    const Vector3 position = get_position();
    const Vector3 step = relativeTo == Space::Self ? TransformDirection(translation) : translation;
    set_position(Vector3{position.x + step.x, position.y + step.y, position.z + step.z});
}
void Transform::Translate(float x, float y, float z, Space relativeTo)
{
    Translate(Vector3{x, y, z}, relativeTo);
}
void Transform::LookAt(morlat::Ref<Transform> target, Vector3 worldUp)
{
    if (Object::op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}
void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    const Vector3f target = SameLayout<Vector3f>(worldPosition);
    const Vector3f up = SameLayout<Vector3f>(worldUp);
    gTransformCallLookAt.Get()(this, &target, &up);
}
morlat::Ref<Transform> Transform::get_parent()
{
    return get_parentInternal();
}
void Transform::set_parent(morlat::Ref<Transform> value)
{
    // Exactly the rect transform: its layout is what gets lost when parented without SetParent.
    if (GetClass() == RectTransform::StaticClass())
        Debug::LogWarning(
            MORLAT_LITERAL(u"A rect transform got its parent through the parent property: SetParent with "
                           u"worldPositionStays false would have kept its local layout."),
            morlat::Ref<VemroEngine::Object>(this));
    set_parentInternal(value);
}
morlat::Ref<Transform> Transform::get_parentInternal()
{
    return TransformWrapperResult(gTransformCallGetParent.Get()(this));
}
void Transform::set_parentInternal(morlat::Ref<Transform> value)
{
    gTransformCallSetParentInternal.Get()(this, value.Get());
}
void Transform::SetParent(morlat::Ref<Transform> parent)
{
    SetParent(parent, true);
}
void Transform::SetParent(morlat::Ref<Transform> parent, bool worldPositionStays)
{
    gTransformCallSetParent.Get()(this, parent.Get(), worldPositionStays);
}
int32_t Transform::get_childCount()
{
    return gTransformCallGetChildCount.Get()(this);
}
morlat::Ref<Transform> Transform::GetChild(int32_t index)
{
    return TransformWrapperResult(gTransformCallGetChild.Get()(this, index));
}
void Transform::DetachChildren()
{
    gTransformCallDetachChildren.Get()(this);
}
void Transform::SetAsFirstSibling()
{
    gTransformCallSetAsFirstSibling.Get()(this);
}
morlat::Ref<Transform> Transform::Find(morlat::Ref<System::String> name)
{
    return TransformWrapperResult(gTransformCallFind.Get()(this, name.Get()));
}
bool Transform::IsChildOf(morlat::Ref<Transform> parent)
{
    return gTransformCallIsChildOf.Get()(this, parent.Get());
}
bool Transform::get_hasChanged()
{
    return gTransformCallGetHasChanged.Get()(this);
}
void Transform::set_hasChanged(bool value)
{
    gTransformCallSetHasChanged.Get()(this, value);
}
morlat::Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    return morlat::New<TransformEnumerator>(morlat::Ref<Transform>(this));
}

bool TransformEnumerator::MoveNext()
{
    const int32_t childCount = outer->get_childCount();
    return ++currentIndex < childCount;
}
morlat::Ref<System::Object> TransformEnumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}

Rect RectTransform::get_rect()
{
    return TransformReadValue<Rect, Rectf>(gTransformCallGetRect, this);
}
Vector2 RectTransform::get_anchorMin()
{
    return TransformReadValue<Vector2, Vector2f>(gTransformCallGetAnchorMin, this);
}
void RectTransform::set_anchorMin(Vector2 value)
{
    TransformWriteValue<Vector2f>(gTransformCallSetAnchorMin, this, value);
}
Vector2 RectTransform::get_anchorMax()
{
    return TransformReadValue<Vector2, Vector2f>(gTransformCallGetAnchorMax, this);
}
void RectTransform::set_anchorMax(Vector2 value)
{
    TransformWriteValue<Vector2f>(gTransformCallSetAnchorMax, this, value);
}
Vector2 RectTransform::get_anchoredPosition()
{
    return TransformReadValue<Vector2, Vector2f>(gTransformCallGetAnchoredPosition, this);
}
void RectTransform::set_anchoredPosition(Vector2 value)
{
    TransformWriteValue<Vector2f>(gTransformCallSetAnchoredPosition, this, value);
}
Vector2 RectTransform::get_sizeDelta()
{
    return TransformReadValue<Vector2, Vector2f>(gTransformCallGetSizeDelta, this);
}
void RectTransform::set_sizeDelta(Vector2 value)
{
    TransformWriteValue<Vector2f>(gTransformCallSetSizeDelta, this, value);
}
Vector2 RectTransform::get_pivot()
{
    return TransformReadValue<Vector2, Vector2f>(gTransformCallGetPivot, this);
}
void RectTransform::set_pivot(Vector2 value)
{
    TransformWriteValue<Vector2f>(gTransformCallSetPivot, this, value);
}

morlat::Ref<RectTransform::ReapplyDrivenProperties> RectTransform::reapplyDrivenProperties;

void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}
void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 offset =
        value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}
void RectTransform::GetLocalCorners(morlat::Ref<morlat::Array<Vector3>> fourCornersArray)
{
    if (fourCornersArray.IsNull() || fourCornersArray->get_Length() < 4)
    {
        Debug::LogError(
            MORLAT_LITERAL(u"Calling GetLocalCorners with an array that is null or has less than 4 "
                           u"elements."));
        return;
    }
    const Rect rect = get_rect();
    const float left = rect.x;
    const float bottom = rect.y;
    const float right = rect.x + rect.width;
    const float top = rect.y + rect.height;
    (*fourCornersArray)[0] = Vector3(left, bottom, 0.0f);
    (*fourCornersArray)[1] = Vector3(left, top, 0.0f);
    (*fourCornersArray)[2] = Vector3(right, top, 0.0f);
    (*fourCornersArray)[3] = Vector3(right, bottom, 0.0f);
}
void RectTransform::GetWorldCorners(morlat::Ref<morlat::Array<Vector3>> fourCornersArray)
{
    if (fourCornersArray.IsNull() || fourCornersArray->get_Length() < 4)
    {
        Debug::LogError(
            MORLAT_LITERAL(u"Calling GetWorldCorners with an array that is null or has less than 4 "
                           u"elements."));
        return;
    }
    GetLocalCorners(fourCornersArray);
    morlat::Ref<Transform> transform = get_transform();
    for (int32_t i = 0; i < 4; ++i)
        (*fourCornersArray)[i] = transform->TransformPoint((*fourCornersArray)[i]);
}
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool far = edge == Edge::Top || edge == Edge::Right;
    const float anchor = far ? 1.0f : 0.0f;

    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);
    Vector2 position = get_anchoredPosition();
    const Vector2 pivot = get_pivot();
    position.set_Item(axis, far ? -inset - (1.0f - pivot.get_Item(axis)) * size
                                : inset + size * pivot.get_Item(axis));
    set_anchoredPosition(position);
}
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int32_t index = int32_t(axis);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(index, size - GetParentSize().get_Item(index) *
                                         (get_anchorMax().get_Item(index) - get_anchorMin().get_Item(index)));
    set_sizeDelta(sizeDelta);
}
Vector2 RectTransform::GetParentSize()
{
    morlat::Ref<RectTransform> parent = morlat::As<RectTransform>(get_parent());
    if (!Object::op_Implicit(parent))
        return Vector2(0.0f, 0.0f);
    const Rect rect = parent->get_rect();
    return Vector2(rect.width, rect.height);
}
void RectTransform::add_reapplyDrivenProperties(morlat::Ref<ReapplyDrivenProperties> value)
{
    AtomicEventAdd(reapplyDrivenProperties, value);
}
void RectTransform::remove_reapplyDrivenProperties(morlat::Ref<ReapplyDrivenProperties> value)
{
    AtomicEventRemove(reapplyDrivenProperties, value);
}
void RectTransform::SendReapplyDrivenProperties(morlat::Ref<RectTransform> driven)
{
    morlat::Ref<ReapplyDrivenProperties> listeners = ReadEventField(reapplyDrivenProperties);
    if (!listeners.IsNull())
        listeners->Invoke(driven);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Transform, r)
{
    r.property("position", &Transform::get_position, &Transform::set_position);
    r.property("localPosition", &Transform::get_localPosition, &Transform::set_localPosition);
    r.property("rotation", &Transform::get_rotation, &Transform::set_rotation);
    r.property("localRotation", &Transform::get_localRotation, &Transform::set_localRotation);
    r.property("localEulerAngles", &Transform::get_localEulerAngles, &Transform::set_localEulerAngles);
    r.property("right", &Transform::get_right);
    r.property("up", &Transform::get_up);
    r.property("forward", &Transform::get_forward);
    r.property("localScale", &Transform::get_localScale, &Transform::set_localScale);
    r.property("lossyScale", &Transform::get_lossyScale);
    r.property("worldToLocalMatrix", &Transform::get_worldToLocalMatrix);
    r.property("localToWorldMatrix", &Transform::get_localToWorldMatrix);
    r.property("parent", &Transform::get_parent, &Transform::set_parent);
    r.property("childCount", &Transform::get_childCount);
    r.property("hasChanged", &Transform::get_hasChanged, &Transform::set_hasChanged);
    r.method("TransformDirection", &Transform::TransformDirection);
    r.method("InverseTransformDirection", &Transform::InverseTransformDirection);
    r.method("TransformPoint", static_cast<Vector3 (Transform::*)(Vector3)>(&Transform::TransformPoint));
    r.method("InverseTransformPoint", &Transform::InverseTransformPoint);
    r.method("LookAt", static_cast<void (Transform::*)(Vector3, Vector3)>(&Transform::LookAt));
    r.method("SetParent",
             static_cast<void (Transform::*)(morlat::Ref<Transform>, bool)>(&Transform::SetParent));
    r.method("GetEnumerator", &Transform::GetEnumerator);
    r.method("GetChild", &Transform::GetChild);
    r.method("DetachChildren", &Transform::DetachChildren);
    r.method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
    r.method("Find", &Transform::Find);
    r.method("IsChildOf", &Transform::IsChildOf);
}
MORLAT_DESCRIBE(VemroEngine::RectTransform, r)
{
    r.property("rect", &RectTransform::get_rect);
    r.property("anchorMin", &RectTransform::get_anchorMin, &RectTransform::set_anchorMin);
    r.property("anchorMax", &RectTransform::get_anchorMax, &RectTransform::set_anchorMax);
    r.property("anchoredPosition", &RectTransform::get_anchoredPosition,
               &RectTransform::set_anchoredPosition);
    r.property("sizeDelta", &RectTransform::get_sizeDelta, &RectTransform::set_sizeDelta);
    r.property("pivot", &RectTransform::get_pivot, &RectTransform::set_pivot);
    r.method("set_offsetMin", &RectTransform::set_offsetMin);
    r.method("set_offsetMax", &RectTransform::set_offsetMax);
    r.method("GetLocalCorners", &RectTransform::GetLocalCorners);
    r.method("GetWorldCorners", &RectTransform::GetWorldCorners);
    r.method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge);
    r.method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
    r.method("GetParentSize", &RectTransform::GetParentSize);
    r.staticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties);
    r.method("add_reapplyDrivenProperties", &RectTransform::add_reapplyDrivenProperties);
    r.method("remove_reapplyDrivenProperties", &RectTransform::remove_reapplyDrivenProperties);
    r.method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
}
MORLAT_DESCRIBE(VemroEngine::TransformEnumerator, r)
{
    r.field("outer", &TransformEnumerator::outer);
    r.field("currentIndex", &TransformEnumerator::currentIndex);
    r.method("MoveNext", &TransformEnumerator::MoveNext);
    r.method("get_Current", &TransformEnumerator::get_Current);
    r.method("Reset", &TransformEnumerator::Reset);
}
