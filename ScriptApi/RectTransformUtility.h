#pragma once
// Conversions between screen points, rays, world points and points in a rect transform's own
// rectangle, the layout flips, and the native pixel snapping of UI elements. Main thread.
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Camera;
class Canvas;

class RectTransformUtility final : public System::Object
{
    MORLAT_CLASS(RectTransformUtility, System::Object, "VemroEngine.dll", "VemroEngine",
                 "RectTransformUtility")
    MORLAT_MEMBERS(RectTransformUtility);
    RectTransformUtility() = default;

    // Without a camera the ray runs along +z from z = -100, as for a canvas drawn over the screen.
    static Ray ScreenPointToRay(morlat::Ref<Camera> cam, Vector2 screenPos);
    // False when the ray misses the rectangle's plane; a null rect raises NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(morlat::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   morlat::Ref<Camera> cam, Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(morlat::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   morlat::Ref<Camera> cam, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(morlat::Ref<RectTransform> rect, Vector2 screenPoint,
                                             morlat::Ref<Camera> cam);
    static Vector2 PixelAdjustPoint(Vector2 point, morlat::Ref<Transform> elementTransform,
                                    morlat::Ref<Canvas> canvas);
    static Rect PixelAdjustRect(morlat::Ref<RectTransform> rectTransform, morlat::Ref<Canvas> canvas);
    // Children are always flipped with their positions, whatever keepPositioning asks of the root.
    static void FlipLayoutOnAxis(morlat::Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                 bool recursive);
    static void FlipLayoutAxes(morlat::Ref<RectTransform> rect, bool keepPositioning, bool recursive);
    static Vector2 GetTransposed(Vector2 input) noexcept { return Vector2(input.y, input.x); }
};

} // namespace VemroEngine
