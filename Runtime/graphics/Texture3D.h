#pragma once
// The volume texture: one plain pixel buffer owned by the texture (mip levels from 0 down, each level
// its slices one after the other), uploaded whole and dropped after the upload unless the texture
// is readable. Only uncompressed formats. Scripts create, fill and apply volumes.
//
// Main thread.
#include <cstdint>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/Texture.h"

class Texture3D : public Texture
{
public:
    enum
    {
        kClassID = 117,
        kMaxSize = 2048,
    };

    explicit Texture3D(MemLabelIdentifier label) noexcept;
    ~Texture3D() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    // Uploads a created or loaded volume (streamed pixels through the upload queue).
    void AfterLoad(int mode) noexcept override;
    // Queues the read of pixels that live in a resource file (a volume whose description was
    // refused has nothing to read).
    void AfterLoadOnLoaderThread() noexcept override;
    void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept override;
    void Reset() noexcept override;
    size_t GetOwnedMemorySize() const noexcept override { return m_DataSize; }

    bool CanReload() const noexcept override;
    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Height; }
    int32_t GetImageCount() const noexcept override { return m_Depth; }
    int32_t GetDimension() const noexcept override { return kTexDim3D; }
    bool IsReadable() const noexcept override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) noexcept override;
    void UploadToGfxDevice() noexcept override;
    // Level 0 of the first slice.
    bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                      int image) const noexcept override;

    // A new buffer of that size and format, every byte 0xCD; false with an error for sizes, formats
    // and device support it cannot have.
    bool Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap) noexcept;
    void Apply(bool updateMipmaps) noexcept;
    // Writes one level as a block of width x (height x depth) pixels.
    bool SetPixels(int32_t count, const ColorRGBAf* colors, int32_t mip) noexcept;
    void RebuildMipMaps() noexcept;
    void UploadToGPU() noexcept;
    // Not readable for good: the buffer goes with the next upload.
    void MarkNoLongerReadable() noexcept
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }

    int32_t GetDepth() const noexcept { return m_Depth; }
    int32_t GetFormat() const noexcept { return m_Format; }
    const uint8_t* GetData() const noexcept { return m_Data; }
    uint8_t* GetData() noexcept { return m_Data; }
    uint32_t GetDataSize() const noexcept { return m_DataSize; }
    bool IsUploaded() const noexcept { return m_Uploaded; }

    // Version 2: sizes, format, mip count, settings, readability, then the pixel bytes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The byte count of the levels of a volume (no spare pixel); -1 for a compressed or invalid
    // format or a negative side.
    static int64_t ComputeSize(int32_t width, int32_t height, int32_t depth, int32_t format,
                               int32_t mipCount) noexcept;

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
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_Unreloadable = false;

    static TypeRTTI ms_Type;
};

void RegisterTexture3DClass() noexcept;
