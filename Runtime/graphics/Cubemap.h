#pragma once
// A cube texture of six square faces kept as a 2D texture with six images, one a face in the order
// the device's cube upload takes them. Source textures name the 2D textures the faces came from.
//
// Main thread, as Texture2D.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    enum
    {
        kClassID = 89,
        kFaceCount = 6,
    };

    explicit Cubemap(MemLabelIdentifier label) noexcept;
    ~Cubemap() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    int32_t GetImageCount() const noexcept override { return kFaceCount; }
    int32_t GetDimension() const noexcept override { return kTexDimCUBE; }
    // One block holding every face, uploaded with wrap mode clamp.
    void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept override;
    // Always six faces of width x width whatever image count is asked; refuses faces that are not
    // square and non-power-of-two sizes the device cannot hold, with an error each.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                     int32_t mipCount, intptr_t nativeTex = 0) noexcept override;
    // Uploads the six faces as one cube with wrap mode clamp, whatever was stored.
    void UploadTexture() noexcept override;
    void RebuildMipMap() noexcept override;

    // Instance IDs of the 2D textures the faces were made from; six nulls after construction.
    const dynamic_array<int32_t>& GetSourceTextures() const noexcept { return m_SourceTextures; }
    void SetSourceTexture(size_t face, int32_t instanceID) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    // The 2D texture's layout, then the source textures.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

private:
    template <class TransferFunction>
    void TransferSourceTextures(TransferFunction& transfer) noexcept;

    dynamic_array<int32_t> m_SourceTextures;

    static TypeRTTI ms_Type;
};

void RegisterCubemapClass() noexcept;
