#pragma once
// The per-tree block behind every Transform: one allocation holding, per node, the local
// translation, rotation and scale, the parent index, the subtree size, the depth-first order,
// the change bits of the systems that watch transforms and a back pointer to the Transform.
//
// Main thread only, except that change-dispatch jobs read nodes and clear systemChanged bits
// while the main thread waits for them.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

class Transform;

// One node's local values, each lane group aligned to 16 bytes; the fourth lanes of the
// translation and the scale are kept at 0.
struct alignas(16) TransformTRS
{
    Vector3f t;    // 12 bytes
    float tW;      // 4 bytes, 0
    Quaternionf q; // 16 bytes
    Vector3f s;    // 12 bytes
    float sW;      // 4 bytes, 0
};
static_assert(sizeof(TransformTRS) == 48, "three float4 values per node");
static_assert(offsetof(TransformTRS, q) == 16 && offsetof(TransformTRS, s) == 32, "16-byte lanes");

struct alignas(16) TransformHierarchy
{
    uint32_t capacity;      // 4 bytes: node slots
    int32_t firstFreeIndex; // 4 bytes: head of the free list, -1 when full
    TransformTRS* localTransforms;
    int32_t* parentIndices;
    uint32_t* deepChildCount; // subtree size, the node itself included
    uint32_t* receiverBits;   // (capacity + 31) / 32 words
    Transform** transforms;
    uint8_t* changeFlags;           // pending change flags (low six bits)
    int32_t changeDispatchIndex;    // 4 bytes: position in the dispatch queue; -1 not queued, -2 transient
    uint32_t combinedSystemChanged; // 4 bytes: OR of systemChanged over all nodes
    uint32_t interestMasks[3];      // 12 bytes: position, rotation, scale
    uint32_t* systemChanged;
    uint32_t* systemInterested;
    uint32_t* hierarchySystemInterested;
    uint32_t* transformType;
    int32_t* nextIndices;
    int32_t* prevIndices;
};
static_assert(offsetof(TransformHierarchy, changeDispatchIndex) == 56, "two words, six pointers");
static_assert(offsetof(TransformHierarchy, systemChanged) == 80, "then 4 + 4 + 12 bytes, padded to 8");
static_assert(sizeof(TransformHierarchy) == 128, "header of the node arrays");

// How other modules address a node.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    int32_t index;
};

// Change flags: the value sent with "OnTransformChanged". Only the low six bits are stored per node.
enum TransformChangeFlags : uint32_t
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kChangedThroughAncestor = 0x10,
    kRectAnchoredPositionOnly = 0x20,
    kChangedByAnimation = 0x40,
    kParentChanged = 0x80,
    kPositionFromRectLayout = 0x100,
    kSiblingOrderChanged = 0x200,
    kStoredChangeFlagsMask = 0x3F,
    kExtraChangeFlagsMask = 0x3C0,
};

// Transform-type bits of a scale.
enum TransformTypeFlags : uint32_t
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,
    kNonUniformScaleTransformType = 2,
    kOddNegativeScaleTransformType = 4,
};

// Interest kinds of the change systems, as bits of an interest set.
enum TransformChangeInterest : uint32_t
{
    kInterestPosition = 1 << 0,
    kInterestRotation = 1 << 1,
    kInterestScale = 1 << 2,
    kInterestOther = 1 << 3,
};

// The block and its free list; the caller takes the nodes it needs from the free list.
TransformHierarchy* CreateTransformHierarchy(uint32_t capacity) noexcept;
// Leaves the change-dispatch queue first when queued.
void DestroyTransformHierarchy(TransformHierarchy* hierarchy) noexcept;

// Takes count nodes from the head of a fresh block's free list (nodes 0 to count-1 in order),
// leaving them linked in that order.
void TakeInitialNodes(TransformHierarchy& hierarchy, uint32_t count) noexcept;

// Transform-type bits of one local scale, and the world type of a node.
uint32_t ComputeTransformType(const Vector3f& scale) noexcept;
void UpdateTransformType(TransformHierarchy& hierarchy, int32_t node) noexcept;
uint32_t CalculateGlobalTransformType(const TransformHierarchy& hierarchy, int32_t node) noexcept;

// Zero-length rotations become the identity.
Quaternionf NormalizeRotationSafe(const Quaternionf& q) noexcept;
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v) noexcept;

// World-space queries, walking parentIndices.
Vector3f CalculateGlobalPosition(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Quaternionf CalculateGlobalRotation(const TransformHierarchy& hierarchy, int32_t node) noexcept;
void CalculateGlobalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t node, Vector3f& position,
                                        Quaternionf& rotation) noexcept;
Matrix3x3f CalculateGlobalRotationAndScale(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Matrix4x4f CalculateLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Matrix4x4f CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Matrix4x4f CalculateLocalToWorldMatrixNoScale(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Matrix4x4f CalculateWorldToLocalMatrixNoScale(const TransformHierarchy& hierarchy, int32_t node) noexcept;
Vector3f TransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t node, Vector3f v) noexcept;
Vector3f TransformVectorInHierarchy(const TransformHierarchy& hierarchy, int32_t node, Vector3f v) noexcept;
Vector3f TransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t node,
                                       Vector3f v) noexcept;
Vector3f InverseTransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t node,
                                          Vector3f p) noexcept;
Vector3f InverseTransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t node,
                                              Vector3f v) noexcept;
// World rotation into the space of node (node included), before normalizing.
Quaternionf InverseTransformRotationInHierarchy(const TransformHierarchy& hierarchy, int32_t node,
                                                Quaternionf q) noexcept;

// Converts a world position and rotation into the space of parentNode (-1: none).
void WorldToLocalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t parentNode,
                                     Vector3f& position, Quaternionf& rotation) noexcept;
// Sets a node's local values from world ones; the local scale is the per-axis scale that best
// matches rotationScale (the world rotation-and-scale matrix). Sends nothing, queues nothing.
bool SetWorldPositionRotationAndScale(TransformHierarchy& hierarchy, int32_t node, const Vector3f& position,
                                      const Quaternionf& rotation, const Matrix3x3f& rotationScale) noexcept;

// ORs the systems of the given interest kinds that watch each node of node's subtree into its
// systemChanged entry and into combinedSystemChanged.
void MarkInterest(TransformHierarchy& hierarchy, int32_t node, uint32_t interestKinds) noexcept;

bool GetReceiverBit(const TransformHierarchy& hierarchy, int32_t node) noexcept;
void SetReceiverBit(TransformHierarchy& hierarchy, int32_t node, bool on) noexcept;

// List edits of the used and free lists.
void UnlinkNodeRange(TransformHierarchy& hierarchy, int32_t first, int32_t last) noexcept;
void InsertNodeRangeAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last) noexcept;
void ReturnNodeRangeToFreeList(TransformHierarchy& hierarchy, int32_t first, int32_t last) noexcept;
void AddToDeepChildCounts(TransformHierarchy& hierarchy, int32_t node, int32_t delta) noexcept;

// Copies of subtrees between blocks. A fresh copy sets systemChanged = systemInterested = mask;
// a normal one keeps the source's bits and adds mask & systemInterested to systemChanged.
void CopySubtree(const TransformHierarchy& source, int32_t node, TransformHierarchy& target, bool fresh,
                 uint32_t mask) noexcept;
void CopySubtreeIntoFreeNodes(const TransformHierarchy& source, int32_t node, TransformHierarchy& target,
                              int32_t& first, int32_t& last, bool fresh, uint32_t mask) noexcept;
// Used by CopySubtreeIntoFreeNodes and the cloning code: one node's record.
void CopyTransformNode(const TransformHierarchy& source, int32_t sourceNode, TransformHierarchy& target,
                       int32_t targetNode, bool fresh, uint32_t mask) noexcept;

// Number of used nodes (the root's subtree size).
inline uint32_t GetUsedNodeCount(const TransformHierarchy& hierarchy) noexcept
{
    return hierarchy.deepChildCount[0];
}
