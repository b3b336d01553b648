#include "Runtime/graphics/RenderTexture.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI RenderTexture::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
typedef std::unordered_map<const RenderSurfaceBase*, RenderTexture*> SurfaceMap;
SurfaceMap* gSurfaceMap = nullptr;
RenderTexture* gLoadedListHead = nullptr;

const int32_t kColorFormatBytes[kRTFormatCount] = {4, 4, 8, 4, 2,  2, 2, 4, 4, 8, 8, 16, 8,
                                                   4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8,  2};

// Colour surface flags of the device.
enum : uint32_t
{
    kSurfaceMips = 0x2,
    kSurfaceSRGB = 0x4,
    kSurfaceRandomWrite = 0x10,
    kSurfaceNoTexture = 0x40,
    kSurfaceAutoMips = 0x80,
    kSurfaceVRUsage = 0x200,
    kSurfaceVRDevice = 0x400,
};
// Depth surface flags of the device.
enum : uint32_t
{
    kDepthSurfaceShadowMap = 0x8,
    kDepthSurfaceOption = 0x20,
    kDepthSurfaceNoTexture = 0x40,
    kDepthSurfaceNone = 0x1000,
};

void RTError(const char* message, const Object* context) noexcept
{
    LogMessage(message, 0, "", __LINE__, kError, context != nullptr ? context->GetInstanceID() : 0, 0,
               nullptr);
}

void RTWarning(const char* message, const Object* context) noexcept
{
    LogMessage(message, 0, "", __LINE__, kScriptingWarning, context != nullptr ? context->GetInstanceID() : 0,
               0, nullptr);
}

bool RTIsPowerOfTwo(int32_t v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

GraphicsCaps& RTCaps() noexcept
{
    return *GetGraphicsCaps();
}

bool DeviceHasRenderTextureMips() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->hasMipmaps;
}

// OpenGL renders textures bottom-up, as the engine's conventions assume; only devices with a
// top-left clip-space origin store them the other way round.
bool DeviceRendersTopDown() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && !caps->usesOpenGLClipSpace;
}

int32_t RTResolveColorFormat(int32_t format) noexcept
{
    if (!IsGfxDevice())
        return format;
    if (format == kRTFormatDefault)
        return GetGfxDevice().GetDefaultRenderTextureFormat();
    if (format == kRTFormatDefaultHDR)
        return GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    return format;
}

bool RTIsLinearColorSpace() noexcept
{
    return GetActiveColorSpace() == 1;
}

// Whether the colour format renders as a depth-only texture on this device.
bool IsDepthOnlyOnDevice(int32_t format) noexcept
{
    const GraphicsCaps& caps = RTCaps();
    return (format == kRTFormatDepth && caps.renderTextureFormatSupport[kRTFormatDepth]) ||
           (format == kRTFormatShadowMap && caps.renderTextureFormatSupport[kRTFormatShadowMap]);
}

// Bit n of a mask stands for n samples. The caps keep the linear table for formats 0..25, the sRGB
// table after it, then one mask per depth format 0..2.
uint32_t ColorSampleMask(int32_t format, bool sRGB) noexcept
{
    if (format < 0 || format >= kRTFormatCount)
        return 0;
    return RTCaps().renderTextureSampleCounts[(sRGB ? kRTFormatCount : 0) + format];
}

uint32_t DepthSampleMask(int32_t depthFormat) noexcept
{
    if (depthFormat < 0 || depthFormat > 2)
        return 0;
    return RTCaps().renderTextureSampleCounts[2 * kRTFormatCount + depthFormat];
}

int32_t RTCalculateMipCount(int32_t width, int32_t height) noexcept
{
    return CalculateMipMapCount3D(width, height, 1);
}
} // namespace

bool IsDepthRTFormat(int32_t format) noexcept
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHDRRTFormat(int32_t format) noexcept
{
    switch (format)
    {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
        return true;
    default:
        return false;
    }
}

int32_t GetRenderTextureFormatBytes(int32_t format) noexcept
{
    return format >= 0 && format < kRTFormatCount ? kColorFormatBytes[format] : 0;
}

int32_t GetDepthBufferFormatBytes(int32_t depthFormat) noexcept
{
    return depthFormat == 1 ? 2 : depthFormat == 2 ? 4 : 0;
}

uint64_t GetRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                    int32_t depthFormat, int32_t dimension, bool mips) noexcept
{
    const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    const bool depthOnly = GetGraphicsCaps() != nullptr && IsDepthOnlyOnDevice(colorFormat);
    uint64_t size = pixels * uint64_t(depthOnly ? 0 : GetRenderTextureFormatBytes(colorFormat));
    if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
        size *= uint64_t(std::max(volumeDepth, 0));
    else if (dimension == kTexDimCUBE)
        size *= 6;
    if (mips && DeviceHasRenderTextureMips())
        size += size / 3;
    return size + pixels * uint64_t(GetDepthBufferFormatBytes(depthFormat));
}

// ---- RenderTexture ----

RenderTexture::RenderTexture(MemLabelIdentifier label) noexcept
    : Texture(label), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1), m_ColorFormat(0),
      m_DepthFormat(2), m_Dimension(kTexDim2D), m_ShadowSamplingMode(2), m_VRUsage(0),
      m_Flags(kRTGenerateMips | kRTFlipProjection), m_ColorSurface(nullptr), m_ResolvedColorSurface(nullptr),
      m_DepthSurface(nullptr), m_GPUMemorySize(0), m_ListPrevious(nullptr), m_ListNext(nullptr),
      m_InLoadedList(false), m_DepthHasTexture(false), m_AllocateWithVRDevice(false)
{
    if (IsGfxDevice())
        m_DepthTextureID = GetGfxDevice().GenerateTextureID();
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture() noexcept
{
    // A texture destroyed without its clean-up (never registered) still gives its surfaces back.
    DestroySurfaces();
    LeaveLoadedList();
    if (m_DepthTextureID.m_ID != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_DepthTextureID);
}

void RenderTexture::Reset() noexcept
{
    Texture::Reset();
    m_TextureSettings.Reset();
    m_TextureSettings.m_WrapMode = 1;
}

int32_t RenderTexture::GetImageCount() const noexcept
{
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray || m_Dimension == kTexDimCubeArray)
        return m_VolumeDepth;
    return m_Dimension == kTexDimCUBE ? 6 : 1;
}

void RenderTexture::PrepareDestroy() noexcept
{
    Release();
    LeaveLoadedList();
    if (m_DepthTextureID.m_ID != 0)
        TextureIDMap::Remove(m_DepthTextureID);
    Texture::PrepareDestroy();
}

void RenderTexture::JoinLoadedList() noexcept
{
    LeaveLoadedList();
    m_ListNext = gLoadedListHead;
    if (gLoadedListHead != nullptr)
        gLoadedListHead->m_ListPrevious = this;
    gLoadedListHead = this;
    m_InLoadedList = true;
}

void RenderTexture::LeaveLoadedList() noexcept
{
    if (!m_InLoadedList)
        return;
    if (m_ListPrevious != nullptr)
        m_ListPrevious->m_ListNext = m_ListNext;
    else
        gLoadedListHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrevious = m_ListPrevious;
    m_ListPrevious = m_ListNext = nullptr;
    m_InLoadedList = false;
}

void RenderTexture::AfterLoad(int mode) noexcept
{
    (void)mode;
    if (m_Width < 2)
        m_Width = 1;
    if (m_Height < 2)
        m_Height = 1;
    if (m_VolumeDepth < 2)
        m_VolumeDepth = 1;
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat())
        m_Flags &= ~uint32_t(kRTMipMap);
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!RTIsPowerOfTwo(m_Width) || !RTIsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthFormat())
        m_TextureSettings.m_WrapMode = 1;
    JoinLoadedList();
    UpdateTexelSizeAndMipCount((m_Flags & kRTMipMap) != 0);
}

bool RenderTexture::CanUseMipMaps() const noexcept
{
    // No device here forbids mips on 3D render textures.
    return (m_Flags & kRTMipMap) != 0 && DeviceHasRenderTextureMips();
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mips) noexcept
{
    m_MipCount = 1;
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
    if (mips)
        m_MipCount = RTCalculateMipCount(m_Width, m_Height);
}

void RenderTexture::SetTexelSizeYSign(bool positive) noexcept
{
    if (DeviceRendersTopDown())
        return;
    const float magnitude = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = positive ? magnitude : -magnitude;
}

int32_t RenderTexture::GetCreatedSampleCount() const noexcept
{
    return m_ColorSurface != nullptr   ? std::max(m_ColorSurface->samples, 1)
           : m_DepthSurface != nullptr ? std::max(m_DepthSurface->samples, 1)
                                       : 1;
}

uint64_t RenderTexture::GetRuntimeMemorySize() const noexcept
{
    // The mip count follows the creation's decision (a multisampled texture has none).
    return GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
                                      m_Dimension, m_MipCount > 1) *
           uint64_t(std::max(m_AntiAliasing, 1));
}

// ---- setters ----

void RenderTexture::SetWidth(int32_t width) noexcept
{
    if (IsCreated())
    {
        RTError("Setting width of already created render texture is not supported!", this);
        return;
    }
    m_Width = width;
    UpdateTexelSizeAndMipCount((m_Flags & kRTMipMap) != 0);
}

void RenderTexture::SetHeight(int32_t height) noexcept
{
    if (IsCreated())
    {
        RTError("Setting height of already created render texture is not supported!", this);
        return;
    }
    m_Height = height;
    UpdateTexelSizeAndMipCount((m_Flags & kRTMipMap) != 0);
}

void RenderTexture::SetColorFormat(int32_t format) noexcept
{
    if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRenderTextureFormat();
    if (format < 0 || format >= kRTFormatCount)
    {
        RTError("Invalid RenderTextureFormat!", nullptr);
        return;
    }
    if (IsCreated())
    {
        RTError("Setting color format of already created render texture is not supported!", this);
        return;
    }
    m_ColorFormat = format;
    if (::IsDepthRTFormat(format) || (m_Flags & kRTEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int32_t format) noexcept
{
    if (format < 0 || format > 2)
    {
        RTError("Invalid DepthBufferFormat!", nullptr);
        return;
    }
    if (format == m_DepthFormat)
        return;
    if (IsCreated())
    {
        RTError("Setting depth format of already created render texture is not supported!", this);
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetAntiAliasing(int32_t samples) noexcept
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        RTError("Invalid antiAliasing value (must be 1, 2, 4 or 8)", this);
        return;
    }
    if (IsCreated())
    {
        RTError("Setting anti-aliasing of already created render texture is not supported!", this);
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth) noexcept
{
    if (IsCreated())
    {
        RTError("Setting volume depth of already created render texture is not supported!", this);
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(int32_t dimension) noexcept
{
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        char message[160];
        std::snprintf(
            message, sizeof(message),
            "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
            "supported)",
            dimension);
        RTError(message, this);
        return;
    }
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        RTError("Setting dimension of already created render texture is not supported!", this);
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap) noexcept
{
    if (IsCreated())
    {
        RTError("Setting mipmap mode of already created render texture is not supported!", this);
        return;
    }
    m_Flags = mipMap ? (m_Flags | kRTMipMap) : (m_Flags & ~uint32_t(kRTMipMap));
    if (!CanUseMipMaps())
        m_Flags &= ~uint32_t(kRTMipMap);
    UpdateTexelSizeAndMipCount((m_Flags & kRTMipMap) != 0);
}

void RenderTexture::SetAutoGenerateMips(bool generate) noexcept
{
    if (generate == ((m_Flags & kRTGenerateMips) != 0))
        return;
    if (IsCreated())
    {
        RTError("Setting mipmap generation of already created render texture is not supported!", this);
        return;
    }
    m_Flags = generate ? (m_Flags | kRTGenerateMips) : (m_Flags & ~uint32_t(kRTGenerateMips));
}

void RenderTexture::SetSRGBReadWrite(bool sRGB) noexcept
{
    const int32_t hdrFormat = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : -1;
    const bool effective = sRGB && RTIsLinearColorSpace() && m_ColorFormat != hdrFormat;
    if (effective == ((m_Flags & kRTSRGB) != 0))
        return;
    if (IsCreated())
    {
        RTError("Setting sRGB mode of already created render texture is not supported!", this);
        return;
    }
    m_Flags = effective ? (m_Flags | kRTSRGB) : (m_Flags & ~uint32_t(kRTSRGB));
}

void RenderTexture::SetVRUsage(int32_t usage) noexcept
{
    if (usage == m_VRUsage)
        return;
    if (IsCreated())
    {
        RTError("Setting VR usage of already created render texture is not supported!", this);
        return;
    }
    m_VRUsage = usage;
}

void RenderTexture::SetEyeTexture(bool eyeTexture) noexcept
{
    if (eyeTexture == ((m_Flags & kRTEyeTexture) != 0))
        return;
    if (IsCreated())
    {
        RTError("Setting eye texture of already created render texture is not supported!", this);
        return;
    }
    m_Flags = eyeTexture ? (m_Flags | kRTEyeTexture) : (m_Flags & ~uint32_t(kRTEyeTexture));
}

void RenderTexture::SetAllocateWithVRDevice(bool allocate) noexcept
{
    if (allocate == m_AllocateWithVRDevice)
        return;
    if (IsCreated())
    {
        RTError("Setting allocate with VR device of already created render texture is not supported!", this);
        return;
    }
    m_AllocateWithVRDevice = allocate;
}

void RenderTexture::SetShadowSamplingMode(int32_t mode) noexcept
{
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kRTFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc) noexcept
{
    if (IsCreated())
    {
        RTError("Setting render texture desc of already created render texture is not supported!", this);
        return;
    }
    m_VRUsage = desc.vrUsage;
    m_Flags = desc.flags;
    m_ColorFormat = desc.colorFormat;
    m_DepthFormat = desc.depthFormat;
    m_Dimension = desc.dimension;
    m_ShadowSamplingMode = desc.shadowSamplingMode;
    m_Width = desc.width;
    m_Height = desc.height;
    m_AntiAliasing = desc.antiAliasing;
    m_VolumeDepth = desc.volumeDepth;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTMipMap) != 0);
    SetSRGBReadWrite((desc.flags & kRTSRGB) != 0);
    m_Flags = (m_Flags & ~uint32_t(kRTBindMultisampled)) | (desc.flags & kRTBindMultisampled);
    SetAntiAliasing(desc.antiAliasing);
    if (desc.shadowSamplingMode != m_ShadowSamplingMode && m_ColorFormat == kRTFormatShadowMap)
    {
        m_ShadowSamplingMode = desc.shadowSamplingMode;
        ApplySettings();
    }
    SetDimension(desc.dimension);
}

RenderTextureDesc RenderTexture::GetRenderTextureDesc() const noexcept
{
    RenderTextureDesc desc;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.antiAliasing = m_AntiAliasing;
    desc.volumeDepth = m_VolumeDepth;
    desc.colorFormat = m_ColorFormat;
    desc.depthFormat = m_DepthFormat;
    desc.dimension = m_Dimension;
    desc.shadowSamplingMode = m_ShadowSamplingMode;
    desc.vrUsage = m_VRUsage;
    desc.flags = m_Flags;
    return desc;
}

// ---- creation ----

bool RenderTexture::FailCreate(const char* message) noexcept
{
    RTError(message, this);
    DestroySurfaces();
    return false;
}

bool RenderTexture::Create() noexcept
{
    if (IsCreated())
        return true;
    if (!IsGfxDevice() || GetGraphicsCaps() == nullptr)
        return false;
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = RTCaps();
    char message[128];

    if (m_Width <= 0 || m_Height <= 0)
        return FailCreate("RenderTexture.Create failed: width & height must be larger than 0");
    // Values read from a file reach here unchecked: they are refused, never used as indices.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || m_DepthFormat < 0 || m_DepthFormat > 2)
    {
        std::snprintf(message, sizeof(message), "RenderTexture.Create failed: format unsupported - %d.",
                      m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount ? m_ColorFormat : m_DepthFormat);
        return FailCreate(message);
    }
    if (m_Dimension < kTexDim2D || m_Dimension > kTexDimCubeArray)
    {
        std::snprintf(
            message, sizeof(message),
            "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
            "supported)",
            m_Dimension);
        return FailCreate(message);
    }
    if (m_Dimension == kTexDimCUBE && (m_Width != m_Height || !RTIsPowerOfTwo(m_Width)))
        return FailCreate(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height");
    if (!device.IsRenderTargetConfigValid(m_Width, m_Height))
    {
        if (!RTIsPowerOfTwo(m_Width) || !RTIsPowerOfTwo(m_Height))
            return FailCreate("RenderTexture.Create failed: requested size is too large.");
        if (caps.maxRenderTextureSize <= 3)
        {
            std::snprintf(message, sizeof(message),
                          "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                          caps.maxRenderTextureSize);
            return FailCreate(message);
        }
        // Halving stops at 4 x 4: a device that refuses even that size would otherwise be asked forever.
        while (!device.IsRenderTargetConfigValid(m_Width, m_Height))
        {
            if (m_Width <= 4 && m_Height <= 4)
                return FailCreate("RenderTexture.Create failed: requested size is too large.");
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    const int32_t format = RTResolveColorFormat(m_ColorFormat);
    if (format < 0 || format >= kRTFormatCount || !caps.renderTextureFormatSupport[format])
    {
        std::snprintf(message, sizeof(message), "RenderTexture.Create failed: format unsupported - %d.",
                      m_ColorFormat);
        return FailCreate(message);
    }
    if ((m_Flags & kRTRandomWrite) != 0 && !caps.randomWriteFormatSupport[format])
    {
        std::snprintf(message, sizeof(message),
                      "RenderTexture.Create failed: format unsupported for random writes - %d.",
                      m_ColorFormat);
        return FailCreate(message);
    }
    const bool powerOfTwo = RTIsPowerOfTwo(m_Width) && RTIsPowerOfTwo(m_Height);
    if (!powerOfTwo && caps.npotRenderTextureSupport == 0)
        return FailCreate("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kTexDimCUBE && (!caps.hasRenderToCubemap || ::IsDepthRTFormat(m_ColorFormat)))
        return FailCreate("RenderTexture.Create failed: cubemap not supported.");
    if (m_Dimension == kTexDim3D &&
        (!caps.has3DTextures || (!caps.hasRenderTo3DTextures && (m_Flags & kRTRandomWrite) == 0)))
        return FailCreate("RenderTexture.Create failed: volume texture not supported.");
    if (m_Dimension == kTexDim2DArray && !caps.has2DArrayTextures)
        return FailCreate("RenderTexture.Create failed: 2DArray textures are not supported.");
    if (m_Dimension == kTexDimCubeArray && !caps.hasCubeArrayTextures)
        return FailCreate("RenderTexture.Create failed: CubeArray textures are not supported.");

    const bool depthOnly = IsDepthOnlyOnDevice(m_ColorFormat);
    if (depthOnly && m_DepthFormat == 0)
    {
        RTWarning(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing "
            "to a 16 bit depth buffer.",
            this);
        m_DepthFormat = 1;
    }
    bool mips = CanUseMipMaps();
    if (!powerOfTwo && caps.npotRenderTextureSupport != 2)
        mips = false;

    // Samples: halve the request until both the colour and the depth format take the count.
    int32_t samples = 1;
    bool autoResolve = false;
    // No device here multisamples 2D arrays.
    if (caps.hasMultiSample && m_Dimension == kTexDim2D)
    {
        int32_t count = std::clamp(m_AntiAliasing, 1, 8);
        if (count >= 2)
        {
            const uint32_t colorMask = ColorSampleMask(format, (m_Flags & kRTSRGB) != 0);
            const uint32_t depthMask = DepthSampleMask(m_DepthFormat);
            while ((colorMask & (1u << count)) == 0 || (depthMask & (1u << count)) == 0)
            {
                const bool last = count <= 3;
                count /= 2;
                if (last)
                    break;
            }
            if (count >= 2)
            {
                samples = count;
                mips = false;
            }
        }
        autoResolve = caps.hasMultiSampleAutoResolve;
    }
    const bool multisampled = samples > 1;
    const bool separateResolve = multisampled && !autoResolve;

    TextureID colorID, resolveID, depthID;
    m_DepthHasTexture = false;
    if (depthOnly)
    {
        if (!multisampled || (m_Flags & kRTBindMultisampled) != 0)
            depthID = m_TexID;
    }
    else
    {
        if (separateResolve)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        const bool depthSampled =
            m_DepthFormat != 0 && caps.hasDepthTextures &&
            ((m_Dimension == kTexDim2D && !multisampled) ||
             (m_Dimension == kTexDim2DArray && (!multisampled || (autoResolve && m_VRUsage != 0))));
        if (depthSampled)
        {
            depthID = m_DepthTextureID;
            m_DepthHasTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (mips)
        colorFlags |= kSurfaceMips;
    if ((m_Flags & kRTSRGB) != 0)
        colorFlags |= kSurfaceSRGB;
    if ((m_Flags & kRTRandomWrite) != 0)
        colorFlags |= kSurfaceRandomWrite;
    if ((m_Flags & kRTGenerateMips) != 0)
        colorFlags |= kSurfaceAutoMips;
    if (depthOnly || (!multisampled && colorID.m_ID == 0))
        colorFlags |= kSurfaceNoTexture;
    if (m_AllocateWithVRDevice)
        colorFlags |= kSurfaceVRDevice;
    if (m_VRUsage != 0)
        colorFlags |= kSurfaceVRUsage;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, m_VolumeDepth, samples,
                                                     dimension, format, colorFlags);
    if (separateResolve && (m_Flags & kRTNoAutoResolve) == 0)
        m_ResolvedColorSurface =
            device.CreateRenderColorSurface(resolveID, m_Width, m_Height, m_VolumeDepth, 1, dimension, format,
                                            colorFlags & ~kSurfaceNoTexture);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= kDepthSurfaceShadowMap;
        m_ShadowSamplingMode = 0;
    }
    if ((m_Flags & kRTDepthSurfaceOption) != 0)
        depthFlags |= kDepthSurfaceOption;
    if (depthID.m_ID == 0 && m_DepthFormat == 0)
        depthFlags |= kDepthSurfaceNoTexture;
    if (m_DepthFormat == 0)
        depthFlags |= kDepthSurfaceNone;
    if (m_VRUsage != 0)
        depthFlags |= kSurfaceVRUsage;
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, m_VolumeDepth, samples,
                                                     dimension, m_DepthFormat, depthFlags);

    // The device hands out a record even when its back end failed and marks it with the bit that
    // also asks for a surface without storage; only a surface that did not ask for it has failed.
    auto failed = [](const RenderSurfaceBase* surface, uint32_t requested)
    {
        return surface == nullptr ||
               ((surface->flags & kSurfaceCreateFailed) != 0 && (requested & kSurfaceCreateFailed) == 0);
    };
    if (failed(m_ColorSurface, colorFlags) || failed(m_DepthSurface, depthFlags) ||
        (m_ResolvedColorSurface != nullptr &&
         failed(m_ResolvedColorSurface, colorFlags & ~kSurfaceNoTexture)))
    {
        RTError("RenderTexture.Create failed", this);
        // Surfaces are registered only on success: give them back directly.
        for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
            if (*surface != nullptr)
                device.DestroyRenderSurface(*surface);
        m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
        m_DepthHasTexture = false;
        return false;
    }

    UpdateTexelSizeAndMipCount(mips);
    m_GPUMemorySize = GetRuntimeMemorySize();
    device.GetFrameStats().renderTextureBytes += int64_t(m_GPUMemorySize);
    TextureIDMap::Add(m_TexID, this);
    if (m_DepthHasTexture)
        TextureIDMap::Add(m_DepthTextureID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    if (gSurfaceMap != nullptr)
    {
        (*gSurfaceMap)[m_ColorSurface] = this;
        (*gSurfaceMap)[m_DepthSurface] = this;
    }
    SetStoredColorSpaceNoApply((m_Flags & kRTSRGB) != 0 ? 1 : 0);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces() noexcept
{
    if (!IsCreated())
        return;
    if (gSurfaceMap != nullptr)
    {
        gSurfaceMap->erase(m_ColorSurface);
        gSurfaceMap->erase(m_DepthSurface);
    }
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.GetFrameStats().renderTextureBytes -= int64_t(m_GPUMemorySize);
        // A camera that renders into a surface must not keep it past its destruction.
        dynamic_array<Object*> cameras(kMemTempAlloc);
        FindObjectsOfTypeInMap(Camera::GetTypeStatic(), cameras, false);
        for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
            if (*surface != nullptr)
            {
                for (Object* camera : cameras)
                    static_cast<Camera*>(camera)->DetachTargetSurface(*surface);
                device.DestroyRenderSurface(*surface);
            }
    }
    m_GPUMemorySize = 0;
    m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
}

void RenderTexture::Release() noexcept
{
    if (IsCreated() && IsGfxDevice() && GetGfxDevice().GetActiveRenderColorSurface(0) == m_ColorSurface)
    {
        RTError("Releasing render texture that is set to be RenderTexture.active!", this);
        SetActive(nullptr, 0, -1, 0, 0);
    }
    DestroySurfaces();
}

void RenderTexture::ApplySettings() noexcept
{
    if (IsDepthFormat() || m_DepthHasTexture || (m_Flags & kRTEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr)
    {
        const int32_t f = m_ColorFormat;
        const bool halfFormat = f == 1 || f == 2 || f == 3 || f == 13 || f == 15;
        const bool floatFormat = f == 11 || f == 12 || f == 14;
        if ((halfFormat && !caps->hasHalfFloatFiltering) || (floatFormat && !caps->hasFloatFiltering) ||
            (f == kRTFormatDepth && !caps->hasDepthFiltering))
            m_TextureSettings.m_FilterMode = kTexFilterNearest;
    }
    if (!IsGfxDevice() || m_TexID.m_ID == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t colorSpace = RTIsLinearColorSpace() ? m_ColorSpace : 0;
    const bool nonPowerOfTwo = !RTIsPowerOfTwo(m_Width) || !RTIsPowerOfTwo(m_Height);
    const bool mips = m_MipCount > 1;
    ApplyTextureSettings(m_TextureSettings, device, m_TexID, m_Dimension, mips, colorSpace,
                         m_ShadowSamplingMode, nonPowerOfTwo);
    if (m_DepthHasTexture)
        ApplyTextureSettings(m_TextureSettings, device, m_DepthTextureID, m_Dimension, mips, colorSpace,
                             m_ShadowSamplingMode, nonPowerOfTwo);
}

void RenderTexture::DiscardContents() noexcept
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
        if (*surface != nullptr)
            device.DiscardContents(*surface);
}

void RenderTexture::DiscardContentsParts(RenderTexture* texture, bool color, bool depth) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colorSurface =
        texture != nullptr ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depthSurface =
        texture != nullptr ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
    if (color && colorSurface != nullptr)
        device.DiscardContents(colorSurface);
    if (color && texture != nullptr && texture->m_ResolvedColorSurface != nullptr)
        device.DiscardContents(texture->m_ResolvedColorSurface);
    if (depth && depthSurface != nullptr)
        device.DiscardContents(depthSurface);
}

void RenderTexture::MarkRestoreExpected() noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase* surface : {m_ColorSurface, m_DepthSurface, m_ResolvedColorSurface})
        if (surface != nullptr)
            device.IgnoreNextRestoreOnSurface(surface);
}

void RenderTexture::ResolveAntiAliasedSurface() noexcept
{
    if (m_ResolvedColorSurface != nullptr && m_ColorSurface != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
}

void RenderTexture::ResolveInto(RenderTexture* target) noexcept
{
    if (target != nullptr && target->m_ColorSurface != nullptr && m_ColorSurface != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, target->m_ColorSurface);
}

void RenderTexture::ClampRectToSize(int& x, int& y, int& width, int& height) const noexcept
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height) noexcept
{
    if (!Create())
        return;
    RenderSurfaceBase* source = m_AntiAliasing < 2 ? m_ColorSurface : m_ResolvedColorSurface;
    // A multisampled texture the device resolves itself has no resolve surface: its colour
    // surface holds the texture.
    if (source == nullptr && m_AntiAliasing >= 2)
        source = m_ColorSurface != nullptr && m_ColorSurface->textureID.m_ID != 0 ? m_ColorSurface : nullptr;
    if (source == nullptr)
        return;
    ClampRectToSize(x, y, width, height);
    GrabPixelsUnclamped(source, m_DepthSurface, x, y, width, height);
}

void RenderTexture::GrabPixelsUnclamped(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                        int width, int height) noexcept
{
    if (IsGfxDevice())
        GetGfxDevice().GrabIntoRenderTexture(color, depth, x, y, width, height);
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice,
                              uint32_t flags) noexcept
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (texture != nullptr && (!texture->Create() || !texture->IsCreated()))
        texture = nullptr;
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int mipCount = 1;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        mipCount = texture->m_MipCount;
        if (mipCount <= 1)
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    if (color == nullptr)
        return false;

    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    // Load actions left pending on the surfaces are consumed by this binding.
    color->loadAction = 0;
    if (depth != nullptr)
        depth->loadAction = 0;
    setup.mipLevel = std::clamp(mipLevel, 0, std::max(mipCount - 1, 0));
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = ((flags & 0x4) != 0 ? 0x1u : 0u) | ((flags & 0x8) != 0 ? 0x2u : 0u) |
                  ((flags & 0x2) != 0 ? 0x8u : 0u) | (flags & 0x30u);

    if ((setup.flags & 0x20) == 0)
    {
        const int active = device.GetActiveRenderTargetCount();
        for (int i = 0; i < active; ++i)
        {
            RenderSurfaceBase* current = device.GetActiveRenderColorSurface(i);
            RenderTexture* owner = FindRenderTextureBySurface(current);
            if (owner == nullptr)
                continue;
            const bool leaving = current != color;
            if ((leaving || (setup.flags & 0x8) != 0) && owner->m_AntiAliasing > 1 &&
                (owner->m_Flags & kRTNoAutoResolve) == 0)
                owner->ResolveAntiAliasedSurface();
        }
    }
    const bool bound = SetRenderTargets(device, setup);

    if ((flags & 0x1) == 0)
    {
        const RenderBufferManager* pool = GetRenderBufferManagerPtr();
        const int stereoMode = pool != nullptr ? pool->GetStereoMode() : 0;
        Rectf rect;
        if (texture != nullptr && stereoMode == 0)
            rect = Rectf(0.0f, 0.0f, float(std::max(color->width >> setup.mipLevel, 1)),
                         float(std::max(color->height >> setup.mipLevel, 1)));
        else
        {
            const RenderManager* manager = GetRenderManagerPtr();
            const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
            if (camera != nullptr)
            {
                if (texture == nullptr || stereoMode == 0)
                    rect = camera->GetScreenViewportRect(false);
                else
                {
                    // Without a VR device the eye-texture scale is 1.
                    Rectf n = (texture->m_Flags & kRTEyeTexture) != 0 ? camera->GetNormalizedViewportRect()
                                                                      : Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                    const float w = float(std::max(texture->m_Width >> setup.mipLevel, 1));
                    const float h = float(std::max(texture->m_Height >> setup.mipLevel, 1));
                    rect = Rectf(n.x * w, n.y * h, n.width * w, n.height * h);
                }
            }
            else if (stereoMode != 0 && texture != nullptr)
                rect = Rectf(0.0f, 0.0f, float(texture->m_Width), float(texture->m_Height));
            else
            {
                const ScreenManager* screen = GetScreenManagerPtr();
                rect = screen != nullptr
                           ? Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()))
                           : Rectf(0.0f, 0.0f, float(color->width), float(color->height));
            }
        }
        device.SetViewport(RoundRectToInt(rect));
    }
    device.SetInvertProjectionMatrix(texture != nullptr && (texture->m_Flags & kRTFlipProjection) != 0 &&
                                     !DeviceRendersTopDown());
    return bound;
}

RenderTexture* RenderTexture::GetActive(int index) noexcept
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (RenderTexture* texture = FindRenderTextureBySurface(device.GetActiveRenderColorSurface(index)))
        if (texture->m_ColorSurface == device.GetActiveRenderColorSurface(index))
            return texture;
    RenderTexture* texture = FindRenderTextureBySurface(device.GetActiveRenderDepthSurface());
    return texture != nullptr && texture->m_DepthSurface == device.GetActiveRenderDepthSurface() ? texture
                                                                                                 : nullptr;
}

void RenderTexture::ReleaseAll() noexcept
{
    SetActive(nullptr, 0, -1, 0, 0);
    for (RenderTexture* texture = gLoadedListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

void RenderTexture::SetToPropertySheet(ShaderPropertySheet& sheet, int32_t nameID) const noexcept
{
    ShaderTextureInfo info;
    info.textureID = m_TexID;
    info.dimension = m_Dimension;
    info.vrUsage = m_VRUsage;
    info.texelSize = Vector4f(m_TexelSizeX, m_TexelSizeY, float(m_Width), float(m_Height));
    sheet.SetTextureID(nameID, info);
    sheet.SetTextureScaleOffset(nameID, 1.0f, 1.0f, 0.0f, 0.0f);
}

// ---- stored form ----

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    bool mipMap = (m_Flags & kRTMipMap) != 0;
    bool generateMips = (m_Flags & kRTGenerateMips) != 0;
    bool sRGB = (m_Flags & kRTSRGB) != 0;
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(sRGB, "m_SRGB");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        auto setBit = [this](uint32_t bit, bool on) { m_Flags = on ? (m_Flags | bit) : (m_Flags & ~bit); };
        setBit(kRTMipMap, mipMap);
        setBit(kRTGenerateMips, generateMips);
        setBit(kRTSRGB, sRGB);
    }
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Dimension, "m_Dimension");
    transfer.Transfer(m_VolumeDepth, "m_VolumeDepth");
}

// Derived textures store this layout first.
template void RenderTexture::Transfer(BinaryStreamWriter&) noexcept;
template void RenderTexture::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void RenderTexture::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void RenderTexture::Transfer(TypeTreeGenerator&) noexcept;
template void RenderTexture::Transfer(TypeCheckedReader&) noexcept;

void RenderTexture::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderTexture::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A render texture holds no references.
void RenderTexture::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void RenderTexture::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderTexture::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void RenderTexture::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

// ---- stereo pairs ----

StereoRenderTexture::~StereoRenderTexture() noexcept
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc) noexcept
{
    if (m_Allocated)
    {
        RTError("StereoRenderTexture already allocated.", nullptr);
        return;
    }
    m_Allocated = true;
    RenderTextureDesc request = desc;
    RenderTexture* left = GetRenderBufferManager().GetTempBufferFromDesc(request);
    m_Left = left != nullptr ? left->GetInstanceID() : 0;
    m_Right = 0;
    if (desc.vrUsage == 1)
    {
        request = desc;
        RenderTexture* right = GetRenderBufferManager().GetTempBufferFromDesc(request);
        m_Right = right != nullptr ? right->GetInstanceID() : 0;
    }
}

RenderTexture* StereoRenderTexture::GetEye(int eye) const noexcept
{
    const int32_t id = eye == 1 && m_Right != 0 ? m_Right : m_Left;
    Object* object = id != 0 ? Object::ResolveInstanceID(id) : nullptr;
    return object != nullptr && object->GetType() == RenderTexture::GetTypeStatic()
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void StereoRenderTexture::Release() noexcept
{
    if (!m_Allocated)
    {
        RTError("Can't release a temp StereoRenderTexture that is not allocated.", nullptr);
        return;
    }
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(GetEye(0));
        if (m_Right != 0)
            pool->ReleaseTempBuffer(GetEye(1));
    }
    m_Left = m_Right = 0;
    m_Allocated = false;
}

// ---- process state ----

void CreateRenderTextureRegistry() noexcept
{
    if (gSurfaceMap == nullptr)
        gSurfaceMap = VEMRO_NEW(SurfaceMap, kMemRenderer)();
}

void DestroyRenderTextureRegistry() noexcept
{
    VEMRO_DELETE(gSurfaceMap, kMemRenderer);
}

bool HasRenderTextureRegistry() noexcept
{
    return gSurfaceMap != nullptr;
}

RenderTexture* FindRenderTextureBySurface(const RenderSurfaceBase* surface) noexcept
{
    if (gSurfaceMap == nullptr || surface == nullptr)
        return nullptr;
    SurfaceMap::const_iterator found = gSurfaceMap->find(surface);
    return found != gSurfaceMap->end() ? found->second : nullptr;
}

RenderTexture* FindRenderTexture(TextureID id) noexcept
{
    Texture* texture = Texture::FindTextureByID(id);
    return texture != nullptr && texture->GetType() == RenderTexture::GetTypeStatic()
               ? static_cast<RenderTexture*>(texture)
               : nullptr;
}

uint64_t GetRenderTextureMemoryTotal() noexcept
{
    return IsGfxDevice() ? uint64_t(GetGfxDevice().GetFrameStats().renderTextureBytes) : 0;
}

void ReleaseAllRenderTextures() noexcept
{
    RenderTexture::ReleaseAll();
}

void ReloadAllTextures(bool unload, bool reload, uint32_t flags) noexcept
{
    // No texture object holds GPU data yet: the upload belongs to the texture module's device work.
    (void)unload;
    (void)reload;
    (void)flags;
}

namespace
{
Object* RenderTextureFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(RenderTexture, label)(label);
}
} // namespace

void RegisterRenderTextureClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &RenderTextureFactory, "RenderTexture", "", RenderTexture::kClassID,
         int32_t(sizeof(RenderTexture)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<RenderTexture>(),
        {}});
}
