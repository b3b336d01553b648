#pragma once
// The managed rect transform in its least form and the walk over a transform's children (the
// transform itself is with the other engine object bases): each member forwards to its internal
// call, which owns every check (a destroyed transform raises there). Main thread.
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{

// Walks the direct children by index and asks for the count at every step, so that a child
// re-parented away during the walk ends it early instead of failing.
class TransformEnumerator final : public System::Object, public System::Collections::IEnumerator
{
    MORLAT_NESTED_CLASS(TransformEnumerator, System::Object, Transform, "Enumerator")
    MORLAT_INTERFACES(TransformEnumerator, System::Collections::IEnumerator);
    MORLAT_MEMBERS(TransformEnumerator);
    explicit TransformEnumerator(morlat::Ref<Transform> outer) noexcept : outer(outer) {}

    bool MoveNext() override;
    // Raises "Transform child out of bounds" before the first step and after the last.
    morlat::Ref<System::Object> get_Current() override;
    void Reset() override { currentIndex = -1; }

    morlat::Ref<Transform> outer;
    int32_t currentIndex = -1;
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
