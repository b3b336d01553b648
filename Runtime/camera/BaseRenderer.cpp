#include "Runtime/camera/BaseRenderer.h"

namespace
{
RenderNodePreparation gRenderNodePreparations[kRenderNodeTableSize];
const RenderNodePreparation kNoRenderNodePreparation;
} // namespace

BaseRenderer::BaseRenderer(RendererType type) noexcept
    : m_SortingKey(MakeRendererSortingKey(0, 0)), m_SortingGroupWord(0xFFFFF000u), m_PropertySheet(nullptr),
      m_WorldAABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f)),
      m_LightmapTilingOffset(1.f, 1.f, 0.f, 0.f), m_LightmapTilingOffsetDynamic(1.f, 1.f, 0.f, 0.f),
      m_LightmapIndex(0xFFFF), m_LightmapIndexDynamic(0xFFFF), m_Flags(0)
{
    SetFlagBits(kRendererFlagTypeMask, uint32_t(type));
    SetFlagBits(3u << kRendererFlagShadowCastingShift, 1u << kRendererFlagShadowCastingShift);
    SetFlagBits(kRendererFlagReceiveShadows, kRendererFlagReceiveShadows);
    SetFlagBits(3u << kRendererFlagMotionVectorsShift, 1u << kRendererFlagMotionVectorsShift);
}

void RegisterRenderNodePreparation(uint32_t rendererType, const RenderNodePreparation& callbacks) noexcept
{
    if (rendererType < kRenderNodeTableSize)
        gRenderNodePreparations[rendererType] = callbacks;
}

const RenderNodePreparation& GetRenderNodePreparation(uint32_t rendererType) noexcept
{
    return rendererType < kRenderNodeTableSize ? gRenderNodePreparations[rendererType]
                                               : kNoRenderNodePreparation;
}
