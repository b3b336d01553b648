#include "Runtime/graphics/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

namespace
{
constexpr int32_t kMetalApi = 4;
}

TypeRTTI LowerResBlitTexture::ms_Type = TYPE_RTTI_UNREGISTERED;

LowerResBlitTexture::LowerResBlitTexture(MemLabelIdentifier label) noexcept : Texture(label) {}

void LowerResBlitTexture::PrepareDestroy() noexcept
{
    // The display code may still look the ID up on the render thread: the map's own write lock
    // keeps the removal whole, and it must happen before the base frees the ID for reuse. A record
    // an OpenGL ES device made for the ID stays the device's until the device goes.
    if (m_TexID.m_ID != 0 && HasNativeTextureRegistry())
        UnregisterNativeTextureFromRegistry(m_TexID);
    Texture::PrepareDestroy();
}

void LowerResBlitTexture::SetSurface(int32_t api, intptr_t surfaceTexture, int32_t width,
                                     int32_t height) noexcept
{
    m_Width = width;
    m_Height = height;
    // A surface without a size yet must not turn the texel size into infinities.
    m_TexelSizeX = width != 0 ? 1.0f / float(width) : 0.0f;
    m_TexelSizeY = height != 0 ? (api == kMetalApi ? -1.0f : 1.0f) / float(height) : 0.0f;
    if (api == kMetalApi || !IsGfxDevice())
    {
        // The Metal back end finds outside textures in the map itself.
        RegisterNativeTextureInRegistry(m_TexID, surfaceTexture);
        return;
    }
    // The display calls this on the thread that owns the real device, which keeps a record of its
    // own for the GL name.
    GetRealGfxDevice().RegisterNativeTexture(m_TexID, surfaceTexture);
}

template <class TransferFunction>
void LowerResBlitTexture::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
}

void LowerResBlitTexture::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LowerResBlitTexture::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LowerResBlitTexture::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void LowerResBlitTexture::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LowerResBlitTexture::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void LowerResBlitTexture::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* LowerResBlitTextureFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(LowerResBlitTexture, label)(label);
}
} // namespace

void RegisterLowerResBlitTextureClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Texture::GetTypeStorage(), &LowerResBlitTextureFactory, "LowerResBlitTexture",
                              "", LowerResBlitTexture::kClassID, int32_t(sizeof(LowerResBlitTexture)),
                              kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<LowerResBlitTexture>(),
                             {}});
}

LowerResBlitTexture* CreateLowerResBlitTexture() noexcept
{
    LowerResBlitTexture* texture = static_cast<LowerResBlitTexture*>(
        Object::Produce(LowerResBlitTexture::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AfterLoad(kAfterLoadCreated);
    texture->SetHideFlags(61);
    return texture;
}
