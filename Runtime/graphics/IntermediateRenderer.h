#pragma once
// Renderers without a game object that a system hands to a camera's list or the global list for
// one frame: a world matrix, bounds, one material and a layer. The list that holds one deletes it
// once it has been rendered; culling and the render-node fill treat it like any renderer.
// Main thread; the render nodes they fill own what they reference.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/graphics/AssetUser.h"

class Camera;
class Mesh;
class ShaderPropertySheet;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() noexcept : BaseRenderer(kRendererIntermediate) {}
    ~IntermediateRenderer() noexcept override;

    // A layer above 31 is stored as 0; the cast-shadows mode and receive flag go into the renderer
    // flags (motion vectors off); the visible flag is set.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t material, uint32_t layer,
                    int32_t castShadows, bool receiveShadows) noexcept;

    uint32_t GetLayer() const noexcept override { return m_Layer; }
    int32_t GetMaterialCount() const noexcept override { return 1; }
    int32_t GetMaterial(int32_t) const noexcept override { return m_Material; }
    uint32_t GetLayerMask() const noexcept { return 1u << m_Layer; }

    // Copies the block into the renderer's own sheet unless it holds the same values already; the
    // own sheet is copied first when someone else holds it (a node filled from it).
    void SetPropertyBlock(const ShaderPropertySheet& sheet) noexcept;
    // The sheet the render nodes copy; one reference is held.
    void SetRendererProperties(ShaderPropertySheet* sheet) noexcept;

protected:
    int32_t m_Material = 0;
    ShaderPropertySheet* m_CustomProperties = nullptr; // owned, one reference
    uint32_t m_Layer = 0;
};

// Draws one sub-mesh of a mesh; a deleted mesh leaves it drawing nothing.
class MeshIntermediateRenderer : public IntermediateRenderer, public AssetUser
{
public:
    MeshIntermediateRenderer() noexcept = default;
    ~MeshIntermediateRenderer() noexcept override = default;

    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, int32_t material,
                    uint32_t layer, int32_t castShadows, bool receiveShadows, int32_t subMeshIndex) noexcept;
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept override;
    int32_t GetSubsetIndex(int32_t) const noexcept override { return m_SubMeshIndex; }
    Mesh* GetMesh() const noexcept { return m_Mesh; }
    int32_t GetSubMeshIndex() const noexcept { return m_SubMeshIndex; }

    void OnAssetDeleted() noexcept override { m_Mesh = nullptr; }
    void OnAssetChanged() noexcept override {}

private:
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

// Adds the renderer to the camera's list, or to the global list without a camera.
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                         int32_t material, uint32_t layer,
                                                         int32_t castShadows, bool receiveShadows,
                                                         int32_t subMeshIndex, Camera* camera) noexcept;
