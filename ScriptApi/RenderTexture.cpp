#include "ScriptApi/RenderTexture.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*, RenderBuffer*)>
    gRenderTextureCallColorBuffer("VemroEngine.RenderTexture::GetColorBuffer(VemroEngine.RenderBuffer&)");
WrapperSlot<void (*)(System::Object*, RenderBuffer*)>
    gRenderTextureCallDepthBuffer("VemroEngine.RenderTexture::GetDepthBuffer(VemroEngine.RenderBuffer&)");
} // namespace

RenderBuffer RenderTexture::get_colorBuffer()
{
    return CallWithValueResult<RenderBuffer>(gRenderTextureCallColorBuffer,
                                             static_cast<System::Object*>(this));
}
RenderBuffer RenderTexture::get_depthBuffer()
{
    return CallWithValueResult<RenderBuffer>(gRenderTextureCallDepthBuffer,
                                             static_cast<System::Object*>(this));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::RenderTexture, r)
{
    r.property("colorBuffer", &RenderTexture::get_colorBuffer);
    r.property("depthBuffer", &RenderTexture::get_depthBuffer);
}
