// The scripts' render textures: creation, size and format, the active target, the colour and
// depth buffers, and the temporary pool.
#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"

namespace
{
RenderTexture& RenderTextureOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<RenderTexture>(self);
}

// Depth bits as the pool and the depth setter take them: none, 16-bit or 24-bit.
int32_t DepthFormatFromBits(int32_t bits)
{
    return bits <= 0 ? 0 : bits <= 16 ? 1 : 2;
}

void RenderTexture_Internal_CreateRenderTexture(MorlatObject* self)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    texture->SetFlags(texture->GetFlags() | kRTCreateOnDemand);
    texture->Reset();
    BindManagedTwin(self, texture);
    texture->AfterLoad(4);
}

int32_t RenderTexture_Internal_GetWidth(MorlatObject* self)
{
    return RenderTextureOf(self).GetWidth();
}

void RenderTexture_Internal_SetWidth(MorlatObject* self, int32_t width)
{
    RenderTextureOf(self).SetWidth(width);
}

int32_t RenderTexture_Internal_GetHeight(MorlatObject* self)
{
    return RenderTextureOf(self).GetHeight();
}

void RenderTexture_Internal_SetHeight(MorlatObject* self, int32_t height)
{
    RenderTextureOf(self).SetHeight(height);
}

void RenderTexture_Internal_SetSRGBReadWrite(MorlatObject* self, bool sRGB)
{
    RenderTextureOf(self).SetSRGBReadWrite(sRGB);
}

void RenderTexture_set_depth(MorlatObject* self, int32_t bits)
{
    RenderTextureOf(self).SetDepthFormat(DepthFormatFromBits(bits));
}

int32_t RenderTexture_get_format(MorlatObject* self)
{
    return RenderTextureOf(self).GetColorFormat();
}

void RenderTexture_set_format(MorlatObject* self, int32_t format)
{
    RenderTextureOf(self).SetColorFormat(format);
}

void RenderTexture_INTERNAL_CALL_DiscardContents(MorlatObject* self)
{
    RenderTextureOf(self).DiscardContents();
}

void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(MorlatObject* self)
{
    RenderTextureOf(self).MarkRestoreExpected();
}

void FillRenderBuffer(MorlatObject* self, bool color, ScriptingRenderBuffer* result)
{
    RenderTexture* texture =
        self != nullptr ? static_cast<RenderTexture*>(ScriptingObjectGetCachedPtr(self)) : nullptr;
    if (texture == nullptr)
    {
        *result = ScriptingRenderBuffer{0, nullptr};
        return;
    }
    texture->Create();
    *result = ScriptingRenderBuffer{texture->GetInstanceID(),
                                    color ? texture->GetColorSurface() : texture->GetDepthSurface()};
}

void RenderTexture_GetColorBuffer(MorlatObject* self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, true, result);
}

void RenderTexture_GetDepthBuffer(MorlatObject* self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, false, result);
}

void RenderTexture_set_active(MorlatObject* texture)
{
    RenderTexture* native =
        texture != nullptr ? static_cast<RenderTexture*>(ScriptingObjectGetCachedPtr(texture)) : nullptr;
    RenderTexture::SetActive(native, 0, -1, 0, 0);
}

MorlatObject* RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                         int32_t readWrite, int32_t antiAliasing, int32_t vrUsage)
{
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(width, height, DepthFormatFromBits(depthBuffer), format,
                                               kTempBufferCreateOnDemand, readWrite, vrUsage, antiAliasing);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

void RenderTexture_ReleaseTemporary(MorlatObject* temp)
{
    RenderTexture* texture =
        temp != nullptr ? static_cast<RenderTexture*>(ScriptingObjectGetCachedPtr(temp)) : nullptr;
    GetRenderBufferManager().ReleaseTempBuffer(texture);
}

const morlat::InternalCallEntry kRenderTextureCalls[] = {
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_CreateRenderTexture",
                         &RenderTexture_Internal_CreateRenderTexture),
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_GetWidth", &RenderTexture_Internal_GetWidth),
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_SetWidth", &RenderTexture_Internal_SetWidth),
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_GetHeight", &RenderTexture_Internal_GetHeight),
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_SetHeight", &RenderTexture_Internal_SetHeight),
    morlat::InternalCall("VemroEngine.RenderTexture::Internal_SetSRGBReadWrite",
                         &RenderTexture_Internal_SetSRGBReadWrite),
    morlat::InternalCall("VemroEngine.RenderTexture::set_depth", &RenderTexture_set_depth),
    morlat::InternalCall("VemroEngine.RenderTexture::get_format", &RenderTexture_get_format),
    morlat::InternalCall("VemroEngine.RenderTexture::set_format", &RenderTexture_set_format),
    morlat::InternalCall("VemroEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
                         &RenderTexture_INTERNAL_CALL_DiscardContents),
    morlat::InternalCall("VemroEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
                         &RenderTexture_INTERNAL_CALL_MarkRestoreExpected),
    morlat::InternalCall("VemroEngine.RenderTexture::GetColorBuffer", &RenderTexture_GetColorBuffer),
    morlat::InternalCall("VemroEngine.RenderTexture::GetDepthBuffer", &RenderTexture_GetDepthBuffer),
    morlat::InternalCall("VemroEngine.RenderTexture::set_active", &RenderTexture_set_active),
    morlat::InternalCall("VemroEngine.RenderTexture::GetTemporary", &RenderTexture_GetTemporary),
    morlat::InternalCall("VemroEngine.RenderTexture::ReleaseTemporary", &RenderTexture_ReleaseTemporary),
};
} // namespace

InternalCallTable GetRenderTextureBindingsTable() noexcept
{
    return InternalCallTable{kRenderTextureCalls, std::size(kRenderTextureCalls)};
}
