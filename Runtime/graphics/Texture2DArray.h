#pragma once
// An array of equally sized 2D slices in one plain pixel buffer owned by the texture: slice after
// slice, each with its mip levels from 0 down. Uploaded whole; the buffer goes after the upload
// unless the texture is readable. Engine modules create arrays; assets load them.
//
// Main thread.
#include <cstdint>

#include "Runtime/graphics/Texture.h"

class Texture2DArray : public Texture
{
public:
    enum
    {
        kClassID = 187,
    };

    explicit Texture2DArray(MemLabelIdentifier label) noexcept;
    ~Texture2DArray() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    // Queues the read of pixels that live in a resource file (an array whose description was
    // refused has nothing to read).
    void AfterLoadOnLoaderThread() noexcept override;
    void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept override;
    void Reset() noexcept override;
    size_t GetOwnedMemorySize() const noexcept override { return size_t(m_DataSize); }

    bool CanReload() const noexcept override;
    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Height; }
    int32_t GetImageCount() const noexcept override { return m_Depth; }
    int32_t GetDimension() const noexcept override { return kTexDim2DArray; }
    bool IsReadable() const noexcept override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) noexcept override;
    void UploadToGfxDevice() noexcept override;
    // Level 0 of the first slice.
    bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                      int image) const noexcept override;

    // A new buffer of that size and format, every byte 0xFF; false with an error for sizes, formats
    // and device support it cannot have.
    bool Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap) noexcept;
    void Apply(bool updateMipmaps) noexcept;
    void RebuildMipMaps() noexcept;
    void UploadToGPU() noexcept;
    void SetIsReadable(bool readable) noexcept { m_IsReadable = readable; }

    int32_t GetDepth() const noexcept { return m_Depth; }
    int32_t GetFormat() const noexcept { return m_Format; }
    const uint8_t* GetData() const noexcept { return m_Data; }
    uint8_t* GetData() noexcept { return m_Data; }
    uint64_t GetDataSize() const noexcept { return m_DataSize; }
    // One slice with all its mip levels.
    uint64_t GetSliceSize() const noexcept { return m_SliceSize; }
    bool IsUploaded() const noexcept { return m_Uploaded; }

    // No version: sizes, format, mip count, settings, colour space, readability, then the bytes.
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
    void FreeData() noexcept;
    void DeleteGPUTexture() noexcept;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    uint64_t m_SliceSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_Unreloadable = false;

    static TypeRTTI ms_Type;
};

void RegisterTexture2DArrayClass() noexcept;
