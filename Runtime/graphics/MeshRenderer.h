#pragma once
// The renderer that draws a mesh. It resolves the mesh its game object's filter gave it (and an
// optional second mesh whose vertex streams are drawn along), stands in both meshes' user lists so
// that their edits and deletion reach it, keeps its local bounds from the mesh (or the statically
// batched sub-meshes), computes its world matrix and bounds when its transform changes, and fills
// render nodes whose custom data holds the mesh's data for as long as the node lives.
//
// Main thread, except the render-node job fill: that one reads without locks, never uploads and
// hands every renderer that needs the main thread back to it.
#include <cstdint>

#include "Runtime/graphics/AssetUser.h"
#include "Runtime/graphics/Renderer.h"

class Mesh;
struct MeshRenderData;
struct RenderNode;
struct RenderNodePrepareContext;
struct RenderNodeScratchBlock;

class MeshRenderer : public Renderer
{
public:
    enum
    {
        kClassID = 23,
    };

    explicit MeshRenderer(MemLabelIdentifier label) noexcept;
    ~MeshRenderer() noexcept override = default;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept override;
    int32_t GetStaticBatchIndex() const noexcept override;

    void SetSharedMesh(int32_t meshInstanceID) noexcept;
    int32_t GetSharedMeshID() const noexcept { return m_MeshInstanceID; }
    void SetAdditionalVertexStreams(int32_t meshInstanceID) noexcept;
    int32_t GetAdditionalVertexStreamsID() const noexcept { return m_AdditionalVertexStreams; }
    Mesh* GetCachedMesh() const noexcept { return m_CachedMesh; }
    Mesh* GetCachedAdditionalVertexStreams() const noexcept { return m_CachedAdditionalVertexStreams; }
    // Clear from construction on; the per-frame node preparation puts its inverse in the kind word.
    uint8_t GetFlagByte() const noexcept { return m_FlagByte; }

    // Resolves both meshes again, moves the user links along and refreshes the local bounds.
    void UpdateCachedMesh() noexcept;
    void UpdateLocalAABB() noexcept;
    // A cached mesh is being destroyed: both pointers are dropped unresolved.
    void SetCachedMeshesGone() noexcept;
    static AABB CalculateLocalAABB(const Renderer& renderer, const Mesh& mesh) noexcept;
    // World matrix and bounds from the transform used for rendering; `frame` is the update's. The
    // world box also goes to `sceneBounds` at the renderer's scene handle when both are there.
    void UpdateTransformInfo(int32_t frame, AABB* sceneBounds) noexcept;

    // The render-node fill of the queue's preparation for renderer type 1: the main-thread form
    // uploads dirty meshes; the job form hands renderers that need the main thread back to it.
    static void PrepareRenderNodes(RenderNodePrepareContext& context, void* typeData) noexcept;
    static void PrepareRenderNodesJob(RenderNodePrepareContext& context, void* typeData) noexcept;

    static void InitializeClass() noexcept;

private:
    // One node from this renderer at `node`; false when it must be left to the main thread.
    bool FillMeshRenderNode(RenderNode& node, RenderNodeScratchBlock& scratch, float lodFade,
                            bool onJobThread) noexcept;
    // The record and entry points of a filled node; false when the scratch block is out of memory.
    bool AttachMeshRenderData(RenderNode& node, RenderNodeScratchBlock& scratch) noexcept;

    // Resolves `instanceID` and, when it differs from `cached`, moves `link` to the new mesh.
    bool UpdateCachedPointer(int32_t instanceID, Mesh*& cached, ObjectUserLink& link) noexcept;

    Mesh* m_CachedMesh;
    Mesh* m_CachedAdditionalVertexStreams;
    uint8_t m_FlagByte; // the node's kind word carries its inverse in bit 0
    ObjectUserLink m_MeshUser;
    ObjectUserLink m_AdditionalVertexStreamsUser;
    int32_t m_MeshInstanceID; // from the game object's filter; not stored
    int32_t m_AdditionalVertexStreams;
    int32_t m_TransformFrame; // frame of the last transform update, -1 before the first

    static TypeRTTI ms_Type;
};

// Registers MeshRenderer (class ID 23) with its transform update and render-node fill.
void RegisterMeshRendererClass() noexcept;
