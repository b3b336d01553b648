#include "Runtime/camera/BaseRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// Objects that are not in memory count as absent: the fill never starts a load for an anchor.
Object* FindObjectInMemory(int32_t instanceID) noexcept
{
    if (instanceID == 0 || Object::GetInstanceIDMap() == nullptr)
        return nullptr;
    auto found = Object::GetInstanceIDMap()->find(instanceID);
    return found != Object::GetInstanceIDMap()->end() ? found->second : nullptr;
}

// Gives back the shared data taken for the first `count` slots of a fill that gave up.
bool ReleaseTakenMaterials(RenderNodeMaterial* materials, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (materials[i].sharedMaterialData != nullptr)
            materials[i].sharedMaterialData->Release();
    return false;
}
} // namespace

RendererData::RendererData(RendererType type) noexcept
    : worldAABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f)),
      localAABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f)), lightmapST(1.f, 1.f, 0.f, 0.f),
      lightmapSTDynamic(1.f, 1.f, 0.f, 0.f)
{
    previousWorldMatrix.SetIdentity();
    // Shadows cast (1), received, motion vectors per object (1); no probe usage until a component sets it.
    flags = ((uint32_t(type) & kRendererFlagTypeMask) | 0x540u) & ~(3u << kRendererFlagLightProbeShift);
}

BaseRenderer::BaseRenderer(RendererType type) noexcept : m_RendererData(type) {}

int32_t BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept
{
    return FillRenderNode(queue, context);
}

int32_t BaseRenderer::FillRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept
{
    if (context.index >= queue.GetCount())
        return -1;
    RenderNode& node = queue.GetNode(context.index);
    FillRenderNodeTransform(*this, context, node, context.lodFade);
    FillRenderNodeLighting(*this, m_RendererData, node);
    FillRenderNodeMaterials(*this, context.scratch != nullptr ? *context.scratch : queue.GetScratch(), node);
    node.rendererData = nullptr;
    node.drawCallback = nullptr;
    node.drawWithAppliedPass = nullptr;
    node.drawBatch = nullptr;
    node.cleanup = nullptr;
    node.kindWord = 0;
    return int32_t(context.index);
}

void BaseRenderer::FillRenderNodeTransform(BaseRenderer& renderer, const RenderNodeBuildContext& context,
                                           RenderNode& node, float lodFade) noexcept
{
    const RendererData& data = renderer.m_RendererData;
    node.kindValue = 0;
    node.sortingOffset = 0.f;
    node.proxyVolumeIndex = -1;
    node.reflectionProbeOverride = -1;
    node.kindWord = 0;
    // One copy of the leading block; the node's sheet reference is taken below.
    std::memcpy(static_cast<void*>(&node.data), &data, sizeof(RendererData));
    if (data.propertySheet != nullptr)
    {
        data.propertySheet->AddRef();
        node.propertySheetHash = data.propertySheet->GetHash();
        node.propertySheetLayoutHash = data.propertySheet->GetStoredLayoutHash();
    }
    else
    {
        node.propertySheetHash = 0;
        node.propertySheetLayoutHash = 0;
    }
    node.lodFade = lodFade;
    node.layer = renderer.GetLayer();
    node.instanceID = uint32_t(data.GetType()) <= kRendererBillboard ? renderer.GetRendererInstanceID() : 0;
    node.renderer = &renderer;

    // The batching and instancing readers.
    node.worldMatrix = data.worldMatrix;
    node.transformType = int32_t(data.transformType);
    node.staticBatched = data.staticBatch.subMeshCount != 0;
    node.staticBatchIndex = renderer.GetStaticBatchIndex();
    node.rendererType = uint32_t(data.GetType());
    node.customProperties = data.propertySheet;
    (void)context;
}

void BaseRenderer::FillRenderNodeLighting(BaseRenderer& renderer, RendererData& data,
                                          RenderNode& node) noexcept
{
    Object* anchorObject = FindObjectInMemory(renderer.m_ProbeAnchor);
    const Transform* anchor =
        anchorObject != nullptr && anchorObject->IsDerivedFrom(Transform::GetTypeStatic())
            ? static_cast<const Transform*>(anchorObject)
            : nullptr;
    // Reflection probes and terrain supply no overrides in this build: an anchor only moves the
    // centre of the probe bounds.
    node.probeBounds = data.worldAABB;
    node.reflectionProbeOverride = -1;
    node.reflectionProbeOverride2 = -1;
    if (anchor != nullptr)
        node.probeBounds.m_Center = anchor->GetPosition();

    // Without light-probe proxy volumes loaded, no renderer finds one.
    node.proxyVolumeIndex = -1;
    uint32_t usage = uint32_t(data.GetLightProbeUsage());
    if (node.proxyVolumeIndex == -1 && usage == 2)
    {
        usage = 1;
        node.data.flags =
            (node.data.flags & ~(3u << kRendererFlagLightProbeShift)) | (1u << kRendererFlagLightProbeShift);
    }
    if (usage != 1 && usage != 2)
        return;
    node.lightProbes = LightProbeInterpolation();
    if ((data.flags & kRendererFlagNoLightProbeInterpolation) != 0)
    {
        node.lightProbes.tetrahedronIndex = data.lightProbeHint;
        return;
    }
    // No light probes are loaded: the interpolation is empty and finds no tetrahedron.
    node.lightProbes.tetrahedronIndex = -1;
    data.lightProbeHint = node.lightProbes.tetrahedronIndex;
}

void BaseRenderer::FillRenderNodeMaterials(BaseRenderer& renderer, RenderNodeScratchBlock& scratch,
                                           RenderNode& node) noexcept
{
    const int32_t count = renderer.GetMaterialCount();
    node.materialCount = count;
    node.materials = nullptr;
    if (count < 1)
        return;
    RenderNodeMaterial* materials =
        static_cast<RenderNodeMaterial*>(scratch.Reserve(sizeof(RenderNodeMaterial) * size_t(count)));
    if (materials == nullptr)
    {
        node.materialCount = 0;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Object* object = Object::ResolveInstanceID(renderer.GetMaterial(i));
        Material* material = object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic())
                                 ? static_cast<Material*>(object)
                                 : nullptr;
        if (material != nullptr)
            materials[i] =
                RenderNodeMaterial{material->GetSharedMaterialData(), material->GetCustomRenderQueue()};
        else
        {
            Material* fallback = GetDefaultMaterial();
            materials[i] =
                RenderNodeMaterial{fallback != nullptr ? fallback->GetSharedMaterialData() : nullptr, -1};
        }
    }
    node.materials = materials;
}

bool BaseRenderer::FillRenderNodeMaterialsThreaded(BaseRenderer& renderer, RenderNodeScratchBlock& scratch,
                                                   RenderNode& node) noexcept
{
    const int32_t count = renderer.GetMaterialCount();
    node.materialCount = 0;
    node.materials = nullptr;
    if (count < 1)
        return true;
    RenderNodeMaterial* materials =
        static_cast<RenderNodeMaterial*>(scratch.Reserve(sizeof(RenderNodeMaterial) * size_t(count)));
    if (materials == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        // A material still on disk is loaded, and the default material made, by the main thread.
        Object* object = FindObjectInMemory(renderer.GetMaterial(i));
        const Material* material = object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic())
                                       ? static_cast<const Material*>(object)
                                       : nullptr;
        SharedMaterialData* shared =
            material != nullptr ? material->AcquireSharedMaterialDataIfReady() : nullptr;
        if (shared == nullptr)
            return ReleaseTakenMaterials(materials, i);
        materials[i] = RenderNodeMaterial{shared, material->GetCustomRenderQueue()};
    }
    node.materialCount = count;
    node.materials = materials;
    return true;
}

void BaseRenderer::SetLightmapIndex(int slot, int32_t index) noexcept
{
    uint16_t stored = uint16_t(index);
    if (index > 65535 || index < -1)
    {
        if (index > 65535)
            ErrorString(FormatString("Lightmap index must be less than %d", 65535).c_str());
        stored = 0xFFFF;
    }
    (slot == 0 ? m_RendererData.lightmapIndex : m_RendererData.lightmapIndexDynamic) = stored;
}

void BaseRenderer::SetLightmapScaleOffset(int slot, const Vector4f& scaleOffset) noexcept
{
    (slot == 0 ? m_RendererData.lightmapST : m_RendererData.lightmapSTDynamic) = scaleOffset;
}
