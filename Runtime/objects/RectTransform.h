#pragma once
// The Transform of user-interface objects: a rectangle placed inside the father's rectangle by
// anchors, an anchored position, a size delta and a pivot. The rectangle decides the local x and
// y; moving the Transform by its position moves the anchored position instead. A change of the
// rectangle updates the child rect transforms and tells the game object
// ("OnRectTransformDimensionsChange"). The rectangle is cached and recomputed lazily.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Transform.h"

// Equal within 10 units in the last place, component by component; +0 and -0 are equal, other
// values of different sign are not.
bool CompareApproximately(const Vector2f& a, const Vector2f& b) noexcept;

namespace UI
{
class RectTransform : public Transform
{
public:
    explicit RectTransform(MemLabelIdentifier label) noexcept;
    ~RectTransform() noexcept override {}

    void AfterLoad(int mode) noexcept override;
    void Reset() noexcept override;
    void ResetInContext() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    void Deactivate(int operation) noexcept override;
    void ResetLayoutToDefaults() noexcept override;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    const Rectf& GetRect() noexcept;
    const Vector2f& GetAnchorMin() const noexcept { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const noexcept { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const noexcept { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const noexcept { return m_SizeDelta; }
    const Vector2f& GetPivot() const noexcept { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value) noexcept;
    void SetAnchorMax(const Vector2f& value) noexcept;
    void SetAnchoredPosition(const Vector2f& value) noexcept;
    void SetSizeDelta(const Vector2f& value) noexcept;
    void SetPivot(const Vector2f& value) noexcept;
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) noexcept
    {
        m_AnchoredPosition = value;
    }

    void UpdateRectTransform(bool notify) noexcept;
    // The world position, and the rectangle's size in `size`.
    Vector3f GetWorldPositionAndRectSize(Vector2f& size) noexcept;
    // After a change of father: size delta and anchored position are adjusted so that the world
    // position and the size stay.
    void RestoreWorldPositionAndSize(const Vector3f& position, const Vector2f& size, bool notify) noexcept;
    // Lets scripts that drive this rectangle's properties apply them again, through the scripting
    // bridge's hook; nothing while no hook is installed.
    void SendReapplyDrivenProperties() noexcept;

    // The handler of "OnTransformChanged", with the change flags.
    void OnTransformChanged(uint32_t flags) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    enum
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2,
    };
    Rectf GetRectInParentSpace() noexcept;
    uint32_t RecomputeRect() noexcept;
    void SetAndUpdate(Vector2f& field, const Vector2f& value) noexcept;

    Rectf m_Rect;                // 16 bytes, not serialized
    Vector2f m_AnchorMin;        // 8 bytes
    Vector2f m_AnchorMax;        // 8 bytes
    Vector2f m_AnchoredPosition; // 8 bytes
    Vector2f m_SizeDelta;        // 8 bytes
    Vector2f m_Pivot;            // 8 bytes
    bool m_RectDirty;            // 1 byte (+7 padding)

    static TypeRTTI ms_Type;
};
static_assert(sizeof(RectTransform) == 248, "Transform, the rectangle, five vectors and the dirty flag");
} // namespace UI

// Lets animation curves drive the one component of the local position the rectangle leaves free:
// "m_LocalPosition.z".
class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const noexcept override;
    void SetFloatValue(const BoundCurve& bound, float value) const noexcept override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const noexcept override {}
    int32_t GetPPtrValue(const BoundCurve& bound) const noexcept override { return 0; }
    bool GenerateBinding(const char* attributePath, bool isObjectReference,
                         GenericBinding& outBinding) const noexcept override;
    const TypeRTTI* GetValueType(const GenericBinding& binding, BoundCurve* outBound) const noexcept override;
    const char* SerializedPropertyPathToCurveAttribute(const char* path) const noexcept override;
    const char* CurveAttributeToSerializedPath(const GenericBinding& binding) const noexcept override;
};

// What ResetInContext needs of a game object's sprite renderer: whether it has one, and when its
// sprite resolves, the sprite's rectangle size, pixels per unit and bounds.
struct RectTransformSpriteInfo
{
    bool hasSpriteRenderer = false;
    bool hasSprite = false;
    Vector2f rectSize = Vector2f(0, 0);
    float pixelsToUnits = 0;
    Vector2f boundsCenter = Vector2f(0, 0);
    Vector2f boundsExtents = Vector2f(0, 0);
};
typedef RectTransformSpriteInfo (*RectTransformSpriteQuery)(GameObject& gameObject);
// The sprite module installs its query; without one no game object has a sprite renderer.
void SetRectTransformSpriteQuery(RectTransformSpriteQuery query) noexcept;

// The scripting bridge installs the call that tells scripts a rectangle's driven properties must be
// applied again (it does nothing before the script manager exists); null removes it.
typedef void (*RectTransformReapplyHook)(UI::RectTransform& rectTransform);
void SetRectTransformReapplyHook(RectTransformReapplyHook hook) noexcept;

// The binding registered with the animation module, or null when the module is absent.
const RectTransformPropertyBinding* GetRectTransformPropertyBinding() noexcept;

// Registers UI::RectTransform (class ID 224).
void RegisterRectTransformClass() noexcept;
