#pragma once
// The managed rect transform in its least form and the walk over a transform's children (the
// transform itself is with the other engine object bases): each member forwards to its internal
// call, which owns every check (a destroyed transform raises there). Main thread.
#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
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

    class ReapplyDrivenProperties;
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    // Also the index into a Vector2: 0 is x, 1 is y.
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // Each setter moves the element's edge while the opposite edge stays where it is.
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);
    // Null or fewer than four elements only logs; the rectangle is read once.
    void GetLocalCorners(morlat::Ref<morlat::Array<Vector3>> fourCornersArray);
    void GetWorldCorners(morlat::Ref<morlat::Array<Vector3>> fourCornersArray);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // (0, 0) when the parent is no live rect transform.
    Vector2 GetParentSize();

    // Any thread may add or remove a listener.
    static void add_reapplyDrivenProperties(morlat::Ref<ReapplyDrivenProperties> value);
    static void remove_reapplyDrivenProperties(morlat::Ref<ReapplyDrivenProperties> value);
    // Native layout calls this after it loaded a rect transform, so that managed layout reapplies
    // what it drives.
    static void SendReapplyDrivenProperties(morlat::Ref<RectTransform> driven);

    static morlat::Ref<ReapplyDrivenProperties> reapplyDrivenProperties;
};

// (the driven rect transform), no result.
class RectTransform::ReapplyDrivenProperties final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(ReapplyDrivenProperties, System::MulticastDelegate, RectTransform,
                        "ReapplyDrivenProperties")
    ReapplyDrivenProperties() = default;
    void Invoke(morlat::Ref<RectTransform> driven)
    {
        morlat::Invoke(morlat::Ref<System::Delegate>(this), driven);
    }
};

} // namespace VemroEngine

// The runtime has no nested value classes: the edge and the axis are registered beside the class.
MORLAT_ENUM(VemroEngine::RectTransform::Edge, "VemroEngine.dll", "VemroEngine", "Edge");
MORLAT_ENUM(VemroEngine::RectTransform::Axis, "VemroEngine.dll", "VemroEngine", "Axis");
