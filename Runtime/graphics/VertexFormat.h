#pragma once
// Vertex formats: one shared object per distinct channel layout, from which a device's vertex
// declarations are asked for a shader's channel mask; and the layout builder that places a set of
// channels into one stream.
//
// The cache and each format's declarations are shared by every thread that draws or batches
// (lookups and inserts take a lock); formats live until the cache is cleared at shut-down.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/graphics/VertexChannelLayout.h"

class GfxDevice;
class VertexDeclaration;

// The format and dimension a channel gets when a layout adds it without a source:
// position, normal float x3; colour four bytes; texture coordinates float x2; tangent float x4.
extern const uint8_t kDefaultChannelFormats[kShaderChannelCount][2];

// Bytes of one component of a channel format.
int GetVertexFormatSize(int format) noexcept;

// One stream, channels in channel order at increasing offsets: each channel of meshChannels with
// the mesh's format and dimension, each further channel of extraChannels with the default one.
// Returns the stride.
uint32_t BuildChannelLayout(uint32_t meshChannels, const uint8_t meshFormats[kShaderChannelCount][2],
                            uint32_t extraChannels, const uint8_t defaultFormats[kShaderChannelCount][2],
                            VertexChannelLayout& outLayout) noexcept;

enum
{
    kMaxStaticVertexFormats = 16,
    // Default vertex stream kinds: white colour (and every other channel), packed normal and
    // tangent, float normal and tangent.
    kDefaultStreamColor = 0,
    kDefaultStreamPackedNormalTangent = 1,
    kDefaultStreamFloatNormalTangent = 2,
    kDefaultStreamKindCount = 3,
};

class VertexFormat
{
public:
    VertexFormat(uint32_t identifier, const VertexChannelLayout& layout, bool realDevice) noexcept;
    VertexFormat(const VertexFormat& other) noexcept;
    ~VertexFormat() noexcept;
    VertexFormat& operator=(const VertexFormat&) = delete;

    uint32_t GetIdentifier() const noexcept { return m_Identifier; }
    const VertexChannelLayout& GetLayout() const noexcept { return m_Layout; }
    uint32_t GetAvailableChannels() const noexcept { return m_AvailableChannels; }
    // Highest stream among the present channels plus one; 1 without channels.
    uint32_t GetStreamCount() const noexcept;

    // The declaration for the channels of shaderChannelMask: this format's channels, the second
    // format's in the streams after this one's, and default streams for channels the device needs
    // fed. Cached per (mask, second format, float defaults) and per device.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t shaderChannelMask,
                                            const VertexFormat* second, bool floatDefaults) const noexcept;
    // The same on the current device, or on the real one for a format made for the worker side.
    VertexDeclaration* GetVertexDeclaration(uint32_t shaderChannelMask, const VertexFormat* second,
                                            bool floatDefaults) const noexcept;
    // The channel array a declaration is made from (exposed for tests and for the device layer).
    VertexChannelLayout BuildDeclarationLayout(uint32_t effectiveMask, const VertexFormat* second,
                                               bool floatDefaults, uint32_t requiredChannels) const noexcept;

private:
    struct DeclarationEntry
    {
        uint64_t key;
        uint64_t deviceSerial; // not the address: a new device can take a destroyed one's
        VertexDeclaration* declaration;
    };

    VertexChannelLayout m_Layout;
    uint32_t m_Identifier;
    uint32_t m_AvailableChannels;
    bool m_RealDevice;
    // Sorted by (key, device serial); render jobs on several workers ask at once, so it is guarded.
    mutable dynamic_array<DeclarationEntry> m_Declarations{kMemVertexData};
    mutable Mutex m_Lock;
};

// The device's channels that must be fed whenever a shader reads them (0x86 on OpenGL ES).
uint32_t GetRequiredVertexChannels() noexcept;

// Appends the default streams a draw needs for the channels requested but not available, in
// channel order, one per stream kind; returns the new stream count.
int AddDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int streamCount,
                            uint32_t vertexCount, uint32_t requestedChannels,
                            uint32_t availableChannels) noexcept;
int AddDefaultVertexStreamsForRange(GfxDevice& device, VertexStreamSource* streams, int streamCount,
                                    const DrawBuffersRange& range, uint32_t requestedChannels,
                                    uint32_t availableChannels) noexcept;

// The shared format of a layout, made on first request; formats live until shut-down. Lookups and
// inserts are guarded: several threads build and batch at once.
class VertexFormatCache
{
public:
    static VertexFormat* GetVertexFormat(const VertexChannelLayout& layout) noexcept;
    // Formats created so far (identifiers run 1, 2, 3 ...).
    static uint32_t GetFormatCount() noexcept;
    // Destroys every format (shut-down; no format may be in use).
    static void Clear() noexcept;
};
VertexFormatCache& GetVertexFormatCache() noexcept;

// A fixed layout a module declares from a static initialiser, resolved once graphics start.
class StaticVertexFormat
{
public:
    explicit StaticVertexFormat(uint32_t channelMask) noexcept;
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    VertexFormat* GetVertexFormat() const noexcept { return m_Format; }
    uint32_t GetChannelMask() const noexcept { return m_ChannelMask; }

    // Resolves every registered format in registration order.
    static void InitializeAll() noexcept;

private:
    uint32_t m_ChannelMask;
    VertexFormat* m_Format;
};
