#pragma once
// The abstract base of the texture assets. A texture owns one identity on the graphics device (its
// texture ID), the sampling settings applied to that ID, its texel size, mip count and colour space.
// This unit also keeps the process-wide texture state: the map from texture ID to texture, the
// master texture limit (top mip levels skipped on upload) and the anisotropic filtering mode with
// the global anisotropy limits.
//
// Main thread: textures, their settings, the ID map and the global state.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialize/StreamingInfo.h"

class GfxDevice;

// The sampling settings of a texture, serialized under this type name.
struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp; one mode for every axis

    void Reset() noexcept { *this = GLTextureSettings(); }

    static const char* GetTypeString() noexcept { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
static_assert(sizeof(GLTextureSettings) == 16, "four 32-bit fields");

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

class Texture : public NamedObject
{
public:
    enum
    {
        kClassID = 27,
    };

    explicit Texture(MemLabelIdentifier label) noexcept;
    ~Texture() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return GetTypeStatic(); }
    // Runs before destruction: the ID leaves the map and the device.
    void PrepareDestroy() noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    // Tells the device the new name first, when it differs.
    void SetName(const char* name) noexcept override;
    bool ClassPropertyFlag() const noexcept override { return true; }

    virtual void ApplySettings() noexcept;
    virtual TextureID GetUnscaledTextureID() const noexcept { return m_TexID; }
    virtual int32_t GetGPUWidth() const noexcept { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const noexcept { return GetDataHeight(); }
    virtual void GetTexelSize(float& x, float& y) const noexcept
    {
        x = m_TexelSizeX;
        y = m_TexelSizeY;
    }
    virtual bool HasMipMap() const noexcept { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const noexcept { return m_MipCount; }
    virtual int32_t GetShadowSamplingMode() const noexcept { return 2; }
    // Render textures answer from their colour format.
    virtual bool IsDepthRTFormat() const noexcept { return false; }
    virtual bool IsNonPowerOfTwoUsable() const noexcept { return false; }
    virtual bool CanReload() const noexcept { return true; }
    virtual int32_t GetDataWidth() const noexcept = 0;
    virtual int32_t GetDataHeight() const noexcept = 0;
    virtual int32_t GetImageCount() const noexcept { return 1; }
    virtual int32_t GetDimension() const noexcept = 0;
    // No VR device exists here, so no texture has a VR usage of its own; render textures override.
    virtual int32_t GetVRUsage() const noexcept { return 0; }
    // For a texture whose pixels live in a resource file: waits for its queued upload and answers
    // true; false when the pixels are the texture's own.
    virtual bool UploadFromStreamedData() noexcept;
    // Loading thread: queues the upload of pixels that live in a resource file; nothing without a
    // stream path. The subclass fills its format-specific part in PrepareAsyncUploadCommand.
    void CreateAsyncUploadCommand(uint32_t uploadFlags, uint32_t mipArgument) noexcept;
    virtual void PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept { (void)command; }
    // The upload queued for streamed pixels and its fence; id 0 when none was queued.
    AsyncUploadRequest GetPendingUpload() const noexcept { return m_PendingUpload; }
    uint32_t GetPendingUploadFence() const noexcept { return m_PendingUploadFence; }
    virtual bool IsReadable() const noexcept { return true; }
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) noexcept = 0;
    virtual void UploadToGfxDevice() noexcept = 0;
    // Copies one image of the CPU data into dst: level 0, or with pickMipBySize the level nearest to
    // dst's size; blitMode 0 copies without scaling and repeats the last column and row.
    virtual bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                              int image) const noexcept = 0;

    TextureID GetTextureID() const noexcept { return m_TexID; }
    const GLTextureSettings& GetSettings() const noexcept { return m_TextureSettings; }
    int32_t GetLightmapFormat() const noexcept { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const noexcept { return m_ColorSpace; }

    // Each does nothing for an unchanged value, else stores it and applies the settings.
    void SetFilterMode(int32_t mode) noexcept;
    void SetWrapMode(int32_t mode) noexcept;
    void SetAnisoLevel(int32_t level) noexcept;
    void SetMipMapBias(float bias) noexcept;
    void SetLightmapFormat(int32_t format) noexcept;
    void SetStoredColorSpace(int32_t space) noexcept;
    void SetStoredColorSpaceNoApply(int32_t space) noexcept { m_ColorSpace = space; }

    // True only for a texture that its file can still provide.
    bool IsReloadableFromDisk() const noexcept;
    // Without CPU pixels and unreadable: reads the texture again from its file and puts back the
    // settings scripts gave it; false when the caller should upload from memory instead.
    bool ReloadFromDiskKeepingSettings(const uint8_t* cpuData, bool readable) noexcept;

    // The colour space handed to the device: the stored one only while the project is linear.
    int32_t GetActiveStoredColorSpace() const noexcept;

    static Texture* FindTextureByID(TextureID id) noexcept;

    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures = true) noexcept;
    static int32_t GetMasterTextureLimit() noexcept;
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll) noexcept;
    static void SetAnisotropicFilteringMode(int32_t mode, bool force = false) noexcept;
    static int32_t GetAnisotropicFilteringMode() noexcept;
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum) noexcept;
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum) noexcept;

    // Applies settings to one texture ID of the device: clamp instead of repeat for a
    // non-power-of-two 2D texture on a device without full support, anisotropy within the limits.
    static void ApplyTextureSettings(const GLTextureSettings& settings, GfxDevice& device, TextureID texture,
                                     int32_t dimension, bool hasMips, int32_t colorSpace,
                                     int32_t shadowSamplingMode, bool nonPowerOfTwo) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(kClassID); }
    static TypeRTTI* GetTypeStorage() noexcept { return GetEngineClassTypeStorage(kClassID); }

protected:
    // The part of a command shared by the kinds read in one block (volumes and arrays): format,
    // resolved stream path and offset, sizes, the block of `computedSize` bytes (the stream
    // region's own size for the two formats whose size the description does not give) and the
    // has-mips bit with neither conversion nor a second upload.
    void PrepareWholeStreamRead(AsyncUploadCommand& command, int32_t format, int32_t width, int32_t height,
                                int32_t depth, uint64_t computedSize) const noexcept;

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData; // a set path: the pixels live in a resource file
    // The upload queued for streamed pixels and the fence it was queued with; both 0 when none.
    AsyncUploadRequest m_PendingUpload;
    uint32_t m_PendingUploadFence = 0;
};

// The map from texture ID to texture: uploads register, the clean-up before destruction removes.
struct TextureIDMap
{
    // An ID already present keeps its texture.
    static void Add(TextureID id, Texture* texture) noexcept;
    static void Remove(TextureID id) noexcept;
};

// Whether a texture read from ownFile may read its pixels from streamPath. A file inside a loaded
// archive ("archive:/<folder>/...") reads only nodes of that archive: a path into another archive
// or onto the disk, or one with a ".." component, is refused. Files outside archives are not
// limited here.
bool IsStreamPathInOwnArchive(const char* ownFile, const char* streamPath) noexcept;

// Resets the global texture state (tests and shut-down).
void ResetGlobalTextureState() noexcept;
