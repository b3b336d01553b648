#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/Texture3D.h"

namespace
{
Texture3D& Texture3DOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Texture3D>(self);
}

void RequireReadable(const Texture3D& texture)
{
    if (!texture.IsReadable())
        RaiseVemroException(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
            "can make the texture readable in the Texture Import Settings.",
            texture.GetName());
}

void Texture3D_Internal_Create(MorlatObject* self, int32_t width, int32_t height, int32_t depth,
                               int32_t format, bool mipmap)
{
    Texture3D* texture = static_cast<Texture3D*>(
        Object::Produce(Texture3D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (texture == nullptr)
        RaiseVemroException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    if (!texture->Init(width, height, depth, format, mipmap))
    {
        // Nothing refers to a texture that failed to start: it goes, as a failed 2D texture does.
        DeleteObjectInternal(texture);
        RaiseVemroException("Failed to create texture because of invalid parameters.");
    }
    BindManagedTwin(self, texture);
    texture->AfterLoad(kAfterLoadCreated);
}

void Texture3D_SetPixels(MorlatObject* self, MorlatArray* colors, int32_t mip)
{
    Texture3D& texture = Texture3DOf(self);
    RequireReadable(texture);
    const int32_t count = colors != nullptr ? int32_t(ScriptingArraySize(colors)) : 0;
    const ColorRGBAf* data =
        count != 0
            ? static_cast<const ColorRGBAf*>(ScriptingArrayElementAddress(colors, sizeof(ColorRGBAf), 0))
            : nullptr;
    texture.SetPixels(count, data, mip);
}

void Texture3D_Apply(MorlatObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture3D& texture = Texture3DOf(self);
    RequireReadable(texture);
    if (makeNoLongerReadable)
        texture.MarkNoLongerReadable();
    texture.Apply(updateMipmaps);
}

const morlat::InternalCallEntry kTexture3DCalls[] = {
    morlat::InternalCall("VemroEngine.Texture3D::Internal_Create", &Texture3D_Internal_Create),
    morlat::InternalCall("VemroEngine.Texture3D::SetPixels", &Texture3D_SetPixels),
    morlat::InternalCall("VemroEngine.Texture3D::Apply", &Texture3D_Apply),
};
} // namespace

InternalCallTable GetTexture3DBindingsTable() noexcept
{
    return InternalCallTable{kTexture3DCalls, std::size(kTexture3DCalls)};
}
