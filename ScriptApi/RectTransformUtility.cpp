#include "ScriptApi/RectTransformUtility.h"

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<bool (*)(System::Object*, const Vector2f*, System::Object*)> gRectUtilityCallContains(
    "VemroEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(VemroEngine.RectTransform,"
    "VemroEngine.Vector2&,VemroEngine.Camera)");
WrapperSlot<void (*)(const Vector2f*, System::Object*, System::Object*, Vector2f*)>
    gRectUtilityCallAdjustPoint(
        "VemroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(VemroEngine.Vector2&,"
        "VemroEngine.Transform,VemroEngine.Canvas,VemroEngine.Vector2&)");
WrapperSlot<void (*)(System::Object*, System::Object*, Rectf*)> gRectUtilityCallAdjustRect(
    "VemroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(VemroEngine.RectTransform,"
    "VemroEngine.Canvas,VemroEngine.Rect&)");
} // namespace

Ray RectTransformUtility::ScreenPointToRay(morlat::Ref<Camera> cam, Vector2 screenPos)
{
    if (VemroEngine::Object::op_Implicit(cam))
        return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f));
    return Ray(Vector3(screenPos.x, screenPos.y, -100.0f), Vector3(0.0f, 0.0f, 1.0f));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(morlat::Ref<RectTransform> rect,
                                                              Vector2 screenPoint, morlat::Ref<Camera> cam,
                                                              Vector3& worldPoint)
{
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    const Vector3 normal = rect->get_rotation() * Vector3(0.0f, 0.0f, -1.0f);
    const Plane plane(normal, rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.get_origin() + ray.get_direction() * enter;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(morlat::Ref<RectTransform> rect,
                                                              Vector2 screenPoint, morlat::Ref<Camera> cam,
                                                              Vector2& localPoint)
{
    localPoint = Vector2(0.0f, 0.0f);
    Vector3 worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    localPoint = Vector2(rect->InverseTransformPoint(worldPoint));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(morlat::Ref<RectTransform> rect, Vector2 screenPoint,
                                                        morlat::Ref<Camera> cam)
{
    const Vector2f point = SameLayout<Vector2f>(screenPoint);
    return gRectUtilityCallContains.Get()(rect.Get(), &point, cam.Get());
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, morlat::Ref<Transform> elementTransform,
                                               morlat::Ref<Canvas> canvas)
{
    const Vector2f in = SameLayout<Vector2f>(point);
    Vector2f out(0.0f, 0.0f);
    gRectUtilityCallAdjustPoint.Get()(&in, elementTransform.Get(), canvas.Get(), &out);
    return SameLayout<Vector2>(out);
}

Rect RectTransformUtility::PixelAdjustRect(morlat::Ref<RectTransform> rectTransform,
                                           morlat::Ref<Canvas> canvas)
{
    return SameLayout<Rect>(
        CallWithValueResult<Rectf>(gRectUtilityCallAdjustRect, rectTransform.Get(), canvas.Get()));
}

void RectTransformUtility::FlipLayoutOnAxis(morlat::Ref<RectTransform> rect, int32_t axis,
                                            bool keepPositioning, bool recursive)
{
    if (!VemroEngine::Object::op_Implicit(rect))
        return;
    if (recursive)
    {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            morlat::Ref<RectTransform> child = morlat::As<RectTransform>(rect->GetChild(i));
            if (VemroEngine::Object::op_Implicit(child))
                FlipLayoutOnAxis(child, axis, false, true);
        }
    }
    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(morlat::Ref<RectTransform> rect, bool keepPositioning,
                                          bool recursive)
{
    if (!VemroEngine::Object::op_Implicit(rect))
        return;
    if (recursive)
    {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            morlat::Ref<RectTransform> child = morlat::As<RectTransform>(rect->GetChild(i));
            if (VemroEngine::Object::op_Implicit(child))
                FlipLayoutAxes(child, false, true);
        }
    }
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::RectTransformUtility, r)
{
    r.method("ScreenPointToRay", &RectTransformUtility::ScreenPointToRay);
    r.method("ScreenPointToWorldPointInRectangle", &RectTransformUtility::ScreenPointToWorldPointInRectangle);
    r.method("ScreenPointToLocalPointInRectangle", &RectTransformUtility::ScreenPointToLocalPointInRectangle);
    r.method("RectangleContainsScreenPoint", &RectTransformUtility::RectangleContainsScreenPoint);
    r.method("PixelAdjustPoint", &RectTransformUtility::PixelAdjustPoint);
    r.method("PixelAdjustRect", &RectTransformUtility::PixelAdjustRect);
    r.method("FlipLayoutOnAxis", &RectTransformUtility::FlipLayoutOnAxis);
    r.method("FlipLayoutAxes", &RectTransformUtility::FlipLayoutAxes);
    r.method("GetTransposed", &RectTransformUtility::GetTransposed);
}
