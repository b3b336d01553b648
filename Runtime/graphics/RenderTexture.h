#pragma once
// The texture asset that cameras, blits and scripts render into. It owns up to three render
// surfaces of the graphics device: a colour surface, a single-sample resolve surface for a
// multisampled colour surface the device does not resolve itself, and a depth surface. Its
// descriptor can change only while no surface exists; creation checks the descriptor against the
// device's capabilities and counts the surfaces' memory in the device's render-texture total.
//
// This unit also keeps the render textures' process state: the list of loaded render textures and
// the map from render surface to the texture that owns it (how the active target is named), which
// lives as long as the device.
//
// Main thread only: every operation records device commands.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/graphics/Texture.h"

struct RenderSurfaceBase;
class ShaderPropertySheet;

enum RenderTextureFlags : uint32_t
{
    kRTMipMap = 0x1,
    kRTGenerateMips = 0x2,
    kRTSRGB = 0x4,
    kRTEyeTexture = 0x8,
    kRTRandomWrite = 0x10,
    kRTCreateOnDemand = 0x20,
    kRTDepthSurfaceOption = 0x40,
    kRTFlipProjection = 0x80,
    kRTNoAutoResolve = 0x100,
    kRTBindMultisampled = 0x200,
};

enum
{
    kRTFormatCount = 26, // RenderTextureFormat values 0..25
    kRTFormatDepth = 1,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
};

// What the temporary pool and stereo pairs pass around: ten 32-bit fields in this order.
struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = kTexDim2D;
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRTGenerateMips | kRTFlipProjection;
};
static_assert(sizeof(RenderTextureDesc) == 40, "ten 32-bit fields");

bool IsDepthRTFormat(int32_t format) noexcept;
bool IsHDRRTFormat(int32_t format) noexcept;
// Bytes per pixel of a colour format (0 outside 0..25) and of a depth format 0..2 (0 outside).
int32_t GetRenderTextureFormatBytes(int32_t format) noexcept;
int32_t GetDepthBufferFormatBytes(int32_t depthFormat) noexcept;
// Colour and depth bytes of a render texture; mips add a third when the device has them.
uint64_t GetRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                    int32_t depthFormat, int32_t dimension, bool mips) noexcept;

class RenderTexture : public Texture
{
public:
    enum
    {
        kClassID = 84,
    };

    explicit RenderTexture(MemLabelIdentifier label) noexcept;
    ~RenderTexture() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    // Repairs out-of-range values and joins the list of loaded render textures.
    void AfterLoad(int mode) noexcept override;
    void Reset() noexcept override;
    size_t GetOwnedMemorySize() const noexcept override { return size_t(GetRuntimeMemorySize()); }

    void ApplySettings() noexcept override;
    int32_t GetShadowSamplingMode() const noexcept override { return m_ShadowSamplingMode; }
    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Height; }
    int32_t GetImageCount() const noexcept override;
    int32_t GetDimension() const noexcept override { return m_Dimension; }
    // Render textures hold nothing to reload and no CPU image.
    void UnloadFromGfxDevice(bool) noexcept override {}
    void UploadToGfxDevice() noexcept override {}
    bool ExtractImage(const ImageView&, int, bool, int) const noexcept override { return false; }
    bool IsDepthFormat() const noexcept { return ::IsDepthRTFormat(m_ColorFormat); }
    bool IsDepthRTFormat() const noexcept override { return ::IsDepthRTFormat(m_ColorFormat); }
    int32_t GetVRUsage() const noexcept { return m_VRUsage; }

    // Creates the surfaces; true when created or already created. Failures log and leave the
    // texture without surfaces.
    bool Create() noexcept;
    // Destroys the surfaces (binding the back buffer first when this is the active target).
    void Release() noexcept;
    bool IsCreated() const noexcept { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // Descriptor setters: refused with an error once the texture is created.
    void SetWidth(int32_t width) noexcept;
    void SetHeight(int32_t height) noexcept;
    void SetColorFormat(int32_t format) noexcept;
    void SetDepthFormat(int32_t format) noexcept;
    void SetAntiAliasing(int32_t samples) noexcept;
    void SetVolumeDepth(int32_t depth) noexcept;
    void SetDimension(int32_t dimension) noexcept;
    void SetMipMap(bool mipMap) noexcept;
    void SetAutoGenerateMips(bool generate) noexcept;
    void SetSRGBReadWrite(bool sRGB) noexcept;
    void SetVRUsage(int32_t usage) noexcept;
    void SetEyeTexture(bool eyeTexture) noexcept;
    void SetAllocateWithVRDevice(bool allocate) noexcept;
    // Applies at any time, only for a shadow-map format.
    void SetShadowSamplingMode(int32_t mode) noexcept;
    void SetRenderTextureDesc(const RenderTextureDesc& desc) noexcept;
    RenderTextureDesc GetRenderTextureDesc() const noexcept;

    int32_t GetWidth() const noexcept { return m_Width; }
    int32_t GetHeight() const noexcept { return m_Height; }
    int32_t GetColorFormat() const noexcept { return m_ColorFormat; }
    int32_t GetDepthFormat() const noexcept { return m_DepthFormat; }
    int32_t GetAntiAliasing() const noexcept { return m_AntiAliasing; }
    int32_t GetVolumeDepth() const noexcept { return m_VolumeDepth; }
    uint32_t GetFlags() const noexcept { return m_Flags; }
    void SetFlags(uint32_t flags) noexcept { m_Flags = flags; }
    // Replaces the sampler settings and applies them (the pool hands textures out with fresh ones).
    void SetSettingsAndApply(const GLTextureSettings& settings) noexcept
    {
        m_TextureSettings = settings;
        ApplySettings();
    }
    bool GetMipMap() const noexcept { return (m_Flags & kRTMipMap) != 0; }
    bool GetSRGBReadWrite() const noexcept { return (m_Flags & kRTSRGB) != 0; }
    bool GetEyeTexture() const noexcept { return (m_Flags & kRTEyeTexture) != 0; }
    bool GetAllocateWithVRDevice() const noexcept { return m_AllocateWithVRDevice; }
    TextureID GetDepthTextureID() const noexcept { return m_DepthTextureID; }
    bool DepthHasTexture() const noexcept { return m_DepthHasTexture; }
    RenderSurfaceBase* GetColorSurface() const noexcept { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const noexcept { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const noexcept { return m_DepthSurface; }
    uint64_t GetGPUMemorySize() const noexcept { return m_GPUMemorySize; }
    // The sample count the colour surface was created with (1 when not multisampled).
    int32_t GetCreatedSampleCount() const noexcept;

    // Mips wanted and the device can render them for this texture.
    bool CanUseMipMaps() const noexcept;
    void UpdateTexelSizeAndMipCount(bool mips) noexcept;
    void SetTexelSizeYSign(bool positive) noexcept;

    void DiscardContents() noexcept;
    // Discards the chosen buffers of the texture, or of the back buffer for null.
    static void DiscardContentsParts(RenderTexture* texture, bool color, bool depth) noexcept;
    void MarkRestoreExpected() noexcept;
    void ResolveAntiAliasedSurface() noexcept;
    void ResolveInto(RenderTexture* target) noexcept;
    // Copies a rectangle of the active target into this texture (created first if needed).
    void GrabPixels(int x, int y, int width, int height) noexcept;
    void ClampRectToSize(int& x, int& y, int& width, int& height) const noexcept;
    static void GrabPixelsUnclamped(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                    int width, int height) noexcept;
    // Binds the texture as the render target (the back buffer for null). Flags: 0x1 keeps the
    // viewport, 0x2 a full setup change, 0x4 colour contents not needed, 0x8 depth contents not
    // needed, 0x10 and 0x20 passed to the setup (0x20 also skips resolving the old targets).
    static bool SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice,
                          uint32_t flags) noexcept;
    static RenderTexture* GetActive(int index = 0) noexcept;
    // Binds the back buffer and releases every loaded render texture.
    static void ReleaseAll() noexcept;
    void SetToPropertySheet(ShaderPropertySheet& sheet, int32_t nameID) const noexcept;
    uint64_t GetRuntimeMemorySize() const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

private:
    void DestroySurfaces() noexcept;
    bool FailCreate(const char* message) noexcept;
    void JoinLoadedList() noexcept;
    void LeaveLoadedList() noexcept;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_AntiAliasing;
    int32_t m_VolumeDepth;
    int32_t m_ColorFormat;
    int32_t m_DepthFormat;
    int32_t m_Dimension;
    int32_t m_ShadowSamplingMode;
    int32_t m_VRUsage;
    uint32_t m_Flags;
    TextureID m_DepthTextureID;
    RenderSurfaceBase* m_ColorSurface;
    RenderSurfaceBase* m_ResolvedColorSurface;
    RenderSurfaceBase* m_DepthSurface;
    uint64_t m_GPUMemorySize;
    RenderTexture* m_ListPrevious;
    RenderTexture* m_ListNext;
    bool m_InLoadedList;
    bool m_DepthHasTexture;
    bool m_AllocateWithVRDevice;

    static TypeRTTI ms_Type;
};

// Two temporary eye textures from the pool: one, or two when the descriptor's VR usage is 1.
class StereoRenderTexture
{
public:
    StereoRenderTexture() noexcept = default;
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;
    ~StereoRenderTexture() noexcept;

    void Allocate(const RenderTextureDesc& desc) noexcept;
    void Release() noexcept;
    // The texture of that eye when there are two, else the single one; null once destroyed.
    RenderTexture* GetEye(int eye) const noexcept;
    bool IsNull() const noexcept { return m_Left == 0; }

private:
    // Instance identifiers: the pool may destroy its textures (its clean-up) while a pair holds them.
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    bool m_Allocated = false;
};

// The surface map lives as long as the device.
void CreateRenderTextureRegistry() noexcept;
void DestroyRenderTextureRegistry() noexcept;
bool HasRenderTextureRegistry() noexcept;
// The render texture one of whose surfaces this is, or null.
RenderTexture* FindRenderTextureBySurface(const RenderSurfaceBase* surface) noexcept;
// The render texture registered under the identifier (its own or its depth texture's), or null.
RenderTexture* FindRenderTexture(TextureID id) noexcept;
// The device's render-texture memory total.
uint64_t GetRenderTextureMemoryTotal() noexcept;

// Binds the back buffer and releases the GPU surfaces of every render texture.
void ReleaseAllRenderTextures() noexcept;
// Every texture object drops and re-uploads its GPU data (after a lost context).
void ReloadAllTextures(bool unload, bool reload, uint32_t flags) noexcept;

// Registers the class with the type registry, on top of the class table's stand-in.
void RegisterRenderTextureClass() noexcept;
