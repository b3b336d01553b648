#pragma once
// A tiled texture asset whose GPU storage the device creates and fills tile by tile. It keeps no
// CPU pixels: it is loaded from stored data and unloaded, and owns a GPU texture only once created.
//
// Main thread only.
#include <cstdint>

#include "Runtime/graphics/Texture.h"

class SparseTexture : public Texture
{
public:
    enum
    {
        kClassID = 171,
    };

    explicit SparseTexture(MemLabelIdentifier label) noexcept;
    ~SparseTexture() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;

    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Height; }
    int32_t GetDimension() const noexcept override { return kTexDim2D; }
    // Deletes the GPU texture when one was created; nothing otherwise.
    void UnloadFromGfxDevice(bool forceUnloadAll) noexcept override;
    void UploadToGfxDevice() noexcept override {}
    bool ExtractImage(const ImageView&, int, bool, int) const noexcept override { return false; }

    int32_t GetFormat() const noexcept { return m_Format; }
    bool IsCreated() const noexcept { return m_Created != 0; }
    // The device made GPU storage for the texture ID.
    void MarkCreated() noexcept { m_Created = 1; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    uint8_t m_Created;

    static TypeRTTI ms_Type;
};

void RegisterSparseTextureClass() noexcept;
