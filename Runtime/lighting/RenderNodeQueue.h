#pragma once
// The per-renderer records a render loop draws from: one render node per visible renderer with
// what drawing it needs (a copy of the renderer's data block, its layer, materials, lighting,
// renderer-kind data and entry points, instancing keys). The queue owns the nodes and a scratch
// block for their material arrays and kind data; a node holds one reference to its property sheet
// until the queue is cleared. Built and read on the thread that issues graphics commands.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"

class RenderNodeQueue;
class ShaderPropertySheet;
struct SharedMaterialData;
struct RenderNodeItem;

// Renderer kinds (low 6 bits of the type word).
enum RenderNodeRendererKind : uint32_t
{
    kRendererKindMask = 0x3fu,
    kRendererMesh = 1,               // carries a mesh and possibly an additional vertex stream
    kRendererFirstOtherMeshKind = 9, // this and above carry a mesh only
};

// Draws one node singly: (queue, node index, channel mask, sub-mesh index).
typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                                       int32_t subMeshIndex);

// Draws a list of nodes in one go: (queue, items, item count, channel mask).
typedef void (*RenderNodeDrawBatchCallback)(const RenderNodeQueue& queue, const RenderNodeItem* items,
                                            uint32_t count, uint32_t channelMask);
// Releases a node's custom data: (queue, node index).
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, uint32_t nodeIndex);

// One material slot of a node: the material's shared data and its custom render queue (negative:
// the shader's queue applies; -1 for the default material).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData = nullptr;
    int32_t customRenderQueue = -1;
};

// A growable byte block the queue hands to the fill for per-node arrays. Growing starts a new
// block of at least 32 KB and keeps the earlier ones until Reset, so that nodes filled before keep
// pointers that stay valid.
struct RenderNodeScratchBlock
{
    RenderNodeScratchBlock() noexcept : retired(kMemRenderer) {}
    ~RenderNodeScratchBlock() noexcept { Reset(); }
    RenderNodeScratchBlock(const RenderNodeScratchBlock&) = delete;
    RenderNodeScratchBlock& operator=(const RenderNodeScratchBlock&) = delete;

    // Reserves size bytes at the end, aligned to 16; null when memory runs out.
    void* Reserve(size_t size) noexcept;
    void Reset() noexcept;

    uint8_t* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    dynamic_array<uint8_t*> retired;
};

// The argument of BaseRenderer::AddAsRenderNode.
struct RenderNodeBuildContext
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.f;
    uint32_t index = 0; // node to fill
    RenderNodeScratchBlock* scratch = nullptr;
};

struct RenderNode
{
    RenderNode() noexcept : data(kRendererUnknown) {}

    // Byte copy of the renderer's data block (its sheet reference is the node's own).
    RendererData data;
    uint32_t callbackNode = 0; // 1: a callback node run at the render queue held in layer
    uint32_t layer = 0;
    int32_t materialCount = 0;
    uint32_t kindValue = 0;
    float sortingOffset = 0.f; // added to the camera distance when transparent objects sort
    uint32_t propertySheetHash = 0;
    uint32_t propertySheetLayoutHash = 0;
    int16_t proxyVolumeIndex = -1;
    int16_t reflectionProbeOverride = -1;
    int16_t reflectionProbeOverride2 = -1;
    AABB probeBounds;
    LightProbeInterpolation lightProbes;
    RenderNodeMaterial* materials = nullptr; // materialCount entries in the scratch block
    RenderNodeDrawCallback drawWithAppliedPass = nullptr;
    RenderNodeDrawBatchCallback drawBatch = nullptr;
    RenderNodeCleanupCallback cleanup = nullptr;
    uint64_t kindWord = 0; // low 32 bits: the batching key of consecutive draws
    int32_t instanceID = 0;
    BaseRenderer* renderer = nullptr;

    // What the batching and instancing code reads; the common fill writes them from the copy.
    Matrix4x4f worldMatrix;
    int32_t transformType = 0; // bit 1 non-uniform scale, bit 2 odd negative scale
    bool staticBatched = false;
    int32_t staticBatchIndex = 0;
    uint32_t rendererType = 0;
    void* rendererData =
        nullptr; // custom data: MeshRenderingData for mesh kinds, SpriteRenderData for sprites
    const ShaderPropertySheet* customProperties = nullptr;
    float lodFade = 0.f;
    uint32_t drawKey = 0;                          // renderer data that decides a new instanced draw
    uint32_t sheetKey = 0;                         // decides a new instanced sheet run
    RenderNodeDrawCallback drawCallback = nullptr; // draws one node
    // Sprite renderers: the colour, the four values of the sprite and the two flip flags.
    ColorRGBAf spriteColor = ColorRGBAf(1.f, 1.f, 1.f, 1.f);
    float spriteValues[4] = {};
    uint8_t spriteFlipX = 0;
    uint8_t spriteFlipY = 0;

    uint32_t GetRendererKind() const noexcept { return rendererType & kRendererKindMask; }

    // Clears reflection and light probe usage and the proxy volume and first reflection override.
    static void DisableProbes(RenderNode& node) noexcept;
};

// One item of a draw run: a node and the sub-mesh of it.
struct RenderNodeItem
{
    uint32_t nodeIndex = 0;
    int32_t subMeshIndex = 0;
};

class RenderNodeQueue
{
public:
    RenderNodeQueue() noexcept : m_Nodes(kMemRenderer) {}
    ~RenderNodeQueue() noexcept { Clear(); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    uint32_t Add(const RenderNode& node) noexcept
    {
        m_Nodes.push_back(node);
        return uint32_t(m_Nodes.size() - 1);
    }
    uint32_t GetCount() const noexcept { return uint32_t(m_Nodes.size()); }
    const RenderNode& GetNode(uint32_t index) const noexcept { return m_Nodes[index]; }
    RenderNode& GetNode(uint32_t index) noexcept { return m_Nodes[index]; }
    const RenderNode* GetNodes() const noexcept { return m_Nodes.data(); }
    // Makes room for count nodes more, default-filled, and returns the index of the first.
    uint32_t AddEmpty(uint32_t count) noexcept;
    // Runs the nodes' clean-ups, gives back their sheet references and empties the scratch block.
    void Clear() noexcept;
    RenderNodeScratchBlock& GetScratch() noexcept { return m_Scratch; }

private:
    dynamic_array<RenderNode> m_Nodes;
    RenderNodeScratchBlock m_Scratch;
};
