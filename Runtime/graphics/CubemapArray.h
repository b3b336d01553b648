#pragma once
// An array of cube textures in one plain pixel buffer owned by the texture: six square faces per cube,
// face f of cube c at (c x 6 + f) face sizes, each face with its mip levels from 0 down. Uploaded
// whole; the buffer goes after the upload unless the texture is readable.
//
// Main thread.
#include <cstdint>

#include "Runtime/graphics/Texture.h"

class CubemapArray : public Texture
{
public:
    enum
    {
        kClassID = 188,
    };

    explicit CubemapArray(MemLabelIdentifier label) noexcept;
    ~CubemapArray() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    // Queues the read of pixels that live in a resource file (nothing when the stored size does
    // not describe the faces).
    void AfterLoadOnLoaderThread() noexcept override;
    void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept override;
    void Reset() noexcept override;
    size_t GetOwnedMemorySize() const noexcept override { return size_t(m_DataSize); }

    bool CanReload() const noexcept override;
    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Width; }
    int32_t GetImageCount() const noexcept override { return m_CubemapCount * 6; }
    int32_t GetDimension() const noexcept override { return kTexDimCubeArray; }
    bool IsReadable() const noexcept override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) noexcept override;
    void UploadToGfxDevice() noexcept override;
    // Level 0 of the first face of the first cube.
    bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                      int image) const noexcept override;

    // A new buffer of count cubes of width x width faces, every byte 0xFF; the height is only
    // checked. False with an error for sizes, formats and device support it cannot have.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format,
                     bool withMipChain) noexcept;
    void Apply(bool rebuildMips) noexcept;
    void RebuildMipMap() noexcept;
    void UploadTexture() noexcept;
    void UnloadGPU() noexcept;

    int32_t GetCubemapCount() const noexcept { return m_CubemapCount; }
    int32_t GetFormat() const noexcept { return m_Format; }
    const uint8_t* GetData() const noexcept { return m_Data; }
    uint8_t* GetData() noexcept { return m_Data; }
    uint32_t GetDataSize() const noexcept { return m_DataSize; }
    // One face with all its mip levels.
    uint32_t GetFaceSize() const noexcept { return m_FaceSize; }
    bool IsUploaded() const noexcept { return m_Uploaded; }

    // Width, cube count, format, mip count, settings, colour space, readability, then the bytes.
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

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_FaceSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_Unreloadable = false;

    static TypeRTTI ms_Type;
};

void RegisterCubemapArrayClass() noexcept;
