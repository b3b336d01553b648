#include "Runtime/graphics/MeshRenderer.h"

#include <new>
#include <type_traits>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TransformHierarchy.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI MeshRenderer::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ProduceMeshRenderer(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(MeshRenderer, label)(label);
}

MeshRenderer& ReceiverRenderer(void* receiver) noexcept
{
    return static_cast<MeshRenderer&>(*static_cast<Vemro::Component*>(receiver));
}

void MeshRendererMeshChanged(void* receiver, int, MessageData*)
{
    ReceiverRenderer(receiver).UpdateLocalAABB();
}

void MeshRendererMeshDeleted(void* receiver, int, MessageData*)
{
    // The mesh is going away: forget it without resolving anything (its identifier still answers
    // while it is being destroyed) and draw nothing until a mesh is set again. The links stay: the
    // mesh is walking its user list right now and empties it afterwards.
    MeshRenderer& renderer = ReceiverRenderer(receiver);
    renderer.SetCachedMeshesGone();
    renderer.UpdateLocalAABB();
}

void ReleaseMeshRenderData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.rendererData != nullptr)
        static_cast<MeshRenderData*>(node.rendererData)->Release();
    node.rendererData = nullptr;
}

void UpdateMeshRenderers(RendererUpdateJobData* data, const TransformChangeRecord* records, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        const Transform* transform = records[i].hierarchy->transforms[records[i].index];
        GameObject* owner = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (MeshRenderer* renderer = owner != nullptr ? owner->QueryComponent<MeshRenderer>() : nullptr)
            renderer->UpdateTransformInfo(data != nullptr ? data->frame : -1,
                                          data != nullptr ? data->bounds : nullptr);
    }
}

RendererUpdateJobData* CreateSingleMeshRendererData(Renderer& renderer)
{
    return RendererUpdateRegistry::CreateSingleJobData(renderer);
}

void FinishMeshRendererUpdate(RendererUpdateJobData* data)
{
    RendererUpdateRegistry::DestroyJobData(data);
}

// The update runs on job workers: an object that is not in memory counts as absent rather than
// being loaded from there.
Object* FindObjectInMemory(int32_t instanceID) noexcept
{
    if (instanceID == 0 || Object::GetInstanceIDMap() == nullptr)
        return nullptr;
    auto found = Object::GetInstanceIDMap()->find(instanceID);
    return found != Object::GetInstanceIDMap()->end() ? found->second : nullptr;
}

bool IsMeshDirty(const Mesh* mesh) noexcept
{
    return mesh != nullptr && (mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0;
}

// The mesh renderer of a visible entry, or null when the entry makes no node: its node is being
// removed from the scene, or the renderer has no mesh.
MeshRenderer* PreparableMeshRenderer(const SceneNode& entry) noexcept
{
    if ((entry.flags & kSceneNodeRemovalPending) != 0 || entry.renderer == nullptr)
        return nullptr;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(entry.renderer);
    return renderer->GetCachedMesh() != nullptr ? renderer : nullptr;
}

float LODFadeOf(const RenderNodePrepareContext& context, const SceneNode& entry) noexcept
{
    return CalculateSceneNodeLODFade(entry, context.lodData, context.lodDataCount);
}

// Gives back what a node fill took before it gave up, leaving the slot empty.
void AbandonRenderNode(RenderNode& node) noexcept
{
    RenderNode::ReleaseReferences(node);
    node = RenderNode();
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelIdentifier label) noexcept
    : Renderer(label, kRendererMeshType), m_CachedMesh(nullptr), m_CachedAdditionalVertexStreams(nullptr),
      m_FlagByte(0), m_MeshUser(this), m_AdditionalVertexStreamsUser(this), m_MeshInstanceID(0),
      m_AdditionalVertexStreams(0), m_TransformFrame(-1)
{
    UpdateLocalAABB();
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer) noexcept
{
    Renderer::Transfer(transfer);
    PPtr<Mesh> streams(m_AdditionalVertexStreams);
    transfer.Transfer(streams, "m_AdditionalVertexStreams");
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        m_AdditionalVertexStreams = streams.GetInstanceID();
}

void MeshRenderer::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshRenderer::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshRenderer::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshRenderer::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshRenderer::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshRenderer::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MeshRenderer::PrepareDestroy() noexcept
{
    m_MeshUser.Unlink();
    m_AdditionalVertexStreamsUser.Unlink();
    Renderer::PrepareDestroy();
}

void MeshRenderer::AfterLoad(int mode) noexcept
{
    Renderer::AfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID) noexcept
{
    m_MeshInstanceID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(int32_t meshInstanceID) noexcept
{
    m_AdditionalVertexStreams = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::SetCachedMeshesGone() noexcept
{
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
}

bool MeshRenderer::UpdateCachedPointer(int32_t instanceID, Mesh*& cached, ObjectUserLink& link) noexcept
{
    Mesh* mesh = ResolveMeshInstanceID(instanceID);
    if (mesh == cached)
        return false;
    const bool hadMesh = cached != nullptr;
    cached = mesh;
    link.Unlink();
    if (mesh != nullptr)
        mesh->AddObjectUser(link);
    return hadMesh;
}

void MeshRenderer::UpdateCachedMesh() noexcept
{
    if (UpdateCachedPointer(m_MeshInstanceID, m_CachedMesh, m_MeshUser))
    {
        // The batch range named sub-meshes of the previous mesh.
        ClearStaticBatchInfo();
        SetTransformDirty();
    }
    UpdateCachedPointer(m_AdditionalVertexStreams, m_CachedAdditionalVertexStreams,
                        m_AdditionalVertexStreamsUser);
    UpdateLocalAABB();
}

AABB MeshRenderer::CalculateLocalAABB(const Renderer& renderer, const Mesh& mesh) noexcept
{
    const StaticBatchInfo& batch = renderer.GetStaticBatchInfo();
    if (batch.subMeshCount == 0)
        return mesh.GetLocalAABB();
    const SharedMeshData& data = mesh.GetSharedMeshData();
    const uint32_t count = data.GetSubMeshCount();
    MinMaxAABB bounds;
    bool any = false;
    for (uint32_t s = batch.firstSubMesh; s < uint32_t(batch.firstSubMesh) + batch.subMeshCount; ++s)
    {
        // A range past the mesh's sub-meshes (a mesh edited after batching) reads nothing there.
        if (s >= count)
            break;
        const MinMaxAABB box(data.subMeshes[s].localAABB);
        bounds.Encapsulate(box.m_Min);
        bounds.Encapsulate(box.m_Max);
        any = true;
    }
    if (!any)
        return AABB::zero;
    return AABB(bounds.GetCenter(), bounds.GetExtent());
}

void MeshRenderer::UpdateLocalAABB() noexcept
{
    m_RendererData.localAABB =
        m_CachedMesh != nullptr ? CalculateLocalAABB(*this, *m_CachedMesh) : AABB::zero;
    SetTransformDirty();
}

void MeshRenderer::UpdateTransformInfo(int32_t frame, AABB* sceneBounds) noexcept
{
    const Transform* transform = nullptr;
    if (GetStaticBatchInfo().subMeshCount == 0)
        transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    else
    {
        Object* root = FindObjectInMemory(GetStaticBatchRootInstanceID());
        transform = root != nullptr && root->IsDerivedFrom(Transform::GetTypeStatic())
                        ? static_cast<const Transform*>(root)
                        : GetIdentityTransform();
    }
    if (transform == nullptr)
        return;
    const Matrix4x4f world = transform->GetLocalToWorldMatrix();
    if (frame != m_TransformFrame)
    {
        m_RendererData.previousWorldMatrix = m_TransformFrame == -1 ? world : m_RendererData.worldMatrix;
        m_TransformFrame = frame;
    }
    SetTransformInfo(world, m_RendererData.localAABB, transform->GetTransformType());
    if (sceneBounds != nullptr && IsInScene())
        sceneBounds[GetSceneHandle()] = m_RendererData.worldAABB;
}

int32_t MeshRenderer::GetStaticBatchIndex() const noexcept
{
    return m_CachedMesh != nullptr && GetStaticBatchInfo().subMeshCount != 0 ? m_CachedMesh->GetInstanceID()
                                                                             : 0;
}

bool MeshRenderer::AttachMeshRenderData(RenderNode& node, RenderNodeScratchBlock& scratch) noexcept
{
    void* memory = scratch.Reserve(sizeof(MeshRenderData));
    if (memory == nullptr)
        return false;
    MeshRenderData* record = new (memory) MeshRenderData();
    record->Init(*m_CachedMesh, m_CachedAdditionalVertexStreams, GetInstanceID(), nullptr, nullptr);
    node.kindValue = m_CachedMesh->GetUniqueID();
    node.rendererData = record;
    node.drawCallback = &DrawMeshRenderNode;
    node.drawWithAppliedPass = &DrawMeshRenderNode;
    node.drawBatch = &DrawMeshRenderNodes;
    node.cleanup = &ReleaseMeshRenderData;
    return true;
}

bool MeshRenderer::FillMeshRenderNode(RenderNode& node, RenderNodeScratchBlock& scratch, float lodFade,
                                      bool onJobThread) noexcept
{
    RenderNodeBuildContext build;
    build.renderer = this;
    build.lodFade = lodFade;
    build.scratch = &scratch;
    FillRenderNodeTransform(*this, build, node, lodFade);
    FillRenderNodeLighting(*this, m_RendererData, node);
    bool filled = true;
    if (onJobThread)
        filled = FillRenderNodeMaterialsThreaded(*this, scratch, node);
    else
        FillRenderNodeMaterials(*this, scratch, node);
    if (!filled || !AttachMeshRenderData(node, scratch))
    {
        AbandonRenderNode(node);
        return false;
    }
    node.kindWord = ((~uint32_t(m_FlagByte)) & 1u) | (GetStaticBatchInfo().subMeshCount == 0 ? 2u : 0u);
    return true;
}

void MeshRenderer::PrepareRenderNodes(RenderNodePrepareContext& context, void*) noexcept
{
    RenderNodeQueue& queue = *context.queue;
    while (context.itemPosition < context.itemEnd)
    {
        const DeferredRenderNodeItem& item = context.items[context.itemPosition];
        const SceneNode& entry = context.GetSceneNode(item.list, item.position);
        if (GetSceneNodeRendererType(entry) != kRendererMeshType)
            break;
        ++context.itemPosition;
        MeshRenderer* renderer = PreparableMeshRenderer(entry);
        if (renderer == nullptr || context.nextNodeIndex >= queue.GetCount())
            continue;
        if (IsMeshDirty(renderer->m_CachedMesh))
            renderer->m_CachedMesh->UploadToGfxDevice();
        if (IsMeshDirty(renderer->m_CachedAdditionalVertexStreams))
            renderer->m_CachedAdditionalVertexStreams->UploadToGfxDevice();
        if (renderer->FillMeshRenderNode(queue.GetNode(context.nextNodeIndex), queue.GetScratch(),
                                         LODFadeOf(context, entry), false))
            ++context.nextNodeIndex;
    }
}

void MeshRenderer::PrepareRenderNodesJob(RenderNodePrepareContext& context, void*) noexcept
{
    for (; context.position < context.end; ++context.position)
    {
        const SceneNode& entry = context.GetSceneNode(context.list, context.position);
        if (GetSceneNodeRendererType(entry) != kRendererMeshType)
            break;
        MeshRenderer* renderer = PreparableMeshRenderer(entry);
        if (renderer == nullptr)
            continue;
        // Uploads and material loads happen on the main thread.
        if (IsMeshDirty(renderer->m_CachedMesh) || IsMeshDirty(renderer->m_CachedAdditionalVertexStreams))
        {
            DeferRenderNodeItem(context);
            continue;
        }
        RenderNode& node = context.nodes[context.firstNodeIndex + context.nodesProduced];
        if (renderer->FillMeshRenderNode(node, *context.scratch, LODFadeOf(context, entry), true))
            ++context.nodesProduced;
        else
            DeferRenderNodeItem(context);
    }
}

int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept
{
    if (m_CachedMesh == nullptr)
        return -1;
    if (IsMeshDirty(m_CachedMesh))
        m_CachedMesh->UploadToGfxDevice();
    const int32_t index = FillRenderNode(queue, context);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(uint32_t(index));
    if (!AttachMeshRenderData(node, context.scratch != nullptr ? *context.scratch : queue.GetScratch()))
    {
        AbandonRenderNode(node);
        return -1;
    }
    return index;
}

void MeshRenderer::InitializeClass() noexcept
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kDidModifyMeshBounds,
                                    &MeshRendererMeshChanged, kDidModifyMeshBounds.parameterType);
    handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kDidModifyMesh, &MeshRendererMeshChanged,
                                    kDidModifyMesh.parameterType);
    handler.RegisterMessageCallback(MeshRenderer::GetTypeStatic(), kDidModifyMeshDelete,
                                    &MeshRendererMeshDeleted, kDidModifyMeshDelete.parameterType);
    RendererUpdateRegistry::RegisterType(kRendererMeshType, &UpdateMeshRenderers,
                                         &RendererUpdateRegistry::CreateJobData,
                                         &CreateSingleMeshRendererData, &FinishMeshRendererUpdate);
    RegisterRenderNodeCallbacks(kRendererMeshType, &MeshRenderer::PrepareRenderNodes,
                                &MeshRenderer::PrepareRenderNodesJob, nullptr, nullptr);
}

void RegisterMeshRendererClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Renderer::GetTypeStorage(), &ProduceMeshRenderer, "MeshRenderer", "", MeshRenderer::kClassID,
         int32_t(sizeof(MeshRenderer)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<MeshRenderer>(),
        {&MeshRenderer::InitializeClass, nullptr, nullptr}});
}
