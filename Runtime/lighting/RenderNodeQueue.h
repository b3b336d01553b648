#pragma once
// The per-renderer records a render loop draws from: one render node per visible renderer with
// what drawing it needs (a copy of the renderer's data block, its layer, materials, lighting,
// renderer-kind data and entry points, instancing keys). The queue owns the nodes and a scratch
// block for their material arrays and kind data; a node holds one reference to its property sheet
// and one to each material slot's shared data until the queue is cleared. Built and read on the
// thread that issues graphics commands.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/lighting/RendererScene.h"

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
    // Custom data: MeshRenderData for mesh renderers, MeshRenderingData for the other mesh kinds,
    // SpriteRenderData for sprites.
    void* rendererData = nullptr;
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
    // Bits 0 and 1: the node is lit from its lightmaps in a way the deferred light passes cannot
    // reproduce, so it takes forward per-object lights in every rendering path.
    uint8_t lightmappingFlags = 0;

    uint32_t GetRendererKind() const noexcept { return rendererType & kRendererKindMask; }

    // Clears reflection and light probe usage and the proxy volume and first reflection override.
    static void DisableProbes(RenderNode& node) noexcept;
    // Gives back the references the common fill took (the property sheet and every material
    // slot's shared data) and forgets them. Until then an edit of one of those materials copies
    // its shared data, so that the node keeps drawing what it took.
    static void ReleaseReferences(RenderNode& node) noexcept;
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
    RenderNodeQueue() noexcept : m_Nodes(kMemRenderer), m_JobScratch(kMemRenderer) {}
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
    RenderNode* GetNodes() noexcept { return m_Nodes.data(); }
    // Makes room for count nodes more, default-filled, and returns the index of the first.
    uint32_t AddEmpty(uint32_t count) noexcept;
    // Grows with default nodes or drops nodes from the end (dropped nodes must hold nothing).
    void Resize(uint32_t count) noexcept;
    // Sets the size to count leaving new slots unconstructed, for preparation jobs that construct
    // their own slots in parallel; returns the old size (slots below it stay as they are).
    uint32_t ResizeForPreparation(uint32_t count) noexcept;
    // Runs the nodes' clean-ups, gives back their sheet and material references and empties the
    // scratch blocks.
    void Clear() noexcept;
    RenderNodeScratchBlock& GetScratch() noexcept { return m_Scratch; }
    // A scratch block of the queue's own for one preparation job; lives until Clear.
    RenderNodeScratchBlock* NewJobScratch() noexcept;

    uint32_t GetRendererNodeCount() const noexcept { return m_RendererNodeCount; }
    void SetRendererNodeCount(uint32_t count) noexcept { m_RendererNodeCount = count; }
    uint32_t GetCustomNodeCount() const noexcept { return m_CustomNodeCount; }
    void SetCustomNodeCount(uint32_t count) noexcept { m_CustomNodeCount = count; }

private:
    dynamic_array<RenderNode> m_Nodes;
    RenderNodeScratchBlock m_Scratch;
    dynamic_array<RenderNodeScratchBlock*> m_JobScratch;
    uint32_t m_RendererNodeCount = 0;
    uint32_t m_CustomNodeCount = 0;
};

// Preparing a queue from a cull's visible renderers. The visible renderers (five lists of scene
// node indices, static ones first) are split into blocks of at least 128 that jobs prepare in
// parallel through the callbacks their renderer types registered; types without callbacks, and
// items a job callback leaves behind, are prepared afterwards on the main thread. The nodes end up
// contiguous from index 0 in the order of the visible lists within each block.

enum : uint32_t
{
    kVisibleListCount = 5,
    kMaxRenderNodePrepareJobs = 16,
    kMinRenderNodesPerJob = 128,
    kPrepareRenderNodesIncludeProjectors = 1,
};

// One visible list: indices into the scene nodes, offset by nodeOffset (the dynamic lists index
// the nodes after the static ones).
struct RenderNodeVisibleList
{
    const int32_t* indices = nullptr;
    uint32_t count = 0;
    uint32_t nodeOffset = 0;
};

// A (visible list, position) pair left to the main thread.
struct DeferredRenderNodeItem
{
    uint32_t list;
    uint32_t position;
};

struct RenderNodeQueuePreparation;
struct LODDataArray;

// What a prepare callback works with. A callback handles a run of consecutive items of its
// renderer type starting at the current one and advances past them: in the jobs the items are
// positions [position, end) of the current visible list; on the main thread they are the deferred
// items [itemPosition, itemEnd). Job callbacks write nodes at firstNodeIndex + nodesProduced;
// main-thread callbacks at nextNodeIndex.
struct RenderNodePrepareContext
{
    RenderNodeQueue* queue = nullptr;
    RenderNode* nodes = nullptr;
    RenderNodeScratchBlock* scratch = nullptr;
    RenderNodeQueuePreparation* preparation = nullptr;
    uint32_t firstNodeIndex = 0;
    uint32_t nodesProduced = 0;
    uint32_t nextNodeIndex = 0;
    uint32_t list = 0;
    uint32_t position = 0;
    uint32_t end = 0;
    const DeferredRenderNodeItem* items = nullptr;
    uint32_t itemPosition = 0;
    uint32_t itemEnd = 0;
    dynamic_array<DeferredRenderNodeItem> deferred{kMemTempJobAlloc};
    // The culling camera's LOD selection per LOD provider, for the nodes' fades.
    const LODDataArray* lodData = nullptr;
    uint32_t lodDataCount = 0;

    // The scene node of a position in a visible list.
    const SceneNode& GetSceneNode(uint32_t list, uint32_t position) const noexcept;
};

typedef void (*RenderNodePrepareCallback)(RenderNodePrepareContext& context, void* typeData);
typedef void* (*RenderNodeCreateDataCallback)();
typedef void (*RenderNodeDestroyDataCallback)(void* typeData);

// One entry per renderer type (0-15). A type that prepares on the main thread must also give a
// job callback to be prepared in the jobs; without one its items are deferred. Types above 15 are
// refused (false).
bool RegisterRenderNodeCallbacks(uint32_t rendererType, RenderNodePrepareCallback mainThreadPrepare,
                                 RenderNodePrepareCallback jobPrepare,
                                 RenderNodeCreateDataCallback createData,
                                 RenderNodeDestroyDataCallback destroyData) noexcept;
// The renderer type of a scene node, as the table indexes it.
uint32_t GetSceneNodeRendererType(const SceneNode& node) noexcept;

// Appends the context's current item to its deferred list (job callbacks leaving an item).
void DeferRenderNodeItem(RenderNodePrepareContext& context) noexcept;

class JobBatchDispatcher;

// Null when every visible list is empty. The jobs run on the given dispatcher, else on the global
// job queue; the nodes are complete after FinishRenderNodeQueue.
RenderNodeQueuePreparation* PrepareRenderNodeQueue(RenderNodeQueue& queue, const SceneNode* sceneNodes,
                                                   const RenderNodeVisibleList* visibleLists, uint32_t flags,
                                                   JobBatchDispatcher* dispatcher,
                                                   const LODDataArray* lodData = nullptr,
                                                   uint32_t lodDataCount = 0) noexcept;
// Waits for the jobs, prepares the deferred items and frees the preparation; true when the queue's
// node count changed. Null gives false.
bool FinishRenderNodeQueue(RenderNodeQueuePreparation* preparation) noexcept;
