#include "Runtime/graphics/IntermediateRenderer.h"

#include <cmath>
#include <new>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/IntermediateRenderers.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/objects/TransformHierarchy.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
void ReleaseIntermediateMeshData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    if (auto* record = static_cast<MeshRenderData*>(queue.GetNode(nodeIndex).rendererData))
        record->Release();
}

uint32_t TransformTypeOf(const Matrix4x4f& m) noexcept
{
    Vector3f scale(Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ()));
    if (Dot(Cross(m.GetAxisX(), m.GetAxisY()), m.GetAxisZ()) < 0.f)
        scale.x = -scale.x;
    return ComputeTransformType(scale);
}
} // namespace

IntermediateRenderer::~IntermediateRenderer() noexcept
{
    SetFlagBits(kRendererFlagVisible, 0);
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
    if (m_RendererData.propertySheet != nullptr)
        m_RendererData.propertySheet->Release();
    m_RendererData.propertySheet = nullptr;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material,
                                      uint32_t layer, int32_t castShadows, bool receiveShadows) noexcept
{
    m_Material = material;
    m_Layer = layer > 31 ? 0 : layer;
    const uint32_t bits = (uint32_t(castShadows) & 3u) << kRendererFlagShadowCastingShift |
                          (receiveShadows ? uint32_t(kRendererFlagReceiveShadows) : 0u);
    SetFlagBits((3u << kRendererFlagShadowCastingShift) | kRendererFlagReceiveShadows | (7u << 9), bits);
    m_RendererData.worldMatrix = matrix;
    m_RendererData.transformType = TransformTypeOf(matrix);
    m_RendererData.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_RendererData.worldAABB);
    RendererBecameVisible();
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& sheet) noexcept
{
    ShaderPropertySheet& source = const_cast<ShaderPropertySheet&>(sheet);
    if (m_CustomProperties == nullptr || m_CustomProperties->ComputeHash() != source.ComputeHash())
    {
        if (m_CustomProperties == nullptr)
            m_CustomProperties = ShaderPropertySheet::Create(kMemTempJobAlloc);
        else if (m_CustomProperties->GetRefCount() != 1)
        {
            ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemTempJobAlloc);
            copy->CopyFrom(*m_CustomProperties);
            m_CustomProperties->Release();
            m_CustomProperties = copy;
        }
        m_CustomProperties->CopyFrom(sheet);
    }
    SetRendererProperties(m_CustomProperties);
}

void IntermediateRenderer::SetRendererProperties(ShaderPropertySheet* sheet) noexcept
{
    if (sheet == m_RendererData.propertySheet)
        return;
    if (m_RendererData.propertySheet != nullptr)
        m_RendererData.propertySheet->Release();
    m_RendererData.propertySheet = sheet;
    if (sheet != nullptr)
        sheet->AddRef();
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          int32_t material, uint32_t layer, int32_t castShadows,
                                          bool receiveShadows, int32_t subMeshIndex) noexcept
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        mesh->AddAssetUser(*this);
        if (subMeshIndex < 0 || uint32_t(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

int32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue,
                                                  const RenderNodeBuildContext& context) noexcept
{
    if (m_Mesh == nullptr)
        return -1;
    if ((m_Mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        m_Mesh->UploadToGfxDevice();
    const int32_t index = FillRenderNode(queue, context);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(uint32_t(index));
    RenderNodeScratchBlock& scratch = context.scratch != nullptr ? *context.scratch : queue.GetScratch();
    void* memory = scratch.Reserve(sizeof(MeshRenderData));
    if (memory == nullptr)
    {
        if (node.data.propertySheet != nullptr)
            node.data.propertySheet->Release();
        node = RenderNode();
        return -1;
    }
    auto* record = new (memory) MeshRenderData();
    record->Init(*m_Mesh, nullptr, 0, nullptr, nullptr);
    node.kindValue = m_Mesh->GetUniqueID();
    node.data.staticBatch.firstSubMesh = uint16_t(m_SubMeshIndex);
    node.rendererData = record;
    node.kindWord = 3;
    node.drawCallback = &DrawMeshRenderNode;
    node.drawWithAppliedPass = &DrawMeshRenderNode;
    node.drawBatch = &DrawMeshRenderNodes;
    node.cleanup = &ReleaseIntermediateMeshData;
    return index;
}

MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                         int32_t material, uint32_t layer,
                                                         int32_t castShadows, bool receiveShadows,
                                                         int32_t subMeshIndex, Camera* camera) noexcept
{
    auto* renderer = new (std::nothrow) MeshIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero;
    renderer->Initialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : GetGlobalIntermediateRenderers();
    list.Add(renderer);
    return renderer;
}
