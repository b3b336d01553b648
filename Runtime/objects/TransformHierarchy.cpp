#include "Runtime/objects/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TransformChangeDispatch.h"

namespace
{
constexpr float kTransformTypeEpsilon = 0.0001f;
constexpr float kInverseScaleEpsilon = 1e-9f;

size_t AlignUp(size_t value, size_t alignment) noexcept
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Byte offsets of the arrays behind the header, in their fixed order.
struct BlockLayout
{
    size_t localTransforms, parentIndices, deepChildCount, receiverBits, transforms, changeFlags,
        transformType, systemChanged, systemInterested, hierarchySystemInterested, nextIndices, prevIndices,
        size;
};

BlockLayout ComputeLayout(size_t c) noexcept
{
    BlockLayout l;
    size_t at = sizeof(TransformHierarchy);
    at = l.localTransforms = AlignUp(at, 16);
    at += c * sizeof(TransformTRS);
    at = l.parentIndices = AlignUp(at, 4);
    at += c * 4;
    at = l.deepChildCount = AlignUp(at, 4);
    at += c * 4;
    at = l.receiverBits = AlignUp(at, 4);
    at += ((c + 31) / 32) * 4;
    at = l.transforms = AlignUp(at, 8);
    at += c * sizeof(Transform*);
    at = l.changeFlags = at;
    at += c;
    at = l.transformType = AlignUp(at, 4);
    at += c * 4;
    at = l.systemChanged = AlignUp(at, 4);
    at += c * 4;
    at = l.systemInterested = AlignUp(at, 4);
    at += c * 4;
    at = l.hierarchySystemInterested = AlignUp(at, 4);
    at += c * 4;
    at = l.nextIndices = AlignUp(at, 4);
    at += c * 4;
    at = l.prevIndices = AlignUp(at, 4);
    at += c * 4;
    l.size = AlignUp(at, 16);
    return l;
}

template <class T>
T* At(void* block, size_t offset) noexcept
{
    return reinterpret_cast<T*>(static_cast<char*>(block) + offset);
}

float InverseScaleComponent(float s) noexcept
{
    return std::fabs(s) < kInverseScaleEpsilon ? 1.0f : 1.0f / s;
}

Vector3f InverseScale(const Vector3f& s) noexcept
{
    return Vector3f(InverseScaleComponent(s.x), InverseScaleComponent(s.y), InverseScaleComponent(s.z));
}

// A reflection in the parent's scale mirrors the child's rotation axes; a negative zero counts as a
// reflection, which is why the sign bits are read and not compared with zero.
Quaternionf FlipRotationForScale(Quaternionf q, const Vector3f& s) noexcept
{
    const float sx = std::signbit(s.x) ? -1.0f : 1.0f;
    const float sy = std::signbit(s.y) ? -1.0f : 1.0f;
    const float sz = std::signbit(s.z) ? -1.0f : 1.0f;
    if (sy * sz < 0.0f)
        q.x = -q.x;
    if (sx * sz < 0.0f)
        q.y = -q.y;
    if (sx * sy < 0.0f)
        q.z = -q.z;
    return q;
}

Vector3f FlipDirectionForScale(Vector3f v, const Vector3f& s) noexcept
{
    if (s.x < 0.0f)
        v.x = -v.x;
    if (s.y < 0.0f)
        v.y = -v.y;
    if (s.z < 0.0f)
        v.z = -v.z;
    return v;
}

Matrix3x3f Multiply3x3(const Matrix3x3f& a, const Matrix3x3f& b) noexcept
{
    Matrix3x3f out = a;
    out *= b;
    return out;
}

Matrix3x3f RotationScaleMatrix(const TransformTRS& trs) noexcept
{
    Matrix3x3f m;
    QuaternionToMatrix(trs.q, m);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) *= trs.s[c];
    return m;
}

Matrix4x4f InverseTRS(const TransformTRS& trs) noexcept
{
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(trs.q), r);
    const Vector3f is = InverseScale(trs.s);
    Matrix4x4f m;
    m.SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m.Get(row, c) = r.Get(row, c) * is[row];
    const Vector3f t = -(Matrix3x3f(m).MultiplyVector3(trs.t));
    m.Get(0, 3) = t.x;
    m.Get(1, 3) = t.y;
    m.Get(2, 3) = t.z;
    return m;
}

Vector3f InversePointRecursive(const TransformHierarchy& h, int32_t node, Vector3f p) noexcept
{
    const int32_t parent = h.parentIndices[node];
    if (node != 0 && parent >= 0)
        p = InversePointRecursive(h, parent, p);
    const TransformTRS& trs = h.localTransforms[node];
    return Scale(RotateVectorByQuat(Conjugate(trs.q), p - trs.t), InverseScale(trs.s));
}

Vector3f InverseDirectionRecursive(const TransformHierarchy& h, int32_t node, Vector3f v) noexcept
{
    const int32_t parent = h.parentIndices[node];
    if (node != 0 && parent >= 0)
        v = InverseDirectionRecursive(h, parent, v);
    const TransformTRS& trs = h.localTransforms[node];
    return FlipDirectionForScale(RotateVectorByQuat(Conjugate(trs.q), v), trs.s);
}
} // namespace

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v) noexcept
{
    // v + 2w(u x v) + 2u x (u x v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quaternionf NormalizeRotationSafe(const Quaternionf& q) noexcept
{
    const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (d > 1e-30f)
    {
        const float length = std::sqrt(d);
        return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }
    return Quaternionf::identity();
}

TransformHierarchy* CreateTransformHierarchy(uint32_t capacity) noexcept
{
    if (capacity == 0)
        capacity = 1;
    const BlockLayout layout = ComputeLayout(capacity);
    void* block = VEMRO_MALLOC_ALIGNED(kMemDefault, layout.size, 16);
    std::memset(block, 0, layout.size);
    TransformHierarchy* h = static_cast<TransformHierarchy*>(block);
    h->capacity = capacity;
    h->localTransforms = At<TransformTRS>(block, layout.localTransforms);
    h->parentIndices = At<int32_t>(block, layout.parentIndices);
    h->deepChildCount = At<uint32_t>(block, layout.deepChildCount);
    h->receiverBits = At<uint32_t>(block, layout.receiverBits);
    h->transforms = At<Transform*>(block, layout.transforms);
    h->changeFlags = At<uint8_t>(block, layout.changeFlags);
    h->transformType = At<uint32_t>(block, layout.transformType);
    h->systemChanged = At<uint32_t>(block, layout.systemChanged);
    h->systemInterested = At<uint32_t>(block, layout.systemInterested);
    h->hierarchySystemInterested = At<uint32_t>(block, layout.hierarchySystemInterested);
    h->nextIndices = At<int32_t>(block, layout.nextIndices);
    h->prevIndices = At<int32_t>(block, layout.prevIndices);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        h->nextIndices[i] = i + 1 < capacity ? int32_t(i + 1) : -1;
        h->prevIndices[i] = int32_t(i) - 1;
        h->parentIndices[i] = -1;
    }
    h->firstFreeIndex = 0;
    h->changeDispatchIndex = -1;
    h->combinedSystemChanged = 0;
    if (const TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        for (int kind = 0; kind < 3; ++kind)
            h->interestMasks[kind] = dispatch->GetInterestMask(kind);
    return h;
}

void DestroyTransformHierarchy(TransformHierarchy* hierarchy) noexcept
{
    if (hierarchy == nullptr)
        return;
    if (hierarchy->changeDispatchIndex >= 0)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->RemoveFromQueue(*hierarchy);
    VEMRO_FREE(kMemDefault, hierarchy);
}

void TakeInitialNodes(TransformHierarchy& h, uint32_t count) noexcept
{
    if (count == 0)
        return;
    const int32_t last = int32_t(count) - 1;
    h.firstFreeIndex = h.nextIndices[last];
    if (h.firstFreeIndex != -1)
        h.prevIndices[h.firstFreeIndex] = -1;
    h.nextIndices[last] = -1;
}

uint32_t ComputeTransformType(const Vector3f& s) noexcept
{
    const int negatives = int(std::signbit(s.x)) + int(std::signbit(s.y)) + int(std::signbit(s.z));
    const bool odd = (negatives & 1) != 0;
    const bool equal = std::fabs(s.x - s.y) <= kTransformTypeEpsilon &&
                       std::fabs(s.y - s.z) <= kTransformTypeEpsilon &&
                       std::fabs(s.x - s.z) <= kTransformTypeEpsilon;
    if (!equal || odd)
        return odd ? (kNonUniformScaleTransformType | kOddNegativeScaleTransformType)
                   : kNonUniformScaleTransformType;
    if (std::fabs(s.x - 1.0f) > kTransformTypeEpsilon && std::fabs(s.y - 1.0f) > kTransformTypeEpsilon &&
        std::fabs(s.z - 1.0f) > kTransformTypeEpsilon)
        return kUniformScaleTransformType;
    return kNoScaleTransformType;
}

void UpdateTransformType(TransformHierarchy& h, int32_t node) noexcept
{
    h.transformType[node] = ComputeTransformType(h.localTransforms[node].s);
}

uint32_t CalculateGlobalTransformType(const TransformHierarchy& h, int32_t node) noexcept
{
    uint32_t type = h.transformType[node];
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const uint32_t other = h.transformType[a];
        type = ((type | other) & 3u) | ((type ^ other) & kOddNegativeScaleTransformType);
    }
    if (type & kNonUniformScaleTransformType)
        type &= ~uint32_t(kUniformScaleTransformType);
    return type;
}

Vector3f CalculateGlobalPosition(const TransformHierarchy& h, int32_t node) noexcept
{
    Vector3f p = h.localTransforms[node].t;
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        p = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, p));
    }
    return p;
}

Quaternionf CalculateGlobalRotation(const TransformHierarchy& h, int32_t node) noexcept
{
    Quaternionf q = h.localTransforms[node].q;
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        q = trs.q * FlipRotationForScale(q, trs.s);
    }
    return q;
}

void CalculateGlobalPositionAndRotation(const TransformHierarchy& h, int32_t node, Vector3f& position,
                                        Quaternionf& rotation) noexcept
{
    Vector3f p = h.localTransforms[node].t;
    Quaternionf q = h.localTransforms[node].q;
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        p = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, p));
        q = trs.q * FlipRotationForScale(q, trs.s);
    }
    position = p;
    rotation = q;
}

Matrix3x3f CalculateGlobalRotationAndScale(const TransformHierarchy& h, int32_t node) noexcept
{
    Matrix3x3f m = RotationScaleMatrix(h.localTransforms[node]);
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
        m = Multiply3x3(RotationScaleMatrix(h.localTransforms[a]), m);
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(CalculateGlobalRotation(h, node)), inverseRotation);
    return Multiply3x3(inverseRotation, m);
}

Matrix4x4f CalculateLocalToWorldMatrix(const TransformHierarchy& h, int32_t node) noexcept
{
    Matrix4x4f m;
    const TransformTRS& own = h.localTransforms[node];
    m.SetTRS(own.t, own.q, own.s);
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        Matrix4x4f parent;
        parent.SetTRS(trs.t, trs.q, trs.s);
        MultiplyMatrices3x4(parent, m, m);
    }
    return m;
}

Matrix4x4f CalculateWorldToLocalMatrix(const TransformHierarchy& h, int32_t node) noexcept
{
    Matrix4x4f m = InverseTRS(h.localTransforms[node]);
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
        MultiplyMatrices3x4(m, InverseTRS(h.localTransforms[a]), m);
    return m;
}

Matrix4x4f CalculateLocalToWorldMatrixNoScale(const TransformHierarchy& h, int32_t node) noexcept
{
    Vector3f p;
    Quaternionf q;
    CalculateGlobalPositionAndRotation(h, node, p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f CalculateWorldToLocalMatrixNoScale(const TransformHierarchy& h, int32_t node) noexcept
{
    Vector3f p;
    Quaternionf q;
    CalculateGlobalPositionAndRotation(h, node, p, q);
    Matrix4x4f m;
    m.SetTRInverse(p, q);
    return m;
}

Vector3f TransformPointInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f v) noexcept
{
    for (int32_t a = node; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        v = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, v));
    }
    return v;
}

Vector3f TransformVectorInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f v) noexcept
{
    for (int32_t a = node; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        v = RotateVectorByQuat(trs.q, Scale(trs.s, v));
    }
    return v;
}

Vector3f TransformDirectionInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f v) noexcept
{
    v = RotateVectorByQuat(h.localTransforms[node].q, v);
    for (int32_t a = h.parentIndices[node]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTransforms[a];
        v = RotateVectorByQuat(trs.q, FlipDirectionForScale(v, trs.s));
    }
    return v;
}

Vector3f InverseTransformPointInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f p) noexcept
{
    return InversePointRecursive(h, node, p);
}

Vector3f InverseTransformDirectionInHierarchy(const TransformHierarchy& h, int32_t node, Vector3f v) noexcept
{
    const int32_t parent = h.parentIndices[node];
    if (node != 0 && parent >= 0)
        v = InverseDirectionRecursive(h, parent, v);
    return RotateVectorByQuat(Conjugate(h.localTransforms[node].q), v);
}

Quaternionf InverseTransformRotationInHierarchy(const TransformHierarchy& h, int32_t node,
                                                Quaternionf q) noexcept
{
    const int32_t parent = h.parentIndices[node];
    if (node != 0 && parent >= 0)
        q = InverseTransformRotationInHierarchy(h, parent, q);
    const TransformTRS& trs = h.localTransforms[node];
    return FlipRotationForScale(Conjugate(trs.q) * q, trs.s);
}

void WorldToLocalPositionAndRotation(const TransformHierarchy& h, int32_t parentNode, Vector3f& position,
                                     Quaternionf& rotation) noexcept
{
    if (parentNode < 0)
        return;
    position = InverseTransformPointInHierarchy(h, parentNode, position);
    rotation = InverseTransformRotationInHierarchy(h, parentNode, rotation);
}

bool SetWorldPositionRotationAndScale(TransformHierarchy& h, int32_t node, const Vector3f& position,
                                      const Quaternionf& rotation, const Matrix3x3f& rotationScale) noexcept
{
    const int32_t parent = node == 0 ? -1 : h.parentIndices[node];
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    WorldToLocalPositionAndRotation(h, parent, localPosition, localRotation);
    localRotation = NormalizeRotationSafe(localRotation);

    TransformTRS& trs = h.localTransforms[node];
    const bool positionChanged = trs.t != localPosition;
    const bool rotationChanged = trs.q != localRotation;
    trs.t = localPosition;
    trs.q = localRotation;
    uint32_t kinds = 0;
    if (positionChanged || rotationChanged)
        kinds |= kInterestPosition;
    if (rotationChanged)
        kinds |= kInterestRotation;

    // The per-axis scale that, under the new local rotation and the parent chain, comes closest to
    // the wanted world rotation-and-scale.
    Matrix3x3f inverseLocalRotation;
    QuaternionToMatrix(Conjugate(localRotation), inverseLocalRotation);
    const Matrix3x3f inverseParent =
        parent < 0 ? Matrix3x3f::identity : Matrix3x3f(CalculateWorldToLocalMatrix(h, parent));
    Matrix3x3f worldRotation;
    QuaternionToMatrix(rotation, worldRotation);
    const Matrix3x3f m = Multiply3x3(Multiply3x3(inverseLocalRotation, inverseParent),
                                     Multiply3x3(worldRotation, rotationScale));
    const Vector3f scale(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
    if (trs.s != scale)
    {
        trs.s = scale;
        UpdateTransformType(h, node);
        kinds |= kInterestPosition | kInterestRotation | kInterestScale;
    }
    if (kinds != 0)
        MarkInterest(h, node, kinds);
    return kinds != 0;
}

void MarkInterest(TransformHierarchy& h, int32_t node, uint32_t interestKinds) noexcept
{
    uint32_t mask = 0;
    for (int kind = 0; kind < 3; ++kind)
        if (interestKinds & (1u << kind))
            mask |= h.interestMasks[kind];
    if (mask == 0)
        return;
    uint32_t combined = 0;
    int32_t m = node;
    for (uint32_t n = h.deepChildCount[node]; n > 0 && m >= 0; --n, m = h.nextIndices[m])
    {
        const uint32_t changed = mask & h.systemInterested[m];
        h.systemChanged[m] |= changed;
        combined |= changed;
    }
    h.combinedSystemChanged |= combined;
}

bool GetReceiverBit(const TransformHierarchy& h, int32_t node) noexcept
{
    return (h.receiverBits[node >> 5] >> (node & 31)) & 1u;
}

void SetReceiverBit(TransformHierarchy& h, int32_t node, bool on) noexcept
{
    const uint32_t bit = 1u << (node & 31);
    if (on)
        h.receiverBits[node >> 5] |= bit;
    else
        h.receiverBits[node >> 5] &= ~bit;
}

void UnlinkNodeRange(TransformHierarchy& h, int32_t first, int32_t last) noexcept
{
    const int32_t before = h.prevIndices[first];
    const int32_t after = h.nextIndices[last];
    if (before != -1)
        h.nextIndices[before] = after;
    if (after != -1)
        h.prevIndices[after] = before;
    h.prevIndices[first] = -1;
    h.nextIndices[last] = -1;
}

void InsertNodeRangeAfter(TransformHierarchy& h, int32_t after, int32_t first, int32_t last) noexcept
{
    const int32_t successor = h.nextIndices[after];
    h.nextIndices[after] = first;
    h.prevIndices[first] = after;
    h.nextIndices[last] = successor;
    if (successor != -1)
        h.prevIndices[successor] = last;
}

void ReturnNodeRangeToFreeList(TransformHierarchy& h, int32_t first, int32_t last) noexcept
{
    const int32_t oldHead = h.firstFreeIndex;
    h.firstFreeIndex = first;
    h.prevIndices[first] = -1;
    h.nextIndices[last] = oldHead;
    if (oldHead != -1)
        h.prevIndices[oldHead] = last;
}

void AddToDeepChildCounts(TransformHierarchy& h, int32_t node, int32_t delta) noexcept
{
    for (int32_t n = node; n >= 0; n = h.parentIndices[n])
        h.deepChildCount[n] = uint32_t(int32_t(h.deepChildCount[n]) + delta);
}

void CopyTransformNode(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& target,
                       int32_t targetNode, bool fresh, uint32_t mask) noexcept
{
    target.localTransforms[targetNode] = source.localTransforms[sourceNode];
    target.transformType[targetNode] = source.transformType[sourceNode];
    target.deepChildCount[targetNode] = source.deepChildCount[sourceNode];
    target.transforms[targetNode] = source.transforms[sourceNode];
    SetReceiverBit(target, targetNode, GetReceiverBit(source, sourceNode));
    target.changeFlags[targetNode] = 0;
    uint32_t changed;
    if (fresh)
    {
        changed = mask;
        target.systemInterested[targetNode] = mask;
        target.hierarchySystemInterested[targetNode] = 0;
    }
    else
    {
        changed = source.systemChanged[sourceNode] | (mask & source.systemInterested[sourceNode]);
        target.systemInterested[targetNode] = source.systemInterested[sourceNode];
        target.hierarchySystemInterested[targetNode] = source.hierarchySystemInterested[sourceNode];
    }
    target.systemChanged[targetNode] = changed;
    // Keep the block's combined mask the OR of its nodes' bits, or the dispatch would skip it.
    target.combinedSystemChanged |= changed;
}

void CopySubtree(const TransformHierarchy& source, int32_t node, TransformHierarchy& target, bool fresh,
                 uint32_t mask) noexcept
{
    const uint32_t count = source.deepChildCount[node];
    int32_t from = node;
    for (uint32_t i = 0; i < count && from >= 0; ++i, from = source.nextIndices[from])
        CopyTransformNode(source, from, target, int32_t(i), fresh, mask);
    TakeInitialNodes(target, count);
}

void CopySubtreeIntoFreeNodes(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                              int32_t& first, int32_t& last, bool fresh, uint32_t mask) noexcept
{
    const uint32_t count = source.deepChildCount[node];
    first = target.firstFreeIndex;
    last = -1;
    int32_t from = node;
    int32_t to = first;
    for (uint32_t i = 0; i < count && from >= 0 && to >= 0; ++i)
    {
        CopyTransformNode(source, from, target, to, fresh, mask);
        last = to;
        from = source.nextIndices[from];
        to = target.nextIndices[to];
    }
    if (last < 0)
        return;
    target.firstFreeIndex = target.nextIndices[last];
    if (target.firstFreeIndex != -1)
        target.prevIndices[target.firstFreeIndex] = -1;
    target.nextIndices[last] = -1;
}
