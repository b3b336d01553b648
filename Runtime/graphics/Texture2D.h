#pragma once
// The 2D texture asset: pixel data on the CPU in a reference-counted SharedTextureData that the
// device takes on upload. When the device cannot take the data unchanged (blocks of a side that is
// not a multiple of 4, or a non-power-of-two size the device cannot use) the upload makes a
// converted copy at the GPU size and, when the sizes differ, a second, unscaled GPU texture. A
// texture that is not readable drops its CPU copy once uploaded. Streamed uploads and the
// serialized layout come with the asynchronous upload work.
//
// Main thread. The pixel block may be referenced from the render thread during an upload, so
// writers unshare it first (GetWriteImageReference, UnshareTextureData).
#include <atomic>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/graphics/TextureFormat.h"

class SharedTextureData
{
public:
    enum
    {
        kFill = 0x1,      // set every byte to 0xCD
        kAllocate = 0x100 // give the pixel array its storage
    };

    SharedTextureData(MemLabelIdentifier label, int32_t width, int32_t height, int32_t format,
                      int64_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t flags) noexcept;
    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    void AddRef() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference frees the block.
    void Release() noexcept;
    int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_acquire); }
    // A new block (one reference) with a copy of the bytes and the description.
    SharedTextureData* Clone() const noexcept;
    // Describes bytes another owner keeps and frees (a block of the upload staging ring); a block made
    // without kAllocate only.
    void UseExternalData(uint8_t* data, size_t size) noexcept { m_Data.assign_external(data, data + size); }

    // A view of mip `mip` of image `frame`; false without storage or for compressed formats.
    bool GetImageReference(ImageView& out, int32_t frame, int32_t mip) const noexcept;

    uint8_t* GetData() noexcept { return m_Data.data(); }
    const uint8_t* GetData() const noexcept { return m_Data.data(); }
    size_t GetDataSize() const noexcept { return m_Data.size(); }
    int32_t GetWidth() const noexcept { return m_Width; }
    int32_t GetHeight() const noexcept { return m_Height; }
    int32_t GetFormat() const noexcept { return m_Format; }
    int64_t GetImageSize() const noexcept { return m_ImageSize; }
    int32_t GetImageCount() const noexcept { return m_ImageCount; }
    int32_t GetMipCount() const noexcept { return m_MipCount; }

    // Owners release their reference instead of destroying the block.
    ~SharedTextureData() noexcept = default;

private:
    friend class Texture2D;

    std::atomic<int32_t> m_RefCount;
    dynamic_array<uint8_t> m_Data; // image size x image count, plus one spare pixel
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int64_t m_ImageSize; // one image with all its mip levels
    int32_t m_ImageCount;
    int32_t m_MipCount;
};

class Texture2D : public Texture
{
public:
    enum
    {
        kClassID = 28,
        kMaxTextureSize = 16384,
    };
    // InitTexture flags.
    enum
    {
        kMipmapMask = 0x1,     // a mip chain is wanted
        kNoFillMask = 0x4,     // leave new storage unfilled
        kKeepGpuMask = 0x8,    // keep the GPU texture when re-initialised
        kNativeTexMask = 0x10, // wraps a native GPU texture, no CPU data
    };

    explicit Texture2D(MemLabelIdentifier label) noexcept;
    ~Texture2D() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Uploads a loaded or created texture; mode bit 0x20 skips it.
    void AfterLoad(int mode) noexcept override;
    // Queues the streamed upload when the pixels live in a resource file.
    void AfterLoadOnLoaderThread() noexcept override { CreateAsyncUploadCommand(1, 0); }
    void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept override;
    void PrepareDestroy() noexcept override;
    void Reset() noexcept override;
    // The object itself; the pixel block is counted where it is allocated.
    size_t GetOwnedMemorySize() const noexcept override { return sizeof(Texture2D); }

    // Prepares CPU storage of that size and format: mipCount -1 means the full chain of the GPU size
    // when flags ask for mip maps and one level otherwise. Refuses sides above 16384, formats that
    // are not valid and float formats the device cannot hold, with an error each.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags,
                             int32_t imageCount, int32_t mipCount, intptr_t nativeTex = 0) noexcept;
    virtual void UpdateImageData() noexcept;
    virtual void UpdateImageDataDontTouchMipmap() noexcept;
    // Recomputes levels 1 and up of every image from level 0.
    virtual void RebuildMipMap() noexcept;
    // Uploads the CPU data, converted where the device cannot take it unchanged; a texture that is
    // not readable drops its CPU copy afterwards.
    virtual void UploadTexture() noexcept;

    void ApplySettings() noexcept override;
    TextureID GetUnscaledTextureID() const noexcept override;
    int32_t GetGPUWidth() const noexcept override { return m_GPUWidth; }
    int32_t GetGPUHeight() const noexcept override { return m_GPUHeight; }
    void GetTexelSize(float& x, float& y) const noexcept override;
    bool IsNonPowerOfTwoUsable() const noexcept override;
    bool CanReload() const noexcept override;
    int32_t GetDataWidth() const noexcept override { return m_DataWidth; }
    int32_t GetDataHeight() const noexcept override { return m_DataHeight; }
    int32_t GetDimension() const noexcept override { return m_Dimension; }
    bool IsReadable() const noexcept override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) noexcept override;
    void UploadToGfxDevice() noexcept override;
    // Also registers the unscaled ID when the GPU copy is padded, and drops the CPU block.
    bool UploadFromStreamedData() noexcept override;
    bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                      int image) const noexcept override;

    // The format field; -1 until the texture has one.
    int32_t GetTextureFormat() const noexcept { return m_Format; }
    // The InitTexture flags the data was made with.
    uint32_t GetCreationFlags() const noexcept { return m_CreationFlags; }
    int32_t GetImageCount() const noexcept override { return m_ImageCount; }
    // Marks the texture readable or not; a texture that is not readable drops its CPU copy on upload.
    void SetIsReadable(bool readable) noexcept { m_IsReadable = readable; }
    // Not readable for good: the CPU copy goes with the next upload and is never brought back.
    void MarkNoLongerReadable() noexcept
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }
    bool IsUploaded() const noexcept { return m_Uploaded; }
    bool HasUnscaledTexture() const noexcept { return m_HasUnscaled; }
    bool HasCPUData() const noexcept { return m_TexData != nullptr; }

    // Uploads (rebuilding mips when asked); makeNoLongerReadable frees the CPU copy for good.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable) noexcept;
    // A new size and uncompressed format, refused for textures that are not readable.
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipmap) noexcept;

    // A view of one level of one image of the CPU data; false without data or for compressed formats.
    bool GetImageReference(ImageView& out, int32_t frame, int32_t mip) const noexcept;
    // The same after making the data this texture's own, for writing.
    bool GetWriteImageReference(ImageView& out, int32_t frame, int32_t mip) noexcept;
    // Level 0 of the raw CPU data (also compressed blocks), or null.
    const uint8_t* GetRawImageData() const noexcept;
    uint8_t* GetWriteRawImageData() noexcept;
    size_t GetRawImageDataSize() const noexcept;
    // Copy on write: gives the texture its own pixel block when another owner shares it.
    void UnshareTextureData() noexcept;
    // The pixel block, for owners that hold a reference of their own (the device during an upload).
    SharedTextureData* GetSharedTextureData() const noexcept { return m_TexData; }
    // The full mip chain of the GPU size with mip maps, else 1.
    int32_t CountMipsForGPUSize() const noexcept;

    // Pixel access on the CPU copy, for scripts and other modules; nothing here uploads. Bad
    // arguments log an error naming this texture and change nothing.
    enum EncodeKind
    {
        kEncodePNG = 0,
        kEncodeJPG = 1,
        kEncodeEXR = 2,
    };
    // True when there are pixels with both sides non-zero; else logs why, once per text.
    bool CheckHasPixelData(int32_t frame) const noexcept;
    void SetPixel(int32_t frame, int32_t x, int32_t y, const ColorRGBAf& color) noexcept;
    void SetPixels(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height, int32_t count,
                   const ColorRGBAf* colors, int32_t mip) noexcept;
    // Opaque white when there is nothing to sample.
    ColorRGBAf GetPixelBilinear(int32_t frame, float u, float v) const noexcept;
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* colors,
                   int32_t frame) const noexcept;
    bool GetPixels32Block(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip,
                          ColorRGBA32* colors, int32_t frame) const noexcept;
    // The whole level as 32-bit colours, compressed levels decoded (at least one block each way);
    // count is the room in colors.
    bool GetPixels32(int32_t mip, ColorRGBA32* colors, int32_t count) const noexcept;
    // Succeeds only when count is exactly the level's pixel count.
    bool GetPixels32Exact(int32_t mip, ColorRGBA32* colors, int32_t count) noexcept;
    // Reads a rectangle of the device's active target into the pixels at (destX, destY), clipped to
    // the texture.
    void ReadPixels(int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                    int32_t destY, bool flip, bool recalculateMipMaps) noexcept;
    // Encodes level 0 (quality for JPG, the EXR flags for EXR); false with an error on failure.
    bool EncodeTo(EncodeKind kind, dynamic_array<uint8_t>& out, int32_t qualityOrFlags) noexcept;

    // The padded size of one axis the device holds.
    static int32_t GetGPUSize(int32_t size, bool mipmap, int32_t format) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    // Version 2 of the layout: sizes, format, mips, readability, settings, then the pixel bytes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

private:
    // The six-face cube keeps its faces as images of this texture's pixel block.
    friend class Cubemap;

    template <class TransferFunction>
    void WriteTextureFields(TransferFunction& transfer) noexcept;
    template <class TransferFunction>
    void ReadTextureFields(TransferFunction& transfer) noexcept;
    void ReleaseTextureData() noexcept;
    void ReleaseGPUTextures() noexcept;
    // The data the device gets: the texture's own, or converted copies at the GPU size.
    void PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled) noexcept;
    void UploadWithLimit(TextureID id, const SharedTextureData& data, uint32_t uploadFlags) noexcept;

    int32_t m_Dimension;
    int32_t m_DataWidth;
    int32_t m_DataHeight;
    int32_t m_Format;
    int64_t m_CompleteImageSize;
    int32_t m_ImageCount;
    int32_t m_GPUWidth;
    int32_t m_GPUHeight;
    uint32_t m_CreationFlags;
    bool m_IsPowerOfTwo;
    bool m_Uploaded;
    bool m_HasUnscaled;
    bool m_IsReadable;
    bool m_Unreloadable;
    TextureID m_UnscaledTexID;
    SharedTextureData* m_TexData;

    static TypeRTTI ms_Type;
};

// The upload of one texture's data with the master texture limit: top levels are skipped while the
// smaller sides stay at least 8, then while the size exceeds the device maximum; when nothing fits,
// a 1 x 1 placeholder is uploaded instead.
void UploadTexture2DWithLimit(GfxDevice& device, TextureID id, const uint8_t* data, int64_t imageSize,
                              int32_t width, int32_t height, int32_t mipCount, int32_t format,
                              uint32_t uploadFlags, int32_t masterLimit) noexcept;

// Copies one level of source into the matching image of destination: scaled bilinearly, or unscaled
// with the last column and row repeated; compressed blocks are copied when allowed, else decoded.
void CopyImageIntoSharedData(const SharedTextureData& source, SharedTextureData& destination, int32_t image,
                             int32_t mip, bool allowCompressedCopy, bool scale) noexcept;

// Registers the class with the type registry, on top of the class table's stand-in.
void RegisterTexture2DClass() noexcept;
