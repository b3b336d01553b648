#pragma once
// The per-renderer records a render loop draws from: one render node per visible renderer with
// what drawing it needs (its matrix and transform type, static-batch membership, renderer kind
// and data, property sheet, instancing keys and its own draw callback). Built and read on the
// thread that issues graphics commands.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"

class RenderNodeQueue;
class ShaderPropertySheet;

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

struct RenderNode
{
    Matrix4x4f worldMatrix;    // first field
    int32_t transformType = 0; // bit 1 non-uniform scale, bit 2 odd negative scale
    bool staticBatched = false;
    int32_t staticBatchIndex = 0;
    uint32_t rendererType = 0;
    void* rendererData = nullptr; // MeshRenderingData for mesh kinds, SpriteRenderData for sprites
    const ShaderPropertySheet* customProperties = nullptr;
    float lodFade = 0.f;
    uint32_t drawKey = 0;  // renderer data that decides a new instanced draw
    uint32_t sheetKey = 0; // decides a new instanced sheet run
    RenderNodeDrawCallback drawCallback = nullptr;
    // Sprite renderers: the colour, the four values of the sprite and the two flip flags.
    ColorRGBAf spriteColor = ColorRGBAf(1.f, 1.f, 1.f, 1.f);
    float spriteValues[4] = {};
    uint8_t spriteFlipX = 0;
    uint8_t spriteFlipY = 0;

    uint32_t GetRendererKind() const noexcept { return rendererType & kRendererKindMask; }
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
    void Clear() noexcept { m_Nodes.clear(); }

private:
    dynamic_array<RenderNode> m_Nodes;
};
