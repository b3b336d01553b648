#include "Platform/metal/Metal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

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

// What `new` of the texture-descriptor class gives.
struct TextureDescriptorObject : DescriptorObject
{
    TextureDescriptorObject() : DescriptorObject("MTLTextureDescriptor") {}
    TextureDescriptor descriptor;
};

std::unique_ptr<host::HostObject> CreateTextureDescriptorObject()
{
    return std::make_unique<TextureDescriptorObject>();
}

std::unique_ptr<host::HostObject> CreateCompileOptionsObject()
{
    return std::make_unique<CompileOptions>();
}

bool IsIdentifierChar(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

template <size_t Index>
std::unique_ptr<host::HostObject> CreateDescriptorObject()
{
    return std::make_unique<DescriptorObject>(kMetalDescriptorClassNames[Index]);
}

template <size_t... Index>
constexpr std::array<host::ClassFactory, sizeof...(Index)> DescriptorFactories(std::index_sequence<Index...>)
{
    return {&CreateDescriptorObject<Index>...};
}

std::array<std::atomic<size_t>, ObjectKindCount> s_LiveObjects{};

thread_local AutoreleasePool* t_InnermostPool = nullptr;
} // namespace

// The GPU: committed buffers complete in the order they were enqueued on their queue, each running
// its handlers on this one thread. A buffer enqueued and then dropped uncommitted gives up its place.
struct GpuTimeline
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::weak_ptr<CommandBuffer>> pending; // enqueued, in order
    bool held = false;
    uint32_t allowed = 0;
    bool stopping = false;
    std::thread thread;

    static GpuTimeline& Get()
    {
        static GpuTimeline timeline;
        return timeline;
    }

    ~GpuTimeline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }

    // Caller holds the lock. The first committed buffer that no earlier buffer of its queue holds up.
    std::shared_ptr<CommandBuffer> NextReady()
    {
        std::erase_if(pending, [](const std::weak_ptr<CommandBuffer>& buffer) { return buffer.expired(); });
        if (held && allowed == 0)
            return nullptr;
        std::vector<const CommandQueue*> blocked;
        for (const std::weak_ptr<CommandBuffer>& entry : pending)
        {
            std::shared_ptr<CommandBuffer> buffer = entry.lock();
            if (!buffer)
                continue;
            const bool queueBlocked =
                std::find(blocked.begin(), blocked.end(), buffer->m_Queue) != blocked.end();
            if (!queueBlocked && buffer->m_Status == CommandBufferStatusCommitted)
                return buffer;
            blocked.push_back(buffer->m_Queue);
        }
        return nullptr;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            std::shared_ptr<CommandBuffer> buffer;
            changed.wait(lock, [this, &buffer] { return stopping || (buffer = NextReady()) != nullptr; });
            if (stopping)
                return;
            if (held)
                --allowed;
            std::vector<CommandBuffer::CompletedHandler> handlers = std::move(buffer->m_Handlers);
            lock.unlock();
            for (CommandBuffer::CompletedHandler& handler : handlers)
                handler(*buffer);
            lock.lock();
            buffer->m_Status = CommandBufferStatusCompleted;
            std::erase_if(pending, [&buffer](const std::weak_ptr<CommandBuffer>& entry)
                          { return entry.expired() || entry.lock() == buffer; });
            std::shared_ptr<CommandBuffer> self = std::move(buffer->m_Self);
            changed.notify_all();
            // The GPU's own reference goes last, outside the lock (its destructor may take it).
            lock.unlock();
            self.reset();
            buffer.reset();
            lock.lock();
        }
    }

    // Caller holds the lock.
    bool Idle() const
    {
        return std::none_of(pending.begin(), pending.end(),
                            [](const std::weak_ptr<CommandBuffer>& entry)
                            {
                                std::shared_ptr<CommandBuffer> buffer = entry.lock();
                                return buffer && buffer->m_Status == CommandBufferStatusCommitted;
                            });
    }

    // Caller holds the lock.
    void Enqueue(const std::shared_ptr<CommandBuffer>& buffer)
    {
        if (buffer->m_Status != CommandBufferStatusNotEnqueued)
            return;
        buffer->m_Status = CommandBufferStatusEnqueued;
        pending.push_back(buffer);
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
    }
};

const char* const kMetalDescriptorClassNames[16] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLComputePipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
    "MTLCompileOptions",
};

Object::Object(ObjectKind kind) noexcept : m_Kind(kind)
{
    s_LiveObjects[kind].fetch_add(1, std::memory_order_relaxed);
}

Object::~Object()
{
    s_LiveObjects[m_Kind].fetch_sub(1, std::memory_order_relaxed);
}

size_t LiveObjectCount(ObjectKind kind) noexcept
{
    return kind < ObjectKindCount ? s_LiveObjects[kind].load(std::memory_order_relaxed) : 0;
}

AutoreleasePool::AutoreleasePool() : m_Outer(t_InnermostPool)
{
    t_InnermostPool = this;
}

AutoreleasePool::~AutoreleasePool()
{
    drain();
    t_InnermostPool = m_Outer;
}

void AutoreleasePool::drain() noexcept
{
    // Releasing may run destructors that autorelease again: those land in this pool and go too.
    while (!m_Objects.empty())
    {
        std::vector<ObjectPtr> objects;
        objects.swap(m_Objects);
    }
}

void* Autorelease(const ObjectPtr& object)
{
    if (!object)
        return nullptr;
    if (t_InnermostPool != nullptr)
        t_InnermostPool->m_Objects.push_back(object);
    return object.get();
}

const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";

uint32_t BytesPerPixel(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case 1:
    case 10:
    case 11:
    case PixelFormatStencil8:
        return 1;
    case 20:
    case 25:
    case 30:
    case 31:
    case 40:
    case 42:
    case 240:
        return 2;
    case 55:
    case 65:
    case 70:
    case 71:
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
    case 93:
    case PixelFormatDepth32Float:
        return 4;
    case 105:
    case 115:
        return 8;
    case 125:
        return 16;
    default:
        return 0;
    }
}

namespace
{
struct BlockShape
{
    uint32_t width, height, bytes;
};

// Block-compressed formats: PVRTC, EAC/ETC2 and ASTC.
BlockShape BlockShapeOf(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case 160:
    case 161:
    case 164:
    case 165:
        return {8, 4, 8};
    case 162:
    case 163:
    case 166:
    case 167:
    case 170:
    case 172:
    case 180:
    case 181:
    case 182:
    case 183:
        return {4, 4, 8};
    case 174:
    case 176:
    case 178:
    case 179:
    case 186:
    case 204:
        return {4, 4, 16};
    case 188:
    case 206:
        return {5, 5, 16};
    case 190:
    case 208:
        return {6, 6, 16};
    case 194:
    case 212:
        return {8, 8, 16};
    case 198:
    case 216:
        return {10, 10, 16};
    case 200:
    case 218:
        return {12, 12, 16};
    default:
        return {0, 0, 0};
    }
}
} // namespace

size_t ImageBytes(uint32_t pixelFormat, uint32_t width, uint32_t height) noexcept
{
    if (const uint32_t bytes = BytesPerPixel(pixelFormat))
        return size_t(width) * height * bytes;
    const BlockShape block = BlockShapeOf(pixelFormat);
    if (block.bytes == 0)
        return 0;
    return size_t((width + block.width - 1) / block.width) * ((height + block.height - 1) / block.height) *
           block.bytes;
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

Texture::Texture(const TextureDescriptor& descriptor) : Object(ObjectKindTexture), m_Descriptor(descriptor)
{
    m_Descriptor.width = std::max(1u, m_Descriptor.width);
    m_Descriptor.height = std::max(1u, m_Descriptor.height);
    m_Descriptor.depth = std::max(1u, m_Descriptor.depth);
    m_Descriptor.mipmapLevelCount = std::max(1u, m_Descriptor.mipmapLevelCount);
    m_Descriptor.arrayLength = std::max(1u, m_Descriptor.arrayLength);
    m_Images.resize(size_t(sliceCount()) * m_Descriptor.mipmapLevelCount);
    for (uint32_t slice = 0; slice < sliceCount(); ++slice)
        for (uint32_t level = 0; level < m_Descriptor.mipmapLevelCount; ++level)
        {
            const uint32_t w = std::max(1u, m_Descriptor.width >> level);
            const uint32_t h = std::max(1u, m_Descriptor.height >> level);
            const uint32_t d = std::max(1u, m_Descriptor.depth >> level);
            image(level, slice).assign(ImageBytes(m_Descriptor.pixelFormat, w, h) * d, 0);
        }
}

uint32_t Texture::sliceCount() const noexcept
{
    return (m_Descriptor.textureType == TextureTypeCube ? 6 : 1) * m_Descriptor.arrayLength;
}

void Texture::replaceRegion(uint32_t x, uint32_t y, uint32_t z, uint32_t w, uint32_t h, uint32_t level,
                            uint32_t slice, const void* bytes, size_t bytesPerRow)
{
    if (bytes == nullptr || level >= mipmapLevelCount() || slice >= sliceCount())
        return;
    const uint32_t levelWidth = std::max(1u, m_Descriptor.width >> level);
    const uint32_t levelHeight = std::max(1u, m_Descriptor.height >> level);
    const uint32_t levelDepth = std::max(1u, m_Descriptor.depth >> level);
    if (x >= levelWidth || y >= levelHeight || z >= levelDepth)
        return;
    // Rows of blocks for compressed formats, rows of pixels otherwise.
    BlockShape block = BlockShapeOf(m_Descriptor.pixelFormat);
    if (block.bytes == 0)
        block = {1, 1, BytesPerPixel(m_Descriptor.pixelFormat)};
    if (block.bytes == 0)
        return;
    const auto blocks = [](uint32_t pixels, uint32_t side) { return (pixels + side - 1) / side; };
    const size_t levelRow = size_t(blocks(levelWidth, block.width)) * block.bytes;
    const size_t layerBytes = levelRow * blocks(levelHeight, block.height);
    const uint32_t copyWidth = std::min(w, levelWidth - x);
    const uint32_t copyHeight = std::min(h, levelHeight - y);
    const size_t rowBytes = size_t(blocks(copyWidth, block.width)) * block.bytes;
    const size_t sourceRow = bytesPerRow != 0 ? bytesPerRow : size_t(blocks(w, block.width)) * block.bytes;
    std::vector<uint8_t>& target = image(level, slice);
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (uint32_t row = 0; row < blocks(copyHeight, block.height); ++row)
    {
        const size_t at =
            z * layerBytes + (y / block.height + row) * levelRow + (x / block.width) * block.bytes;
        std::memcpy(target.data() + at, source + row * sourceRow, rowBytes);
    }
}

void Texture::getBytes(void* bytes, size_t bytesPerRow, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                       uint32_t level, uint32_t slice) const
{
    const uint32_t pixel = BytesPerPixel(m_Descriptor.pixelFormat);
    if (bytes == nullptr || pixel == 0 || level >= mipmapLevelCount() || slice >= sliceCount())
        return;
    const uint32_t levelWidth = std::max(1u, m_Descriptor.width >> level);
    const uint32_t levelHeight = std::max(1u, m_Descriptor.height >> level);
    if (x >= levelWidth || y >= levelHeight)
        return;
    const uint32_t copyWidth = std::min(w, levelWidth - x);
    const uint32_t copyHeight = std::min(h, levelHeight - y);
    const size_t levelRow = size_t(levelWidth) * pixel;
    const std::vector<uint8_t>& source = image(level, slice);
    auto* out = static_cast<uint8_t*>(bytes);
    for (uint32_t row = 0; row < copyHeight; ++row)
        std::memcpy(out + row * bytesPerRow, source.data() + (y + row) * levelRow + size_t(x) * pixel,
                    size_t(copyWidth) * pixel);
}

namespace
{
uint8_t UnitToByte(double value) noexcept
{
    return uint8_t(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5);
}

// One pixel of the clear value in the texture's format; empty for a format the layer cannot fill.
std::vector<uint8_t> ClearPixel(const RenderPassAttachment& attachment, uint32_t pixelFormat, bool stencil)
{
    const double* c = attachment.clearColor;
    switch (pixelFormat)
    {
    case 70:
    case 71:
        return {UnitToByte(c[0]), UnitToByte(c[1]), UnitToByte(c[2]), UnitToByte(c[3])};
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
        return {UnitToByte(c[2]), UnitToByte(c[1]), UnitToByte(c[0]), UnitToByte(c[3])};
    case 125:
    {
        std::vector<uint8_t> pixel(16);
        for (int i = 0; i < 4; ++i)
        {
            const float value = float(c[i]);
            std::memcpy(pixel.data() + 4 * i, &value, 4);
        }
        return pixel;
    }
    case PixelFormatDepth32Float:
    {
        std::vector<uint8_t> pixel(4);
        const float depth = float(attachment.clearDepth);
        std::memcpy(pixel.data(), &depth, 4);
        return pixel;
    }
    case PixelFormatStencil8:
        return {uint8_t(stencil ? attachment.clearStencil : 0)};
    default:
        return {};
    }
}

void ApplyLoad(const RenderPassAttachment& attachment, bool stencil)
{
    if (!attachment.texture || attachment.loadAction == LoadActionLoad)
        return;
    Texture& texture = *attachment.texture;
    if (attachment.level >= texture.mipmapLevelCount() || attachment.slice >= texture.sliceCount())
        return;
    std::vector<uint8_t>& image = texture.image(attachment.level, attachment.slice);
    if (attachment.loadAction == LoadActionDontCare)
    {
        std::fill(image.begin(), image.end(), kPoisonByte);
        return;
    }
    const std::vector<uint8_t> pixel = ClearPixel(attachment, texture.pixelFormat(), stencil);
    if (pixel.empty())
        return;
    for (size_t at = 0; at + pixel.size() <= image.size(); at += pixel.size())
        std::memcpy(image.data() + at, pixel.data(), pixel.size());
}

void ApplyStore(const RenderPassAttachment& attachment)
{
    if (!attachment.texture)
        return;
    Texture& texture = *attachment.texture;
    if (attachment.level >= texture.mipmapLevelCount() || attachment.slice >= texture.sliceCount())
        return;
    std::vector<uint8_t>& image = texture.image(attachment.level, attachment.slice);
    const bool resolve = attachment.storeAction == StoreActionMultisampleResolve ||
                         attachment.storeAction == StoreActionStoreAndMultisampleResolve;
    // One sample per pixel is kept, so resolving copies it.
    if (resolve && attachment.resolveTexture && attachment.resolveTexture->bytes().size() == image.size())
        attachment.resolveTexture->bytes() = image;
    if (attachment.storeAction == StoreActionDontCare ||
        attachment.storeAction == StoreActionMultisampleResolve)
        std::fill(image.begin(), image.end(), kPoisonByte);
}
} // namespace

RenderCommandEncoder::RenderCommandEncoder(RenderPassDescriptorPtr descriptor)
    : CommandEncoder(ObjectKindRenderCommandEncoder), m_Descriptor(std::move(descriptor))
{
    if (!m_Descriptor)
        return;
    for (const RenderPassAttachment& attachment : m_Descriptor->colorAttachments)
        ApplyLoad(attachment, false);
    ApplyLoad(m_Descriptor->depthAttachment, false);
    ApplyLoad(m_Descriptor->stencilAttachment, true);
}

void RenderCommandEncoder::endEncoding()
{
    if (ended())
        return;
    CommandEncoder::endEncoding();
    if (!m_Descriptor)
        return;
    for (const RenderPassAttachment& attachment : m_Descriptor->colorAttachments)
        ApplyStore(attachment);
    ApplyStore(m_Descriptor->depthAttachment);
    ApplyStore(m_Descriptor->stencilAttachment);
    if (const std::shared_ptr<CommandBuffer> owner = m_Owner.lock())
        owner->m_Passes.push_back(CommandBuffer::EncodedPass{m_Descriptor, m_Draws});
}

namespace
{
template <typename T>
void Bind(T (&slots)[EncoderBindings::kSlots], const T& value, uint32_t index) noexcept
{
    if (index < EncoderBindings::kSlots)
        slots[index] = value;
}
} // namespace

void RenderCommandEncoder::setVertexTexture(const TexturePtr& texture, uint32_t index) noexcept
{
    Bind(m_State.vertex.textures, texture, index);
}

void RenderCommandEncoder::setVertexSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept
{
    Bind(m_State.vertex.samplers, sampler, index);
}

void RenderCommandEncoder::setFragmentTexture(const TexturePtr& texture, uint32_t index) noexcept
{
    Bind(m_State.fragment.textures, texture, index);
}

void RenderCommandEncoder::setFragmentSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept
{
    Bind(m_State.fragment.samplers, sampler, index);
}

namespace
{
void BindBuffer(EncoderBindings& bindings, const BufferPtr& buffer, size_t offset, uint32_t index) noexcept
{
    if (index >= EncoderBindings::kSlots)
        return;
    bindings.buffers[index] = buffer;
    bindings.bufferOffsets[index] = buffer ? offset : 0;
}
} // namespace

void RenderCommandEncoder::setVertexBuffer(const BufferPtr& buffer, size_t offset, uint32_t index) noexcept
{
    ++m_BufferBinds;
    BindBuffer(m_State.vertex, buffer, offset, index);
}

void RenderCommandEncoder::setFragmentBuffer(const BufferPtr& buffer, size_t offset, uint32_t index) noexcept
{
    ++m_BufferBinds;
    BindBuffer(m_State.fragment, buffer, offset, index);
}

void RenderCommandEncoder::setRenderPipelineState(RenderPipelineState* pipeline) noexcept
{
    ++m_PipelineSets;
    m_State.pipeline = pipeline != nullptr ? pipeline->shared_from_this() : nullptr;
}

void RenderCommandEncoder::setDepthStencilState(DepthStencilState* state) noexcept
{
    m_State.depthStencil = state != nullptr ? state->shared_from_this() : nullptr;
}

DrawRecord& RenderCommandEncoder::Record(DrawRecord::Kind kind, uint32_t type)
{
    DrawRecord& draw = m_Draws.emplace_back();
    draw.kind = kind;
    draw.primitiveType = type;
    draw.viewport = m_Viewport;
    draw.scissor = m_Scissor;
    draw.state = m_State;
    return draw;
}

void RenderCommandEncoder::drawPrimitives(uint32_t type, uint32_t vertexStart, uint32_t vertexCount,
                                          uint32_t instanceCount)
{
    DrawRecord& draw = Record(DrawRecord::Primitives, type);
    draw.vertexStart = vertexStart;
    draw.vertexCount = vertexCount;
    draw.instanceCount = instanceCount;
}

void RenderCommandEncoder::drawIndexedPrimitives(uint32_t type, uint32_t indexCount, uint32_t indexType,
                                                 const BufferPtr& indexBuffer, size_t indexBufferOffset,
                                                 uint32_t instanceCount)
{
    DrawRecord& draw = Record(DrawRecord::IndexedPrimitives, type);
    draw.indexCount = indexCount;
    draw.indexType = indexType;
    draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset;
    draw.instanceCount = instanceCount;
}

void RenderCommandEncoder::drawPrimitives(uint32_t type, const BufferPtr& indirectBuffer,
                                          size_t indirectBufferOffset)
{
    DrawRecord& draw = Record(DrawRecord::PrimitivesIndirect, type);
    draw.indirectBuffer = indirectBuffer;
    draw.indirectBufferOffset = indirectBufferOffset;
}

void RenderCommandEncoder::drawIndexedPrimitives(uint32_t type, uint32_t indexType,
                                                 const BufferPtr& indexBuffer, size_t indexBufferOffset,
                                                 const BufferPtr& indirectBuffer, size_t indirectBufferOffset)
{
    DrawRecord& draw = Record(DrawRecord::IndexedPrimitivesIndirect, type);
    draw.indexType = indexType;
    draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset;
    draw.indirectBuffer = indirectBuffer;
    draw.indirectBufferOffset = indirectBufferOffset;
}

void ComputeCommandEncoder::setTexture(const TexturePtr& texture, uint32_t index) noexcept
{
    Bind(m_Bindings.textures, texture, index);
}

void ComputeCommandEncoder::setSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept
{
    Bind(m_Bindings.samplers, sampler, index);
}

void ComputeCommandEncoder::setBuffer(const BufferPtr& buffer, size_t offset, uint32_t index)
{
    if (index < kBufferSlots)
        m_Buffers[index] = BufferBinding{buffer, offset};
}

void ComputeCommandEncoder::dispatchThreadgroups(const Size& threadgroups, const Size& threadsPerThreadgroup)
{
    m_Dispatches.push_back(
        ComputeDispatch{m_Pipeline, threadgroups, threadsPerThreadgroup, nullptr, 0, m_Bindings, m_Buffers});
    if (m_Record)
        m_Record->push_back(m_Dispatches.back());
}

void ComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(const BufferPtr& buffer, size_t offset,
                                                                   const Size& threadsPerThreadgroup)
{
    m_Dispatches.push_back(
        ComputeDispatch{m_Pipeline, Size{}, threadsPerThreadgroup, buffer, offset, m_Bindings, m_Buffers});
    if (m_Record)
        m_Record->push_back(m_Dispatches.back());
}

void BlitCommandEncoder::copyFromBuffer(const BufferPtr& source, size_t sourceOffset,
                                        const BufferPtr& destination, size_t destinationOffset, size_t size)
{
    ++m_BufferCopies;
    if (!source || !destination || sourceOffset > source->length() ||
        size > source->length() - sourceOffset || destinationOffset > destination->length() ||
        size > destination->length() - destinationOffset)
        return;
    std::memmove(destination->contents() + destinationOffset, source->contents() + sourceOffset, size);
}

void CommandBuffer::enqueue()
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::lock_guard<std::mutex> lock(gpu.mutex);
    gpu.Enqueue(shared_from_this());
}

void CommandBuffer::presentDrawable(const DrawablePtr& drawable)
{
    if (drawable)
        m_Presented.push_back(drawable);
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::lock_guard<std::mutex> lock(gpu.mutex);
    if (handler && m_Status < CommandBufferStatusCommitted)
        m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    GpuTimeline& gpu = GpuTimeline::Get();
    {
        std::lock_guard<std::mutex> lock(gpu.mutex);
        if (m_Status >= CommandBufferStatusCommitted)
            return;
        gpu.Enqueue(shared_from_this());
        m_Status = CommandBufferStatusCommitted;
        m_Self = shared_from_this(); // the GPU holds a committed buffer until it completed
    }
    gpu.changed.notify_all();
    for (const DrawablePtr& drawable : m_Presented)
        drawable->markPresented();
}

void CommandBuffer::waitUntilCompleted()
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::unique_lock<std::mutex> lock(gpu.mutex);
    if (m_Status < CommandBufferStatusCommitted)
        return;
    gpu.changed.wait(lock, [this] { return m_Status == CommandBufferStatusCompleted; });
}

CommandBufferStatus CommandBuffer::status() const noexcept
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::lock_guard<std::mutex> lock(gpu.mutex);
    return m_Status;
}

bool CommandBuffer::committed() const noexcept
{
    return status() >= CommandBufferStatusCommitted;
}

RenderCommandEncoderPtr CommandBuffer::renderCommandEncoder(const RenderPassDescriptorPtr& descriptor)
{
    if (committed())
        return nullptr;
    auto encoder = std::make_shared<RenderCommandEncoder>(descriptor);
    encoder->m_Owner = weak_from_this();
    return encoder;
}

ComputeCommandEncoderPtr CommandBuffer::computeCommandEncoder()
{
    if (committed())
        return nullptr;
    return std::make_shared<ComputeCommandEncoder>(m_Dispatches);
}

BlitCommandEncoderPtr CommandBuffer::blitCommandEncoder()
{
    if (committed())
        return nullptr;
    m_BlitEncoders.push_back(std::make_shared<BlitCommandEncoder>());
    return m_BlitEncoders.back();
}

namespace
{
// The block a format's rows and columns are made of (1 x 1 pixels for ordinary formats).
BlockShape CopyBlockOf(uint32_t pixelFormat) noexcept
{
    const BlockShape block = BlockShapeOf(pixelFormat);
    return block.bytes != 0 ? block : BlockShape{1, 1, BytesPerPixel(pixelFormat)};
}
} // namespace

void BlitCommandEncoder::copyFromTexture(const TexturePtr& source, uint32_t sourceSlice, uint32_t sourceLevel,
                                         Origin sourceOrigin, Size size, const TexturePtr& destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel,
                                         Origin destinationOrigin)
{
    m_Copies.push_back(TextureCopy{source, sourceSlice, sourceLevel, sourceOrigin, size, destination,
                                   destinationSlice, destinationLevel, destinationOrigin});
    if (!source || !destination || sourceLevel >= source->mipmapLevelCount() ||
        sourceSlice >= source->sliceCount() || destinationLevel >= destination->mipmapLevelCount() ||
        destinationSlice >= destination->sliceCount())
        return;
    const BlockShape block = CopyBlockOf(source->pixelFormat());
    const BlockShape other = CopyBlockOf(destination->pixelFormat());
    if (block.bytes == 0 || block.width != other.width || block.height != other.height ||
        block.bytes != other.bytes)
        return;
    const auto levelSize = [](const Texture& texture, uint32_t level)
    {
        return Size{std::max(1u, texture.width() >> level), std::max(1u, texture.height() >> level),
                    std::max(1u, texture.depth() >> level)};
    };
    const Size from = levelSize(*source, sourceLevel);
    const Size to = levelSize(*destination, destinationLevel);
    const auto blocks = [](uint32_t pixels, uint32_t side) { return (pixels + side - 1) / side; };
    const auto clip = [](uint32_t start, uint32_t length, uint32_t limit)
    { return start >= limit ? 0u : std::min(length, limit - start); };
    const uint32_t width = std::min(clip(sourceOrigin.x, size.width, from.width),
                                    clip(destinationOrigin.x, size.width, to.width));
    const uint32_t height = std::min(clip(sourceOrigin.y, size.height, from.height),
                                     clip(destinationOrigin.y, size.height, to.height));
    const uint32_t depth = std::min(clip(sourceOrigin.z, std::max(size.depth, 1u), from.depth),
                                    clip(destinationOrigin.z, std::max(size.depth, 1u), to.depth));
    const size_t fromRow = size_t(blocks(from.width, block.width)) * block.bytes;
    const size_t toRow = size_t(blocks(to.width, block.width)) * block.bytes;
    const size_t fromLayer = fromRow * blocks(from.height, block.height);
    const size_t toLayer = toRow * blocks(to.height, block.height);
    const size_t rowBytes = size_t(blocks(width, block.width)) * block.bytes;
    const std::vector<uint8_t>& input = source->image(sourceLevel, sourceSlice);
    std::vector<uint8_t>& output = destination->image(destinationLevel, destinationSlice);
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t row = 0; row < blocks(height, block.height); ++row)
        {
            const size_t at = (sourceOrigin.z + z) * fromLayer +
                              (sourceOrigin.y / block.height + row) * fromRow +
                              size_t(sourceOrigin.x / block.width) * block.bytes;
            const size_t into = (destinationOrigin.z + z) * toLayer +
                                (destinationOrigin.y / block.height + row) * toRow +
                                size_t(destinationOrigin.x / block.width) * block.bytes;
            if (at + rowBytes <= input.size() && into + rowBytes <= output.size())
                std::memcpy(output.data() + into, input.data() + at, rowBytes);
        }
}

std::shared_ptr<Texture> Texture::newTextureView(const std::shared_ptr<Texture>& parent, uint32_t pixelFormat,
                                                 uint32_t textureType, uint32_t baseLevel,
                                                 uint32_t levelCount, uint32_t baseSlice, uint32_t sliceCount)
{
    if (!parent || levelCount == 0 || sliceCount == 0 || baseLevel >= parent->mipmapLevelCount() ||
        levelCount > parent->mipmapLevelCount() - baseLevel || baseSlice >= parent->sliceCount() ||
        sliceCount > parent->sliceCount() - baseSlice)
        return nullptr;
    const BlockShape from = CopyBlockOf(parent->pixelFormat());
    const BlockShape to = CopyBlockOf(pixelFormat);
    if (to.bytes == 0 || from.bytes != to.bytes || from.width != to.width || from.height != to.height)
        return nullptr;
    // A view of a view reads the first texture's memory.
    const std::shared_ptr<Texture>& root = parent->m_Parent ? parent->m_Parent : parent;
    TextureDescriptor descriptor = parent->m_Descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.textureType = textureType;
    descriptor.width = std::max(1u, parent->width() >> baseLevel);
    descriptor.height = std::max(1u, parent->height() >> baseLevel);
    descriptor.depth = std::max(1u, parent->depth() >> baseLevel);
    descriptor.mipmapLevelCount = levelCount;
    descriptor.arrayLength = textureType == TextureTypeCube ? std::max(1u, sliceCount / 6) : sliceCount;
    if (textureType != TextureType2DArray && textureType != TextureTypeCube)
        descriptor.arrayLength = 1;
    // A view has no memory of its own: it is made as a single pixel and then takes its shape.
    TextureDescriptor pixel = descriptor;
    pixel.width = pixel.height = pixel.depth = pixel.mipmapLevelCount = pixel.arrayLength = 1;
    pixel.textureType = TextureType2D;
    auto view = std::make_shared<Texture>(pixel);
    view->m_Images.clear();
    view->m_Descriptor = descriptor;
    view->m_Parent = root;
    view->m_BaseLevel = baseLevel + (parent->m_Parent ? parent->m_BaseLevel : 0);
    view->m_BaseSlice = baseSlice + (parent->m_Parent ? parent->m_BaseSlice : 0);
    view->m_Label = parent->m_Label;
    return view;
}

CommandBufferPtr CommandQueue::commandBuffer()
{
    auto buffer = std::make_shared<CommandBuffer>();
    buffer->m_Queue = this;
    m_Buffers.push_back(buffer);
    return buffer;
}

void HoldCompletions() noexcept
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::lock_guard<std::mutex> lock(gpu.mutex);
    gpu.held = true;
    gpu.allowed = 0;
}

void AllowCompletions(uint32_t count) noexcept
{
    GpuTimeline& gpu = GpuTimeline::Get();
    {
        std::lock_guard<std::mutex> lock(gpu.mutex);
        gpu.allowed += count;
    }
    gpu.changed.notify_all();
}

void ResumeCompletions() noexcept
{
    GpuTimeline& gpu = GpuTimeline::Get();
    {
        std::lock_guard<std::mutex> lock(gpu.mutex);
        gpu.held = false;
        gpu.allowed = 0;
    }
    gpu.changed.notify_all();
}

void WaitForIdle() noexcept
{
    GpuTimeline& gpu = GpuTimeline::Get();
    std::unique_lock<std::mutex> lock(gpu.mutex);
    gpu.changed.wait(lock, [&gpu] { return gpu.Idle(); });
}

bool Device::supportsTextureSampleCount(uint32_t count) const noexcept
{
    return std::find(m_SampleCounts.begin(), m_SampleCounts.end(), count) != m_SampleCounts.end();
}

BufferPtr Device::newBuffer(size_t length, uint32_t options)
{
    (void)options; // every buffer is shared CPU memory here
    if (length == 0 || length > m_MaxBufferLength)
        return nullptr;
    return std::make_shared<Buffer>(length);
}

BufferPtr Device::newBufferWithBytes(const void* bytes, size_t length, uint32_t options)
{
    BufferPtr buffer = newBuffer(length, options);
    if (buffer && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

LibraryPtr Device::newLibraryWithSource(const std::string& source, const CompileOptions* options,
                                        std::unique_ptr<CompileError>* error)
{
    if (error != nullptr)
        error->reset();
    if (m_CompileDiagnostics && error != nullptr)
        *error = std::make_unique<CompileError>(*m_CompileDiagnostics);
    if (m_CompileDiagnostics && m_CompileFails)
        return nullptr;
    ++m_LibrariesCompiled;
    return std::make_shared<Library>(source, options == nullptr || options->fastMathEnabled);
}

RenderPipelineStatePtr Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                      std::unique_ptr<CompileError>* error)
{
    ++m_PipelinesCreated;
    if (m_PipelineError || descriptor.vertexFunction == nullptr)
    {
        if (error != nullptr)
            *error = std::make_unique<CompileError>(
                m_PipelineError ? *m_PipelineError : CompileError{true, "No vertex function", true, ""});
        return nullptr;
    }
    return std::make_shared<RenderPipelineState>(descriptor);
}

ComputePipelineStatePtr Device::newComputePipelineState(const FunctionPtr& function,
                                                        std::unique_ptr<CompileError>* error)
{
    ++m_PipelinesCreated;
    if (m_PipelineError || function == nullptr)
    {
        if (error != nullptr)
            *error = std::make_unique<CompileError>(
                m_PipelineError ? *m_PipelineError : CompileError{true, "No compute function", true, ""});
        return nullptr;
    }
    return std::make_shared<ComputePipelineState>(function, m_MaxThreads);
}

void Device::setCompileDiagnostics(const CompileError& error, bool fails)
{
    m_CompileDiagnostics = std::make_unique<CompileError>(error);
    m_CompileFails = fails;
}

FunctionPtr Library::newFunctionWithName(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    const std::string& text = *m_Source;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        if (at > 0 && IsIdentifierChar(text[at - 1]))
            continue;
        size_t next = at + name.size();
        if (next < text.size() && IsIdentifierChar(text[next]))
            continue;
        while (next < text.size() &&
               (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
            ++next;
        if (next < text.size() && text[next] == '(')
            return std::make_shared<Function>(name, m_Source);
    }
    return nullptr;
}

bool Device::supportsFeatureSet(uint32_t featureSet) const noexcept
{
    return std::find(m_FeatureSets.begin(), m_FeatureSets.end(), featureSet) != m_FeatureSets.end();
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
    constexpr auto factories = DescriptorFactories(std::make_index_sequence<16>());
    for (size_t i = 0; i < factories.size(); ++i)
    {
        host::ClassFactory factory = factories[i];
        if (std::strcmp(kMetalDescriptorClassNames[i], "MTLTextureDescriptor") == 0)
            factory = &CreateTextureDescriptorObject;
        else if (std::strcmp(kMetalDescriptorClassNames[i], "MTLCompileOptions") == 0)
            factory = &CreateCompileOptionsObject;
        framework.classes.push_back(host::ClassDescription{kMetalDescriptorClassNames[i], factory, nullptr});
    }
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
