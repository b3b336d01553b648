#include "Runtime/objects/RectTransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
const char kAnimatedLocalZ[] = "m_LocalPosition.z";
const int32_t kRectTransformBindingKind = 28;

RectTransformPropertyBinding* gRectTransformBinding = nullptr;

RectTransformSpriteInfo NoSpriteRenderer(GameObject&) noexcept
{
    return RectTransformSpriteInfo();
}
RectTransformSpriteQuery gSpriteQuery = &NoSpriteRenderer;

// Sign-magnitude bit patterns, so that the difference counts units in the last place.
bool CompareFloatsWithinTenUlps(float a, float b) noexcept
{
    if (a == b)
        return true;
    int32_t ia;
    int32_t ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if ((ia < 0) != (ib < 0))
        return false;
    return std::llabs(int64_t(ia) - int64_t(ib)) <= 10;
}

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

Object* ProduceRectTransform(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(UI::RectTransform, label)(label);
}

void HandleRectTransformChanged(void* receiver, int, MessageData* data)
{
    static_cast<UI::RectTransform*>(receiver)->OnTransformChanged(data != nullptr ? uint32_t(data->data)
                                                                                  : 0u);
}

void InitializeRectTransformClass()
{
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    MessageHandler::Get().RegisterMessageCallback(UI::RectTransform::GetTypeStatic(), kTransformChanged,
                                                  &HandleRectTransformChanged, &NonObjectType::Int);
    if (IAnimation* animation = GetIAnimation())
    {
        gRectTransformBinding = VEMRO_NEW(RectTransformPropertyBinding, kMemAnimation)();
        animation->RegisterCustomBinding(UI::RectTransform::GetTypeStatic(), kRectTransformBindingKind,
                                         gRectTransformBinding);
    }
}

void CleanupRectTransformClass()
{
    if (gRectTransformBinding != nullptr)
        VEMRO_DELETE(gRectTransformBinding, kMemAnimation);
}

uint32_t AnimatedLocalZHash() noexcept
{
    return Crc32End(Crc32Update(Crc32Begin(), kAnimatedLocalZ, sizeof(kAnimatedLocalZ) - 1));
}
} // namespace

bool CompareApproximately(const Vector2f& a, const Vector2f& b) noexcept
{
    return CompareFloatsWithinTenUlps(a.x, b.x) && CompareFloatsWithinTenUlps(a.y, b.y);
}

void SetRectTransformSpriteQuery(RectTransformSpriteQuery query) noexcept
{
    gSpriteQuery = query != nullptr ? query : &NoSpriteRenderer;
}

namespace
{
RectTransformReapplyHook gReapplyHook = nullptr;
}

void SetRectTransformReapplyHook(RectTransformReapplyHook hook) noexcept
{
    gReapplyHook = hook;
}

void UI::RectTransform::SendReapplyDrivenProperties() noexcept
{
    if (gReapplyHook != nullptr)
        gReapplyHook(*this);
}

const RectTransformPropertyBinding* GetRectTransformPropertyBinding() noexcept
{
    return gRectTransformBinding;
}

namespace UI
{
TypeRTTI RectTransform::ms_Type = TYPE_RTTI_UNREGISTERED;

RectTransform::RectTransform(MemLabelIdentifier label) noexcept
    : Transform(label), m_Rect(0, 0, 0, 0), m_AnchorMin(kDefaultAnchor), m_AnchorMax(kDefaultAnchor),
      m_AnchoredPosition(0, 0), m_SizeDelta(kDefaultSizeDelta), m_Pivot(kDefaultPivot), m_RectDirty(true)
{
}

void RectTransform::Reset() noexcept
{
    Transform::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f(0, 0);
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_Rect = Rectf(0, 0, 0, 0);
    m_RectDirty = true;
}

void RectTransform::ResetLayoutToDefaults() noexcept
{
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_RectDirty = true;
    ResetInContext();
}

void RectTransform::ResetInContext() noexcept
{
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr)
        return;
    const RectTransformSpriteInfo sprite = gSpriteQuery(*owner);
    if (!sprite.hasSpriteRenderer)
        return;
    if (!sprite.hasSprite)
    {
        SetSizeDelta(Vector2f(1, 1));
        return;
    }
    // Without a positive scale there is no size to take; dividing would store infinities.
    if (!(sprite.pixelsToUnits > 0))
        return;
    const Vector2f size(sprite.rectSize.x / sprite.pixelsToUnits, sprite.rectSize.y / sprite.pixelsToUnits);
    SetSizeDelta(size);
    if (size.x != 0 && size.y != 0)
        SetPivot(Vector2f(-(sprite.boundsCenter.x - sprite.boundsExtents.x) / size.x,
                          -(sprite.boundsCenter.y - sprite.boundsExtents.y) / size.y));
}

const Rectf& RectTransform::GetRect() noexcept
{
    if (m_RectDirty)
        RecomputeRect();
    return m_Rect;
}

Rectf RectTransform::GetRectInParentSpace() noexcept
{
    Rectf parent(0, 0, 0, 0);
    if (Transform* father = GetParent())
        if (father->IsDerivedFrom(RectTransform::GetTypeStatic()))
            parent = static_cast<RectTransform*>(father)->GetRect();
    const float minX = parent.x + parent.width * m_AnchorMin.x;
    const float minY = parent.y + parent.height * m_AnchorMin.y;
    const float maxX = parent.x + parent.width * m_AnchorMax.x;
    const float maxY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

uint32_t RectTransform::RecomputeRect() noexcept
{
    uint32_t changes = 0;
    const Rectf inParent = GetRectInParentSpace();
    const Vector3f current = GetLocalPosition();
    const Vector3f required(inParent.x + inParent.width * m_Pivot.x, inParent.y + inParent.height * m_Pivot.y,
                            current.z);
    if (!(required.x == current.x && required.y == current.y && required.z == current.z))
    {
        SetLocalPositionWithoutNotification(required);
        changes |= kLocalPositionChanged;
    }
    const Rectf rect(-inParent.width * m_Pivot.x, -inParent.height * m_Pivot.y, inParent.width,
                     inParent.height);
    if (rect != m_Rect)
    {
        m_Rect = rect;
        changes |= kRectChanged;
    }
    m_RectDirty = false;
    return changes;
}

void RectTransform::UpdateRectTransform(bool notify) noexcept
{
    const uint32_t changes = RecomputeRect();
    if ((changes & kLocalPositionChanged) && notify && GetHierarchyInternal() != nullptr)
    {
        SetChangedFlags(*GetHierarchyInternal(), GetNodeIndexInternal(),
                        kPositionChanged | kPositionFromRectLayout);
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueTransformChangeIfHasChanged(*GetHierarchyInternal());
    }
    if ((changes & kRectChanged) == 0)
        return;
    for (size_t i = 0; i < GetChildrenCount(); ++i)
    {
        Transform& child = GetChild(i);
        if (child.IsDerivedFrom(RectTransform::GetTypeStatic()))
            static_cast<RectTransform&>(child).UpdateRectTransform(notify);
    }
    if (notify)
    {
        MessageData data;
        SendMessageAny(kRectTransformDimensionsChange, data);
    }
}

void RectTransform::SetAndUpdate(Vector2f& field, const Vector2f& value) noexcept
{
    if (CompareApproximately(field, value))
        return;
    field = value;
    UpdateRectTransform(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value) noexcept
{
    SetAndUpdate(m_AnchorMin, value);
}
void RectTransform::SetAnchorMax(const Vector2f& value) noexcept
{
    SetAndUpdate(m_AnchorMax, value);
}
void RectTransform::SetAnchoredPosition(const Vector2f& value) noexcept
{
    SetAndUpdate(m_AnchoredPosition, value);
}
void RectTransform::SetSizeDelta(const Vector2f& value) noexcept
{
    SetAndUpdate(m_SizeDelta, value);
}
void RectTransform::SetPivot(const Vector2f& value) noexcept
{
    SetAndUpdate(m_Pivot, value);
}

void RectTransform::OnTransformChanged(uint32_t flags) noexcept
{
    if (flags & kParentChanged)
    {
        UpdateRectTransform(true);
        return;
    }
    if ((flags & (kPositionChanged | kPositionFromRectLayout | kSiblingOrderChanged)) != kPositionChanged)
        return;
    const Rectf inParent = GetRectInParentSpace();
    const Vector3f local = GetLocalPosition();
    const Vector2f moved(m_AnchoredPosition.x + local.x - (inParent.x + inParent.width * m_Pivot.x),
                         m_AnchoredPosition.y + local.y - (inParent.y + inParent.height * m_Pivot.y));
    if (flags & kRectAnchoredPositionOnly)
        m_AnchoredPosition = moved;
    else
        SetAnchoredPosition(moved);
}

Vector3f RectTransform::GetWorldPositionAndRectSize(Vector2f& size) noexcept
{
    const Rectf& rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    return GetPosition();
}

void RectTransform::RestoreWorldPositionAndSize(const Vector3f& position, const Vector2f& size,
                                                bool notify) noexcept
{
    const Rectf inParent = GetRectInParentSpace();
    m_SizeDelta.x += size.x - inParent.width;
    m_SizeDelta.y += size.y - inParent.height;
    RecomputeRect();
    const Vector3f current = GetPosition();
    const Vector3f delta(position.x - current.x, position.y - current.y, position.z - current.z);
    const Matrix4x4f worldToLocal =
        GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const Vector3f local = worldToLocal.MultiplyVector3(delta);
    m_AnchoredPosition.x += local.x;
    m_AnchoredPosition.y += local.y;
    UpdateRectTransform(notify);
}

void RectTransform::AfterLoad(int mode) noexcept
{
    Transform::AfterLoad(mode);
    // Only the default and the animated modes tell the game object; loading, creation and activation
    // lay out silently.
    UpdateRectTransform((mode & (0x1 | kAfterLoadCreated | kAfterLoadActivated)) == 0);
    SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(int operation) noexcept
{
    if (operation == 1)
    {
        MessageData data;
        SendMessageToHierarchy(kRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer) noexcept
{
    Transform::Transfer(transfer);
    Vector2fField anchorMin{m_AnchorMin};
    transfer.Transfer(anchorMin, "m_AnchorMin");
    Vector2fField anchorMax{m_AnchorMax};
    transfer.Transfer(anchorMax, "m_AnchorMax");
    Vector2fField anchoredPosition{m_AnchoredPosition};
    transfer.Transfer(anchoredPosition, "m_AnchoredPosition");
    Vector2fField sizeDelta{m_SizeDelta};
    transfer.Transfer(sizeDelta, "m_SizeDelta");
    Vector2fField pivot{m_Pivot};
    transfer.Transfer(pivot, "m_Pivot");
    if constexpr (TransferFunction::IsReading())
        m_RectDirty = true;
}

void RectTransform::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RectTransform::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RectTransform::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RectTransform::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RectTransform::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RectTransform::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
} // namespace UI

float RectTransformPropertyBinding::GetFloatValue(const BoundCurve& bound) const noexcept
{
    Object* target = bound.targetObject;
    if (target == nullptr || !target->IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
        return 0;
    return static_cast<UI::RectTransform*>(target)->GetLocalPosition().z;
}

void RectTransformPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const noexcept
{
    Object* target = bound.targetObject;
    if (target == nullptr || !target->IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
        return;
    auto& rect = *static_cast<UI::RectTransform*>(target);
    Vector3f position = rect.GetLocalPosition();
    if (position.z == value)
        return;
    position.z = value;
    rect.SetLocalPositionWithoutNotification(position);
    rect.AfterLoad(kAfterLoadAnimated);
}

bool RectTransformPropertyBinding::GenerateBinding(const char* attributePath, bool isObjectReference,
                                                   GenericBinding& outBinding) const noexcept
{
    if (isObjectReference || attributePath == nullptr || std::strcmp(attributePath, kAnimatedLocalZ) != 0)
        return false;
    outBinding.attribute = AnimatedLocalZHash();
    return true;
}

const TypeRTTI* RectTransformPropertyBinding::GetValueType(const GenericBinding& binding,
                                                           BoundCurve*) const noexcept
{
    return binding.attribute == AnimatedLocalZHash() ? &NonObjectType::Float : nullptr;
}

const char*
RectTransformPropertyBinding::SerializedPropertyPathToCurveAttribute(const char* path) const noexcept
{
    return path != nullptr && std::strcmp(path, kAnimatedLocalZ) == 0 ? kAnimatedLocalZ : "";
}

const char* RectTransformPropertyBinding::CurveAttributeToSerializedPath(const GenericBinding&) const noexcept
{
    return kAnimatedLocalZ;
}

void RegisterRectTransformClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Transform::GetTypeStorage(), &ProduceRectTransform, "RectTransform", "UI", 224,
         int32_t(sizeof(UI::RectTransform)), kRuntimeTypeIndexUnassigned, 0, false, true},
        ClassTypeStorage<UI::RectTransform>(),
        {&InitializeRectTransformClass, nullptr, &CleanupRectTransformClass}});
}
