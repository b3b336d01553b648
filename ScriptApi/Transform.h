#pragma once
// The managed rect transform in its least form (the transform itself is with the other engine
// object bases): each member forwards to its internal call, which owns every check (a destroyed
// transform raises there). Main thread.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{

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
