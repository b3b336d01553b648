#pragma once
// What stands in for the phone's Metal framework, as small as its callers need: a device that says
// which sample counts it supports, command queues whose command buffers record the drawables
// presented on them and complete in order, textures in CPU memory described by texture
// descriptors, and a layer that hands out one drawable per frame. Metal is absent by default (the
// shell then renders with OpenGL ES); InstallMetalFramework makes it present, as tests do.
//
// Objects are reference counted with shared pointers. Main thread, or the thread that renders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/ClassRegistry.h"

namespace mtl
{

enum PixelFormat : uint32_t
{
    PixelFormatInvalid = 0,
    PixelFormatBGRA8Unorm = 80,
    PixelFormatBGRA8Unorm_sRGB = 81,
    PixelFormatDepth32Float = 252,
    PixelFormatStencil8 = 253,
};

enum TextureType : uint32_t
{
    TextureType2D = 2,
    TextureType2DMultisample = 4,
};

enum TextureUsage : uint32_t
{
    TextureUsageShaderRead = 1,
    TextureUsageShaderWrite = 2,
    TextureUsageRenderTarget = 4,
};

// Bytes per pixel of a format (0 for an unknown one).
uint32_t BytesPerPixel(uint32_t pixelFormat) noexcept;

struct TextureDescriptor
{
    // texture2DDescriptorWithPixelFormat:width:height:mipmapped:
    static std::unique_ptr<TextureDescriptor> Texture2D(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                                        bool mipmapped);

    uint32_t textureType = TextureType2D;
    uint32_t pixelFormat = PixelFormatBGRA8Unorm;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t arrayLength = 1;
    uint32_t sampleCount = 1;
    uint32_t usage = TextureUsageShaderRead;
    bool usageSet = false; // whether anyone set the usage property
};

class Texture
{
public:
    explicit Texture(const TextureDescriptor& descriptor);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint32_t textureType() const noexcept { return m_Descriptor.textureType; }
    uint32_t pixelFormat() const noexcept { return m_Descriptor.pixelFormat; }
    uint32_t width() const noexcept { return m_Descriptor.width; }
    uint32_t height() const noexcept { return m_Descriptor.height; }
    uint32_t sampleCount() const noexcept { return m_Descriptor.sampleCount; }
    uint32_t usage() const noexcept { return m_Descriptor.usage; }
    bool usageSet() const noexcept { return m_Descriptor.usageSet; }
    const std::string& label() const noexcept { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }
    // Tightly packed rows, top row first; one sample per pixel is kept.
    std::vector<uint8_t>& bytes() noexcept { return m_Bytes; }
    const std::vector<uint8_t>& bytes() const noexcept { return m_Bytes; }

private:
    TextureDescriptor m_Descriptor;
    std::string m_Label;
    std::vector<uint8_t> m_Bytes;
};
using TexturePtr = std::shared_ptr<Texture>;

class Drawable
{
public:
    explicit Drawable(TexturePtr texture) : m_Texture(std::move(texture)) {}
    const TexturePtr& texture() const noexcept { return m_Texture; }
    bool presented() const noexcept { return m_Presented; }
    void markPresented() noexcept { m_Presented = true; }

private:
    TexturePtr m_Texture;
    bool m_Presented = false;
};
using DrawablePtr = std::shared_ptr<Drawable>;

class CommandBuffer
{
public:
    // presentDrawable: the drawable is shown when the buffer completes.
    void presentDrawable(const DrawablePtr& drawable);
    // Completes the buffer: its drawables are presented.
    void commit();
    bool committed() const noexcept { return m_Committed; }
    const std::vector<DrawablePtr>& presentedDrawables() const noexcept { return m_Presented; }

private:
    std::vector<DrawablePtr> m_Presented;
    bool m_Committed = false;
};
using CommandBufferPtr = std::shared_ptr<CommandBuffer>;

class Device;
class CommandQueue
{
public:
    explicit CommandQueue(Device& device) : m_Device(&device) {}
    CommandBufferPtr commandBuffer();
    Device& device() const noexcept { return *m_Device; }
    // Command buffers made so far, in order.
    const std::vector<CommandBufferPtr>& commandBuffers() const noexcept { return m_Buffers; }

private:
    Device* m_Device;
    std::vector<CommandBufferPtr> m_Buffers;
};
using CommandQueuePtr = std::shared_ptr<CommandQueue>;

class Device
{
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    CommandQueuePtr newCommandQueue() { return std::make_shared<CommandQueue>(*this); }
    TexturePtr newTexture(const TextureDescriptor& descriptor)
    {
        return std::make_shared<Texture>(descriptor);
    }
    // Whether the device answers supportsTextureSampleCount: (older systems do not).
    bool respondsToSupportsTextureSampleCount() const noexcept { return m_AnswersSampleCounts; }
    bool supportsTextureSampleCount(uint32_t count) const noexcept;
    // What the device supports (tests shape it); by default 1 and 4 samples, and it answers.
    void setSupportedSampleCounts(std::vector<uint32_t> counts, bool answers);

private:
    std::vector<uint32_t> m_SampleCounts{1, 4};
    bool m_AnswersSampleCounts = true;
};

// The layer of a Metal view: configured by the shell, it hands out a drawable per frame whose texture
// has the drawable size and the layer's pixel format.
class MetalLayer
{
public:
    Device* device = nullptr;
    uint32_t pixelFormat = PixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    float backgroundColor[4] = {0.f, 0.f, 0.f, 0.f};
    uint32_t drawableWidth = 1;
    uint32_t drawableHeight = 1;
    // Tests take the drawables away (a busy compositor) or hand out ones without a texture.
    bool drawablesAvailable = true;
    bool drawablesHaveTextures = true;

    // nextDrawable: null when none is available.
    DrawablePtr nextDrawable();
};

// The framework's path, the device function's name and the descriptor class's name as the shell
// looks them up.
extern const char* const kMetalFrameworkPath;
// Makes the framework present (its device and descriptor class); `descriptorHasUsage` says whether the
// descriptor class has the "usage" property (older systems lack it).
void InstallMetalFramework(bool descriptorHasUsage = true);
void RemoveMetalFramework() noexcept;
// The system device (null while the framework is absent); one per process.
Device* GetSystemDefaultDevice() noexcept;
// Whether the texture-descriptor class has a property of that name.
bool TextureDescriptorClassHasProperty(const char* name) noexcept;

} // namespace mtl
