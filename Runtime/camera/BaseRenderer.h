#pragma once
// What every renderer gives the render loops, component or not: one RendererData block that holds
// what culling and drawing need without touching the owning component (matrices, bounds, sorting
// keys, the property sheet, lightmap data, flags), the questions culling asks (layer, materials,
// subsets, became visible or not), and the common fill of the per-frame render node. The render
// loops then work from the nodes only.
//
// Main thread: the data block is written by its renderer; the fill runs on the main thread or in
// jobs the main thread waits for, takes no lock, and touches only the property sheet's count.
#include <cstdint>

#include "Runtime/core/callbacks/GlobalCallbacks.h" // kRendererTypeCount
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"

class ShaderPropertySheet;
class RenderNodeQueue;
struct RenderNode;
struct RenderNodeBuildContext;
struct RenderNodeScratchBlock;

enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMeshType = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererParticle = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererIntermediate = 9,
    kRenderNodeTableSize = 16,
};

// Bits of the 24-bit renderer flags.
enum RendererFlagBits : uint32_t
{
    kRendererFlagTypeMask = 0x3fu,               // bits 0-5
    kRendererFlagShadowCastingShift = 6,         // bits 6-7
    kRendererFlagReceiveShadows = 1u << 8,       // bit 8
    kRendererFlagSkinnedMotionVectors = 1u << 9, // bit 9
    kRendererFlagMotionVectorsShift = 10,        // bits 10-11
    kRendererFlagVisible = 1u << 12,             // bit 12
    kRendererFlagNoLightProbeInterpolation = 1u << 13,
    kRendererFlagReflectionProbeShift = 14, // bits 14-15
    kRendererFlagLightProbeShift = 16,      // bits 16-17
    kRendererFlagMask = 0xffffffu,
};

struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0; // 0: not statically batched
};
static_assert(sizeof(StaticBatchInfo) == 4, "two 16-bit values");

// ((layer + 32768) mod 65536) x 65536 + ((order + 32768) mod 65536), compared unsigned: keys
// order by layer, then by order.
inline uint32_t MakeRendererSortingKey(int32_t layer, int32_t order) noexcept
{
    return (uint32_t(layer + 32768) & 0xffffu) << 16 | (uint32_t(order + 32768) & 0xffffu);
}

// Sorting-group keys from this value up (-4096 to -1 read signed) mean "in no sorting group".
constexpr uint32_t kNoSortingGroupKey = 4294963200u;

// The renderer's data block; a render node starts with a byte copy of it from the world matrix up
// to and including the flags.
struct RendererData
{
    explicit RendererData(RendererType type) noexcept;

    Matrix4x4f worldMatrix; // written by the owner before use
    Matrix4x4f previousWorldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType = 0;
    StaticBatchInfo staticBatch;
    uint32_t sortingKey = 0x80008000u;
    uint32_t sortingGroupKey = kNoSortingGroupKey;
    ShaderPropertySheet* propertySheet = nullptr; // one reference held; null until written
    Vector4f lightmapST;                          // scale x, y, offset x, y
    Vector4f lightmapSTDynamic;
    uint16_t lightmapIndex = 0xFFFF; // 0xFFFF: none
    uint16_t lightmapIndexDynamic = 0xFFFF;
    int32_t lightProbeHint = -1; // tetrahedron the last interpolation found
    uint32_t flags = 0;          // 24 bits used

    RendererType GetType() const noexcept { return RendererType(flags & kRendererFlagTypeMask); }
    int32_t GetLightProbeUsage() const noexcept
    {
        return int32_t((flags >> kRendererFlagLightProbeShift) & 3u);
    }
};

// The light-probe interpolation a node carries: tetrahedron weights, one further value and the
// tetrahedron found (-1: none).
struct LightProbeInterpolation
{
    float weights[4] = {};
    float value = 0.f;
    int32_t tetrahedronIndex = -1;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type) noexcept;
    virtual ~BaseRenderer() noexcept = default;
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Fills node context.index of the queue; the node index, or -1 when nothing is added. Renderer
    // kinds add their custom data and entry points after the common fill.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept;
    // The renderer scene's view of its renderers: the handle it keeps (the scene moves nodes and
    // tells the renderer), a request to insert itself again after a deferred addition, and a
    // type-wide notification.
    virtual int32_t GetSceneHandle() const noexcept { return -1; }
    virtual void SetSceneHandle(int32_t handle) noexcept {}
    virtual void ReinsertIntoScene() noexcept {}
    virtual void RendererNotification(int argument) noexcept {}
    virtual void RendererBecameVisible() noexcept { SetFlagBits(kRendererFlagVisible, kRendererFlagVisible); }
    virtual void RendererBecameInvisible() noexcept { SetFlagBits(kRendererFlagVisible, 0); }
    virtual uint32_t GetLayer() const noexcept = 0;
    virtual int32_t GetMaterialCount() const noexcept = 0;
    // The instance identifier of material slot i.
    virtual int32_t GetMaterial(int32_t index) const noexcept = 0;
    virtual int32_t GetSubsetIndex(int32_t index) const noexcept { return index; }
    virtual int32_t GetStaticBatchIndex() const noexcept { return 0; }
    virtual void RecordPreviousMatrix() noexcept
    {
        m_RendererData.previousWorldMatrix = m_RendererData.worldMatrix;
    }

    // The common fill and its steps, for renderer kinds that build their nodes themselves.
    int32_t FillRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept;
    static void FillRenderNodeTransform(BaseRenderer& renderer, const RenderNodeBuildContext& context,
                                        RenderNode& node, float lodFade) noexcept;
    static void FillRenderNodeLighting(BaseRenderer& renderer, RendererData& data, RenderNode& node) noexcept;
    static void FillRenderNodeMaterials(BaseRenderer& renderer, RenderNodeScratchBlock& scratch,
                                        RenderNode& node) noexcept;
    // The job-thread form: loads and builds nothing, so false (and no materials taken) when a
    // slot names a material that is not in memory or whose shared data is not ready.
    static bool FillRenderNodeMaterialsThreaded(BaseRenderer& renderer, RenderNodeScratchBlock& scratch,
                                                RenderNode& node) noexcept;

    // Slot 0 static, 1 dynamic. -1 and 0..65535 are stored (65535 and -1 both mean none); a larger
    // index stores none and logs an error.
    void SetLightmapIndex(int slot, int32_t index) noexcept;
    void SetLightmapScaleOffset(int slot, const Vector4f& scaleOffset) noexcept;

    const RendererData& GetRendererData() const noexcept { return m_RendererData; }
    RendererData& GetRendererData() noexcept { return m_RendererData; }
    RendererType GetRendererType() const noexcept { return m_RendererData.GetType(); }
    uint32_t GetRendererFlags() const noexcept { return m_RendererData.flags; }
    bool IsVisibleFlagSet() const noexcept { return (m_RendererData.flags & kRendererFlagVisible) != 0; }
    int32_t GetShadowCastingMode() const noexcept
    {
        return int32_t((m_RendererData.flags >> kRendererFlagShadowCastingShift) & 3u);
    }
    uint32_t GetSortingKey() const noexcept { return m_RendererData.sortingKey; }
    uint32_t GetSortingGroupWord() const noexcept { return m_RendererData.sortingGroupKey; }
    const StaticBatchInfo& GetStaticBatchInfo() const noexcept { return m_RendererData.staticBatch; }
    ShaderPropertySheet* GetPropertySheet() const noexcept { return m_RendererData.propertySheet; }
    const AABB& GetWorldAABB() const noexcept { return m_RendererData.worldAABB; }
    uint16_t GetLightmapIndex() const noexcept { return m_RendererData.lightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const noexcept { return m_RendererData.lightmapIndexDynamic; }

    int32_t GetLightProbeVolumeOverride() const noexcept { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(int32_t gameObjectID) noexcept
    {
        m_LightProbeVolumeOverride = gameObjectID;
    }
    int32_t GetProbeAnchor() const noexcept { return m_ProbeAnchor; }
    void SetProbeAnchor(int32_t transformID) noexcept { m_ProbeAnchor = transformID; }

    // The owning component's instance identifier for the component types (1-8), else 0.
    virtual int32_t GetRendererInstanceID() const noexcept { return 0; }
    // The game object whose light-probe proxy volume applies to this renderer (types 1-8), or 0.
    virtual int32_t GetRendererGameObjectID() const noexcept { return 0; }

protected:
    void SetFlagBits(uint32_t mask, uint32_t value) noexcept
    {
        m_RendererData.flags = ((m_RendererData.flags & ~mask) | (value & mask)) & kRendererFlagMask;
    }

    RendererData m_RendererData;
    int32_t m_LightProbeVolumeOverride = 0; // game object
    int32_t m_ProbeAnchor = 0;              // Transform
};
