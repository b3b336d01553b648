#include "Runtime/objects/Transform.h"

#include <cmath>
#include <type_traits>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI Transform::ms_Type = TYPE_RTTI_UNREGISTERED;
int32_t Transform::s_HasChangedSystem = -1;

MessageIdentifier kRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kSendToScripts);
MessageIdentifier kRectTransformDimensionsChange("OnRectTransformDimensionsChange",
                                                 MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNumberedFirst,
                                    &NonObjectType::Int);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged",
                                                MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kSendToScripts);

namespace
{
// Sign vectors (x, y, z, w) of the two product terms of each rotation order.
struct EulerSigns
{
    float a[4];
    float b[4];
};
const EulerSigns kEulerSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// sin(2 pi u) for u in [-0.25, 0.25].
float TurnPolynomial(float u) noexcept
{
    const float u2 = u * u;
    const float u4 = u2 * u2;
    return u * (6.2831850f - 41.341660f * u2 + (81.601822f - 76.568619f * u2) * u4 + 39.657032f * u4 * u4);
}
// cos(2 pi t) for t in turns.
float CosTurns(float t) noexcept
{
    return TurnPolynomial(0.25f - std::fabs(t - std::nearbyint(t)));
}
float SinTurns(float t) noexcept
{
    return CosTurns(t - 0.25f);
}

void QueueHierarchy(TransformHierarchy& hierarchy) noexcept
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueTransformChangeIfHasChanged(hierarchy);
}

struct ChangeRecipient
{
    Transform* transform;
    uint32_t flags;
};

void SendTransformChanged(Transform& transform, uint32_t flags) noexcept
{
    GameObject* owner = transform.GetGameObjectPtr();
    if (owner == nullptr)
        return;
    MessageData data;
    data.type = &NonObjectType::Int;
    data.data = int64_t(int32_t(flags));
    owner->SendMessageAny(kTransformChanged, data);
}
} // namespace

Transform::Transform(MemLabelIdentifier label) noexcept
    : Vemro::Component(label), m_Hierarchy(nullptr), m_Index(-1), m_LocalRotation(0, 0, 0, 0),
      m_LocalPosition(0, 0, 0), m_LocalScale(0, 0, 0), m_Children(label), m_Father(nullptr),
      m_RootListLink(this), m_Scene(nullptr)
{
}

Transform::~Transform() noexcept
{
    if (m_Children.owns_data())
        m_Children.clear_dealloc();
}

void Transform::Reset() noexcept
{
    Vemro::Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    // A transform added to an active game object is already in a hierarchy, whose node holds its
    // values from then on: the node must be reset too, or it keeps the zeros it was made with
    // (a zero rotation and scale).
    if (m_Hierarchy != nullptr)
    {
        SetLocalPositionImpl(m_LocalPosition, ChangeMode::kNotify);
        SetLocalRotationImpl(m_LocalRotation, ChangeMode::kNotify);
        SetLocalScaleImpl(m_LocalScale, ChangeMode::kNotify);
    }
}

void Transform::SetSerializedLocalValues(const Vector3f& position, const Quaternionf& rotation,
                                         const Vector3f& scale) noexcept
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
}

void Transform::SyncSerializedFieldsFromNode() noexcept
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = Node();
    m_LocalPosition = trs.t;
    m_LocalRotation = trs.q;
    m_LocalScale = trs.s;
}

// ---- setters' common tail ----

void Transform::ChangedAndQueue(uint32_t interestKinds, uint32_t flags) noexcept
{
    MarkInterest(*m_Hierarchy, m_Index, interestKinds);
    SetChangedFlags(*m_Hierarchy, m_Index, flags);
    QueueHierarchy(*m_Hierarchy);
}

void Transform::ChangedWithoutNotification(uint32_t interestKinds, uint32_t storedFlags) noexcept
{
    MarkInterest(*m_Hierarchy, m_Index, interestKinds);
    m_Hierarchy->changeFlags[m_Index] |= uint8_t(storedFlags & kStoredChangeFlagsMask);
}

// The setters with and without notification differ only in this tail: the local ones without
// notification keep their change flags for the next flush, the world ones only mark interest.
void Transform::Changed(ChangeMode mode, uint32_t interestKinds, uint32_t flags,
                        uint32_t storedFlags) noexcept
{
    if (mode == ChangeMode::kNotify)
        ChangedAndQueue(interestKinds, flags);
    else if (mode == ChangeMode::kKeepFlags)
        ChangedWithoutNotification(interestKinds, storedFlags);
    else
        MarkInterest(*m_Hierarchy, m_Index, interestKinds);
}

// ---- local values ----

Vector3f Transform::GetLocalPosition() const noexcept
{
    return m_Hierarchy != nullptr ? Node().t : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const noexcept
{
    return m_Hierarchy != nullptr ? Node().q : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const noexcept
{
    return m_Hierarchy != nullptr ? Node().s : m_LocalScale;
}

void Transform::SetLocalPositionImpl(const Vector3f& position, ChangeMode mode) noexcept
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalPosition = position;
        return;
    }
    if (Node().t == position)
        return;
    Node().t = position;
    Changed(mode, kInterestPosition, kPositionChanged, kPositionChanged);
}

void Transform::SetLocalRotationImpl(const Quaternionf& rotation, ChangeMode mode) noexcept
{
    const Quaternionf q = NormalizeRotationSafe(rotation);
    if (m_Hierarchy == nullptr)
    {
        m_LocalRotation = q;
        return;
    }
    if (Node().q == q)
        return;
    Node().q = q;
    Changed(mode, kInterestPosition | kInterestRotation, kRotationChanged, kRotationChanged);
}

void Transform::SetLocalScaleImpl(const Vector3f& scale, ChangeMode mode) noexcept
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalScale = scale;
        return;
    }
    if (Node().s == scale)
        return;
    Node().s = scale;
    UpdateTransformType(*m_Hierarchy, m_Index);
    Changed(mode, kInterestPosition | kInterestRotation | kInterestScale,
            kPositionChanged | kRotationChanged | kScaleChanged, kScaleChanged);
}

void Transform::SetLocalPosition(const Vector3f& position) noexcept
{
    SetLocalPositionImpl(position, ChangeMode::kNotify);
}

void Transform::SetLocalRotation(const Quaternionf& rotation) noexcept
{
    SetLocalRotationImpl(rotation, ChangeMode::kNotify);
}

void Transform::SetLocalScale(const Vector3f& scale) noexcept
{
    SetLocalScaleImpl(scale, ChangeMode::kNotify);
}
void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order) noexcept
{
    if (order < 0 || order > 5)
        order = 0;
    const float toTurns = (3.14159265358979f / 180.0f) * 0.5f * (1.0f / (2.0f * 3.14159265358979f));
    const Vector3f t = degrees * toTurns;
    const float cx = CosTurns(t.x), cy = CosTurns(t.y), cz = CosTurns(t.z);
    const float sx = SinTurns(t.x), sy = SinTurns(t.y), sz = SinTurns(t.z);
    const EulerSigns& s = kEulerSigns[order];
    const Quaternionf q(
        s.a[0] * sx * cy * cz + s.b[0] * cx * sy * sz, s.a[1] * sx * cy * sz + s.b[1] * cx * sy * cz,
        s.a[2] * cx * cy * sz + s.b[2] * sx * sy * cz, s.a[3] * cx * cy * cz + s.b[3] * sx * sy * sz);
    SetLocalRotation(q);
}

void Transform::SetLocalPositionRotationScale(const Vector3f& position, const Quaternionf& rotation,
                                              const Vector3f& scale) noexcept
{
    const Quaternionf q = NormalizeRotationSafe(rotation);
    if (m_Hierarchy == nullptr)
    {
        SetSerializedLocalValues(position, q, scale);
        return;
    }
    TransformTRS& trs = Node();
    const bool positionChanged = trs.t != position;
    const bool rotationChanged = trs.q != q;
    const bool scaleChanged = trs.s != scale;
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    trs.t = position;
    trs.q = q;
    uint32_t kinds = kInterestPosition;
    if (rotationChanged)
        kinds |= kInterestRotation;
    uint32_t flags = kPositionChanged | kRotationChanged;
    if (scaleChanged)
    {
        trs.s = scale;
        UpdateTransformType(*m_Hierarchy, m_Index);
        kinds |= kInterestRotation | kInterestScale;
        flags |= kScaleChanged;
    }
    ChangedAndQueue(kinds, flags);
}

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position) noexcept
{
    SetLocalPositionImpl(position, ChangeMode::kKeepFlags);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation) noexcept
{
    SetLocalRotationImpl(rotation, ChangeMode::kKeepFlags);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale) noexcept
{
    SetLocalScaleImpl(scale, ChangeMode::kKeepFlags);
}
// ---- world values ----
// Without a block the Transform is taken to stand alone: world and local values coincide.

Vector3f Transform::GetPosition() const noexcept
{
    return m_Hierarchy != nullptr ? CalculateGlobalPosition(*m_Hierarchy, m_Index) : m_LocalPosition;
}

Quaternionf Transform::GetRotation() const noexcept
{
    return m_Hierarchy != nullptr ? CalculateGlobalRotation(*m_Hierarchy, m_Index) : m_LocalRotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const noexcept
{
    if (m_Hierarchy != nullptr)
    {
        CalculateGlobalPositionAndRotation(*m_Hierarchy, m_Index, position, rotation);
        return;
    }
    position = m_LocalPosition;
    rotation = m_LocalRotation;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateGlobalRotationAndScale(*m_Hierarchy, m_Index);
    Matrix3x3f m = Matrix3x3f::identity;
    for (int i = 0; i < 3; ++i)
        m.Get(i, i) = m_LocalScale[i];
    return m;
}

Vector3f Transform::GetWorldScaleLossy() const noexcept
{
    const Matrix3x3f m = GetWorldRotationAndScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateLocalToWorldMatrix(*m_Hierarchy, m_Index);
    Matrix4x4f m;
    m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateWorldToLocalMatrix(*m_Hierarchy, m_Index);
    Matrix4x4f m;
    m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    Matrix4x4f::InvertAffine(m, m);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateLocalToWorldMatrixNoScale(*m_Hierarchy, m_Index);
    Matrix4x4f m;
    m.SetTR(m_LocalPosition, m_LocalRotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateWorldToLocalMatrixNoScale(*m_Hierarchy, m_Index);
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    return m;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const noexcept
{
    if (m_Hierarchy != nullptr)
        return TransformPointInHierarchy(*m_Hierarchy, m_Index, point);
    return m_LocalPosition + RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, point));
}

Vector3f Transform::TransformVector(const Vector3f& vector) const noexcept
{
    if (m_Hierarchy != nullptr)
        return TransformVectorInHierarchy(*m_Hierarchy, m_Index, vector);
    return RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, vector));
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const noexcept
{
    if (m_Hierarchy != nullptr)
        return TransformDirectionInHierarchy(*m_Hierarchy, m_Index, direction);
    return RotateVectorByQuat(m_LocalRotation, direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const noexcept
{
    if (m_Hierarchy != nullptr)
        return InverseTransformPointInHierarchy(*m_Hierarchy, m_Index, point);
    const Vector3f p = RotateVectorByQuat(Conjugate(m_LocalRotation), point - m_LocalPosition);
    const Vector3f& s = m_LocalScale;
    return Vector3f(std::fabs(s.x) < 1e-9f ? p.x : p.x / s.x, std::fabs(s.y) < 1e-9f ? p.y : p.y / s.y,
                    std::fabs(s.z) < 1e-9f ? p.z : p.z / s.z);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const noexcept
{
    if (m_Hierarchy != nullptr)
        return InverseTransformDirectionInHierarchy(*m_Hierarchy, m_Index, direction);
    return RotateVectorByQuat(Conjugate(m_LocalRotation), direction);
}

Vector3f Transform::WorldToLocalPosition(const Vector3f& position) const noexcept
{
    // Node 0 has no parent in its block, whatever "m_Father" says.
    if (m_Index <= 0)
        return position;
    return InverseTransformPointInHierarchy(*m_Hierarchy, m_Hierarchy->parentIndices[m_Index], position);
}

Quaternionf Transform::WorldToLocalRotation(const Quaternionf& rotation) const noexcept
{
    if (m_Index <= 0)
        return NormalizeRotationSafe(rotation);
    return NormalizeRotationSafe(
        InverseTransformRotationInHierarchy(*m_Hierarchy, m_Hierarchy->parentIndices[m_Index], rotation));
}

bool Transform::StorePositionAndRotation(const Vector3f& position, const Quaternionf& rotation,
                                         uint32_t& interestKinds) noexcept
{
    const Vector3f localPosition = WorldToLocalPosition(position);
    const Quaternionf localRotation = WorldToLocalRotation(rotation);
    TransformTRS& trs = Node();
    const bool positionChanged = trs.t != localPosition;
    const bool rotationChanged = trs.q != localRotation;
    trs.t = localPosition;
    trs.q = localRotation;
    interestKinds = 0;
    if (positionChanged || rotationChanged)
        interestKinds |= kInterestPosition;
    if (rotationChanged)
        interestKinds |= kInterestRotation;
    return interestKinds != 0;
}

void Transform::SetPositionImpl(const Vector3f& position, ChangeMode mode) noexcept
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalPosition = position;
        return;
    }
    const Vector3f local = WorldToLocalPosition(position);
    if (Node().t == local)
        return;
    Node().t = local;
    Changed(mode, kInterestPosition, kPositionChanged, 0);
}

void Transform::SetRotationImpl(const Quaternionf& rotation, ChangeMode mode) noexcept
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalRotation = NormalizeRotationSafe(rotation);
        return;
    }
    const Quaternionf local = WorldToLocalRotation(rotation);
    if (Node().q == local)
        return;
    Node().q = local;
    Changed(mode, kInterestPosition | kInterestRotation, kRotationChanged, 0);
}

void Transform::SetPositionAndRotationImpl(const Vector3f& position, const Quaternionf& rotation,
                                           ChangeMode mode) noexcept
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeRotationSafe(rotation);
        return;
    }
    uint32_t kinds = 0;
    if (StorePositionAndRotation(position, rotation, kinds))
        Changed(mode, kinds, kPositionChanged | kRotationChanged, 0);
}

void Transform::SetPosition(const Vector3f& position) noexcept
{
    SetPositionImpl(position, ChangeMode::kNotify);
}

void Transform::SetRotation(const Quaternionf& rotation) noexcept
{
    SetRotationImpl(rotation, ChangeMode::kNotify);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation) noexcept
{
    SetPositionAndRotationImpl(position, rotation, ChangeMode::kNotify);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position) noexcept
{
    SetPositionImpl(position, ChangeMode::kInterestOnly);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation) noexcept
{
    SetRotationImpl(rotation, ChangeMode::kInterestOnly);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation) noexcept
{
    SetPositionAndRotationImpl(position, rotation, ChangeMode::kInterestOnly);
}
void Transform::SetPositionOfLocalPoint(const Vector3f& target, const Vector3f& localPoint) noexcept
{
    SetPosition(target - TransformPoint(localPoint) + GetPosition());
}

// ---- change reporting ----

void SetChangedFlags(TransformHierarchy& h, int32_t node, uint32_t flags) noexcept
{
    const uint32_t count = h.deepChildCount[node];
    h.changeFlags[node] |= uint8_t(flags & kStoredChangeFlagsMask);
    int32_t m = h.nextIndices[node];
    for (uint32_t i = 1; i < count && m >= 0; ++i, m = h.nextIndices[m])
    {
        const uint32_t own = h.changeFlags[m];
        uint32_t value = own | h.changeFlags[h.parentIndices[m]] | kPositionChanged | kChangedThroughAncestor;
        if (own != 0)
            value &= ~uint32_t(kChangedThroughAncestor);
        h.changeFlags[m] = uint8_t(value);
    }

    // Gather the receivers first and clear every flag, so a receiver that writes transforms starts
    // from a clean subtree.
    enum
    {
        kStackRecipients = 124
    };
    ChangeRecipient onStack[kStackRecipients];
    ChangeRecipient* recipients = onStack;
    if (count > kStackRecipients)
        recipients = static_cast<ChangeRecipient*>(
            VEMRO_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ChangeRecipient) * count, alignof(ChangeRecipient)));
    uint32_t gathered = 0;
    m = node;
    for (uint32_t i = 0; i < count && m >= 0; ++i, m = h.nextIndices[m])
    {
        if (GetReceiverBit(h, m) && h.transforms[m] != nullptr)
            recipients[gathered++] = ChangeRecipient{h.transforms[m], flags | h.changeFlags[m]};
        h.changeFlags[m] = 0;
    }
    for (uint32_t i = 0; i < gathered; ++i)
        SendTransformChanged(*recipients[i].transform, recipients[i].flags);
    if (recipients != onStack)
        VEMRO_FREE(kMemTempAlloc, recipients);
}

void Transform::MarkHierarchyChanged(uint32_t flags) noexcept
{
    if (m_Hierarchy == nullptr)
        return;
    SetChangedFlags(*m_Hierarchy, m_Index, flags);
    QueueHierarchy(*m_Hierarchy);
}

void Transform::FlushPendingChangeFlags(uint32_t extraFlags) noexcept
{
    if (m_Hierarchy == nullptr)
        return;
    TransformHierarchy& h = *m_Hierarchy;
    QueueHierarchy(h);
    const uint32_t count = h.deepChildCount[m_Index];
    uint32_t passed = 0;
    int32_t m = m_Index;
    while (passed < count && m >= 0)
    {
        const uint32_t pending = h.changeFlags[m];
        if (pending == 0)
        {
            m = h.nextIndices[m];
            ++passed;
            continue;
        }
        // The call handles m's whole subtree.
        const uint32_t size = h.deepChildCount[m];
        SetChangedFlags(h, m, (extraFlags & kExtraChangeFlagsMask) | pending);
        for (uint32_t i = 0; i < size && m >= 0; ++i)
            m = h.nextIndices[m];
        passed += size;
    }
}

uint32_t Transform::GetTransformType() const noexcept
{
    if (m_Hierarchy != nullptr)
        return CalculateGlobalTransformType(*m_Hierarchy, m_Index);
    return ComputeTransformType(m_LocalScale);
}

// ---- has-changed ----

uint32_t Transform::GetHasChangedMask() noexcept
{
    return s_HasChangedSystem >= 0 ? 1u << s_HasChangedSystem : 0u;
}

bool Transform::GetHasChanged() const noexcept
{
    if (m_Hierarchy == nullptr)
        return s_HasChangedSystem >= 0; // the node it gets will carry the bit
    return (m_Hierarchy->systemChanged[m_Index] & GetHasChangedMask()) != 0;
}

void Transform::SetHasChanged(bool changed) noexcept
{
    if (m_Hierarchy == nullptr)
        return;
    const uint32_t bit = GetHasChangedMask();
    if (changed)
    {
        m_Hierarchy->systemChanged[m_Index] |= bit;
        m_Hierarchy->combinedSystemChanged |= bit;
    }
    else
    {
        m_Hierarchy->systemChanged[m_Index] &= ~bit;
    }
}

// ---- supported messages ----

uint32_t Transform::GetSupportedMessages() noexcept
{
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr || (kTransformChanged.options & MessageIdentifier::kNumberedFirst) == 0)
        return 0;
    if (!owner->WillHandleMessage(kTransformChanged))
        return 0;
    return 1u << kTransformChanged.messageID;
}

void Transform::SupportedMessagesDidChange(uint32_t mask) noexcept
{
    if (m_Hierarchy == nullptr)
        return;
    const bool receives = (kTransformChanged.options & MessageIdentifier::kNumberedFirst) != 0 &&
                          kTransformChanged.messageID >= 0 && kTransformChanged.messageID < 32 &&
                          (mask & (1u << kTransformChanged.messageID)) != 0;
    SetReceiverBit(*m_Hierarchy, m_Index, receives);
}

// ---- class set-up ----

void Transform::InitializeClass() noexcept
{
    TransformChangeDispatch::CreateSingleton();
    s_HasChangedSystem = TransformChangeDispatch::Get()->RegisterSystem(kInterestPosition |
                                                                        kInterestRotation | kInterestScale);
    TransformChangeDispatch::Get()->SetNotQueuedSystem(s_HasChangedSystem);
    TransformHierarchyChangeDispatch::CreateSingleton();
}

void Transform::CleanupClass() noexcept
{
    TransformHierarchyChangeDispatch::DestroySingleton();
    TransformChangeDispatch::DestroySingleton();
    s_HasChangedSystem = -1;
}

namespace
{
Object* TransformFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Transform, label)(label);
}
void InitializeTransformClass()
{
    Transform::InitializeClass();
}
void CleanupTransformClass()
{
    Transform::CleanupClass();
}
} // namespace

void RegisterTransformClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Vemro::Component::GetTypeStorage(), &TransformFactory, "Transform", "", 4,
                              int32_t(sizeof(Transform)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Transform>(),
                             {&InitializeTransformClass, nullptr, &CleanupTransformClass}});
}

// ---- serialized form ----

namespace
{
// A reference read from data may name an object of another class; only a Transform is taken.
// On the loading thread a pointer finds the object being loaded (produced empty when it is not read
// yet): a plain resolve would start a nested read there and leave the link empty.
Transform* ResolveTransform(const PPtr<Transform>& pointer, bool threaded) noexcept
{
    Object* object = InstanceIDToObjectForLoad(pointer.GetInstanceID(), threaded);
    if (object == nullptr || !object->IsDerivedFrom(Transform::GetTypeStatic()))
        return nullptr;
    return static_cast<Transform*>(object);
}
} // namespace

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer) noexcept
{
    Vemro::Component::Transfer(transfer);
    if constexpr (!TransferFunction::IsReading())
        SyncSerializedFieldsFromNode();
    QuaternionfField rotation{m_LocalRotation};
    transfer.Transfer(rotation, "m_LocalRotation");
    Vector3fField position{m_LocalPosition};
    transfer.Transfer(position, "m_LocalPosition");
    Vector3fField scale{m_LocalScale};
    transfer.Transfer(scale, "m_LocalScale");
    if (transfer.GetFlags() & kSkipOwnerLinks)
        return;

    constexpr bool kStoresBack =
        TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>;
    dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
    children.reserve(m_Children.size());
    for (Transform* child : m_Children)
        children.push_back(PPtr<Transform>(child));
    transfer.Transfer(children, "m_Children", kInternalField | kStrongReference);
    PPtr<Transform> father(m_Father);
    const int32_t fatherBefore = father.GetInstanceID();
    transfer.Transfer(father, "m_Father", kInternalField);
    if constexpr (kStoresBack)
    {
        if constexpr (TransferFunction::IsReading())
        {
            if (m_Children.capacity() == 0)
                m_Children.set_memory_label(GetMemoryLabel());
            m_Children.resize_uninitialized(children.size());
            const bool threaded = (transfer.GetFlags() & kReadOnLoadingThread) != 0;
            for (size_t i = 0; i < children.size(); ++i)
                m_Children[i] = ResolveTransform(children[i], threaded);
            m_Father = ResolveTransform(father, threaded);
        }
        else
        {
            for (size_t i = 0; i < children.size() && i < m_Children.size(); ++i)
                if (children[i].GetInstanceID() != PPtr<Transform>(m_Children[i]).GetInstanceID())
                    m_Children[i] = ResolveTransform(children[i], false);
            if (father.GetInstanceID() != fatherBefore)
                m_Father = ResolveTransform(father, false);
        }
    }
}

void Transform::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    Transfer(transfer);
}
void Transform::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    Transfer(transfer);
}
void Transform::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    Transfer(transfer);
}
void Transform::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    transfer.BeginTransfer("Base", "Transform", this, 0);
    Transfer(transfer);
    transfer.EndTransfer();
}
void Transform::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    Transfer(transfer);
}
void Transform::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

template void Transform::Transfer(BinaryStreamWriter&) noexcept;
template void Transform::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Transform::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Transform::Transfer(PPtrRemapTransfer&) noexcept;
template void Transform::Transfer(TypeTreeGenerator&) noexcept;
template void Transform::Transfer(TypeCheckedReader&) noexcept;
