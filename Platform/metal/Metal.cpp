#include "Platform/metal/Metal.h"

#include <algorithm>
#include <cstring>

namespace mtl
{
namespace
{
bool s_DescriptorHasUsage = true;
bool s_FrameworkInstalled = false;

Device& MetalSystemDevice()
{
    static Device device;
    return device;
}

void* CreateSystemDefaultDeviceEntry()
{
    return &MetalSystemDevice();
}

// What `new` of the descriptor class gives.
struct TextureDescriptorObject : host::HostObject
{
    TextureDescriptor descriptor;
};

std::unique_ptr<host::HostObject> CreateTextureDescriptorObject()
{
    return std::make_unique<TextureDescriptorObject>();
}
} // namespace

const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";

uint32_t BytesPerPixel(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
    case PixelFormatDepth32Float:
        return 4;
    case PixelFormatStencil8:
        return 1;
    default:
        return 0;
    }
}

std::unique_ptr<TextureDescriptor> TextureDescriptor::Texture2D(uint32_t pixelFormat, uint32_t width,
                                                                uint32_t height, bool mipmapped)
{
    auto descriptor = std::make_unique<TextureDescriptor>();
    descriptor->textureType = TextureType2D;
    descriptor->pixelFormat = pixelFormat;
    descriptor->width = width;
    descriptor->height = height;
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); mipmapped && size > 1; size /= 2)
        ++levels;
    descriptor->mipmapLevelCount = levels;
    return descriptor;
}

Texture::Texture(const TextureDescriptor& descriptor) : m_Descriptor(descriptor)
{
    m_Descriptor.width = std::max(1u, m_Descriptor.width);
    m_Descriptor.height = std::max(1u, m_Descriptor.height);
    m_Bytes.assign(size_t(m_Descriptor.width) * m_Descriptor.height * BytesPerPixel(m_Descriptor.pixelFormat),
                   0);
}

void CommandBuffer::presentDrawable(const DrawablePtr& drawable)
{
    if (drawable)
        m_Presented.push_back(drawable);
}

void CommandBuffer::commit()
{
    if (m_Committed)
        return;
    m_Committed = true;
    for (const DrawablePtr& drawable : m_Presented)
        drawable->markPresented();
}

CommandBufferPtr CommandQueue::commandBuffer()
{
    // Buffers complete in the order they were made: an earlier one still open completes first.
    auto buffer = std::make_shared<CommandBuffer>();
    m_Buffers.push_back(buffer);
    return buffer;
}

bool Device::supportsTextureSampleCount(uint32_t count) const noexcept
{
    return std::find(m_SampleCounts.begin(), m_SampleCounts.end(), count) != m_SampleCounts.end();
}

void Device::setSupportedSampleCounts(std::vector<uint32_t> counts, bool answers)
{
    m_SampleCounts = std::move(counts);
    m_AnswersSampleCounts = answers;
}

DrawablePtr MetalLayer::nextDrawable()
{
    if (!drawablesAvailable)
        return nullptr;
    if (!drawablesHaveTextures)
        return std::make_shared<Drawable>(nullptr);
    auto descriptor = TextureDescriptor::Texture2D(pixelFormat, drawableWidth, drawableHeight, false);
    descriptor->usage = TextureUsageRenderTarget;
    return std::make_shared<Drawable>(std::make_shared<Texture>(*descriptor));
}

void InstallMetalFramework(bool descriptorHasUsage)
{
    s_DescriptorHasUsage = descriptorHasUsage;
    host::FrameworkDescription framework;
    framework.path = kMetalFrameworkPath;
    framework.classes.push_back(
        host::ClassDescription{"MTLTextureDescriptor", &CreateTextureDescriptorObject, nullptr});
    framework.functions.push_back(host::FunctionDescription{
        "MTLCreateSystemDefaultDevice", reinterpret_cast<void*>(&CreateSystemDefaultDeviceEntry)});
    host::InstallFramework(framework);
    s_FrameworkInstalled = true;
}

void RemoveMetalFramework() noexcept
{
    host::RemoveFramework(kMetalFrameworkPath);
    s_FrameworkInstalled = false;
    s_DescriptorHasUsage = true;
}

Device* GetSystemDefaultDevice() noexcept
{
    return s_FrameworkInstalled ? &MetalSystemDevice() : nullptr;
}

bool TextureDescriptorClassHasProperty(const char* name) noexcept
{
    return s_FrameworkInstalled && name != nullptr && std::strcmp(name, "usage") == 0 && s_DescriptorHasUsage;
}

} // namespace mtl
