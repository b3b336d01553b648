#include "Runtime/graphics/SparseTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI SparseTexture::ms_Type = TYPE_RTTI_UNREGISTERED;

SparseTexture::SparseTexture(MemLabelIdentifier label) noexcept
    : Texture(label), m_Width(0), m_Height(0), m_Format(5), m_Created(0)
{
}

SparseTexture::~SparseTexture() noexcept
{
    UnloadFromGfxDevice(false);
}

void SparseTexture::PrepareDestroy() noexcept
{
    UnloadFromGfxDevice(false);
    Texture::PrepareDestroy();
}

void SparseTexture::UnloadFromGfxDevice(bool) noexcept
{
    if (m_Created == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Created = 0;
}

template <class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

void SparseTexture::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void SparseTexture::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A sparse texture holds no references.
void SparseTexture::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void SparseTexture::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void SparseTexture::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void SparseTexture::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* SparseTextureFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(SparseTexture, label)(label);
}
} // namespace

void RegisterSparseTextureClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &SparseTextureFactory, "SparseTexture", "", SparseTexture::kClassID,
         int32_t(sizeof(SparseTexture)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<SparseTexture>(),
        {}});
}
