#pragma once
// What every renderer gives the render loops, component or not: the renderer data block
// (static batch range, sort key, sorting-group word, property sheet, world bounds, lightmap data,
// flags) and the questions culling asks (layer, materials, subsets, became visible or not), plus
// the table through which each renderer type prepares its render nodes.
//
// Main thread: the data block is written by its renderer and read by culling and the render loop.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Vector4.h"

class ShaderPropertySheet;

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
    kRendererTypeCount = 10,
    kRenderNodeTableSize = 16,
};

// Bits of the 24-bit renderer flags.
enum RendererFlagBits : uint32_t
{
    kRendererFlagTypeMask = 0x3fu,          // bits 0-5
    kRendererFlagShadowCastingShift = 6,    // bits 6-7
    kRendererFlagReceiveShadows = 1u << 8,  // bit 8
    kRendererFlagMotionVectorsShift = 10,   // bits 10-11
    kRendererFlagVisible = 1u << 12,        // bit 12
    kRendererFlagReflectionProbeShift = 14, // bits 14-15
    kRendererFlagLightProbeShift = 16,      // bits 16-17
    kRendererFlagMask = 0xffffffu,
};

struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0; // 0: not statically batched
};

// ((layer + 32768) mod 65536) x 65536 + ((order + 32768) mod 65536), compared unsigned: keys
// order by layer, then by order.
inline uint32_t MakeRendererSortingKey(int32_t layer, int32_t order) noexcept
{
    return (uint32_t(layer + 32768) & 0xffffu) << 16 | (uint32_t(order + 32768) & 0xffffu);
}

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type) noexcept;
    virtual ~BaseRenderer() noexcept = default;
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual void RendererBecameVisible() noexcept {}
    virtual void RendererBecameInvisible() noexcept {}
    virtual int32_t GetLayer() const noexcept { return 0; }
    virtual int32_t GetMaterialCount() const noexcept { return 0; }
    virtual int32_t GetMaterialInstanceID(int32_t index) const noexcept { return 0; }
    virtual int32_t GetSubsetIndex(int32_t index) const noexcept { return index; }
    virtual int32_t GetStaticBatchOperation() const noexcept { return 0; }

    RendererType GetRendererType() const noexcept { return RendererType(m_Flags & kRendererFlagTypeMask); }
    uint32_t GetRendererFlags() const noexcept { return m_Flags; }
    bool IsVisibleFlagSet() const noexcept { return (m_Flags & kRendererFlagVisible) != 0; }
    int32_t GetShadowCastingMode() const noexcept
    {
        return int32_t((m_Flags >> kRendererFlagShadowCastingShift) & 3u);
    }
    uint32_t GetSortingKey() const noexcept { return m_SortingKey; }
    uint32_t GetSortingGroupWord() const noexcept { return m_SortingGroupWord; }
    const StaticBatchInfo& GetStaticBatchInfo() const noexcept { return m_StaticBatchInfo; }
    ShaderPropertySheet* GetPropertySheet() const noexcept { return m_PropertySheet; }
    const AABB& GetWorldAABB() const noexcept { return m_WorldAABB; }
    uint16_t GetLightmapIndex() const noexcept { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const noexcept { return m_LightmapIndexDynamic; }

protected:
    void SetFlagBits(uint32_t mask, uint32_t value) noexcept
    {
        m_Flags = ((m_Flags & ~mask) | (value & mask)) & kRendererFlagMask;
    }

    StaticBatchInfo m_StaticBatchInfo;
    uint32_t m_SortingKey;                // 0x80008000 for layer 0, order 0
    uint32_t m_SortingGroupWord;          // root group index in bits 12-31 (all ones: none), number in 0-11
    ShaderPropertySheet* m_PropertySheet; // one reference held; null until written
    AABB m_WorldAABB;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    uint32_t m_Flags; // 24 bits used
};

// Each renderer type prepares its render nodes through a main-thread callback and, where it can,
// a job callback; the render loop calls them with its own context.
typedef bool (*PrepareRenderNodesCallback)(void* context) noexcept;
struct RenderNodePreparation
{
    PrepareRenderNodesCallback mainThread = nullptr;
    PrepareRenderNodesCallback job = nullptr;
};
void RegisterRenderNodePreparation(uint32_t rendererType, const RenderNodePreparation& callbacks) noexcept;
const RenderNodePreparation& GetRenderNodePreparation(uint32_t rendererType) noexcept;
