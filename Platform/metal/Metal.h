#pragma once
// What stands in for the phone's Metal framework, as small as its callers need: a device that says
// which sample counts it supports, command queues whose command buffers record the drawables
// presented on them and complete in order, textures in CPU memory described by texture
// descriptors, and a layer that hands out one drawable per frame. Metal is absent by default (the
// shell then renders with OpenGL ES); InstallMetalFramework makes it present, as tests do.
//
// Objects are reference counted with shared pointers; every object counts itself per kind while
// alive, so tests can see leaks. Command buffers complete in the order they were enqueued on their
// queue, on the layer's own GPU thread; tests can hold completions back. Everything else runs on the main
// thread or the thread that renders.
#include <cstddef>
#include <cstdint>
#include <functional>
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
    TextureType2DArray = 3,
    TextureType2DMultisample = 4,
    TextureTypeCube = 5,
    TextureType3D = 7,
};

enum TextureUsage : uint32_t
{
    TextureUsageShaderRead = 1,
    TextureUsageShaderWrite = 2,
    TextureUsageRenderTarget = 4,
};

enum ObjectKind : uint32_t
{
    ObjectKindTexture,
    ObjectKindCommandBuffer,
    ObjectKindRenderCommandEncoder,
    ObjectKindComputeCommandEncoder,
    ObjectKindRenderPassDescriptor,
    ObjectKindDescriptor, // the descriptor classes made by name
    ObjectKindBuffer,
    ObjectKindSamplerState,
    ObjectKindLibrary,
    ObjectKindFunction,
    ObjectKindRenderPipelineState,
    ObjectKindDepthStencilState,
    ObjectKindComputePipelineState,
    ObjectKindBlitCommandEncoder,
    ObjectKindCount,
};

// Base of the layer's objects: counts the live ones of its kind.
class Object
{
public:
    explicit Object(ObjectKind kind) noexcept;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectKind kind() const noexcept { return m_Kind; }

private:
    ObjectKind m_Kind;
};
using ObjectPtr = std::shared_ptr<Object>;

size_t LiveObjectCount(ObjectKind kind) noexcept;

// What a caller gets autoreleased stays alive until the innermost pool of its thread drains. With no
// pool open the reference is dropped at once (the caller never held one).
class AutoreleasePool
{
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Releases what the pool holds; the pool stays open.
    void drain() noexcept;
    size_t count() const noexcept { return m_Objects.size(); }

private:
    friend void* Autorelease(const ObjectPtr& object);
    std::vector<ObjectPtr> m_Objects;
    AutoreleasePool* m_Outer;
};

// Hands the object to the innermost pool and answers its address (null for null).
void* Autorelease(const ObjectPtr& object);

// Bytes per pixel of a format (0 for an unknown one or a block-compressed one).
uint32_t BytesPerPixel(uint32_t pixelFormat) noexcept;
// Bytes of a w x h image of the format (block-compressed formats by whole blocks); 0 when unknown.
size_t ImageBytes(uint32_t pixelFormat, uint32_t width, uint32_t height) noexcept;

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

class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& descriptor);

    uint32_t textureType() const noexcept { return m_Descriptor.textureType; }
    uint32_t pixelFormat() const noexcept { return m_Descriptor.pixelFormat; }
    uint32_t width() const noexcept { return m_Descriptor.width; }
    uint32_t height() const noexcept { return m_Descriptor.height; }
    uint32_t depth() const noexcept { return m_Descriptor.depth; }
    uint32_t mipmapLevelCount() const noexcept { return m_Descriptor.mipmapLevelCount; }
    uint32_t arrayLength() const noexcept { return m_Descriptor.arrayLength; }
    // Faces times array elements.
    uint32_t sliceCount() const noexcept;
    // replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage: for a region at (x, y, z)
    // of w x h (one layer); rows of a block-compressed format are block rows, and a row byte count
    // of 0 means tightly packed. Parts outside the level are left out.
    void replaceRegion(uint32_t x, uint32_t y, uint32_t z, uint32_t w, uint32_t h, uint32_t level,
                       uint32_t slice, const void* bytes, size_t bytesPerRow);
    // generateMipmapsForTexture: (counted; the levels are not filtered here).
    void generateMipmaps() noexcept { ++m_MipmapGenerations; }
    int mipmapGenerations() const noexcept { return m_MipmapGenerations; }
    // getBytes:bytesPerRow:fromRegion:mipmapLevel: (slice 0) and the form with bytesPerImage and a
    // slice: the region (x, y) of w x h, one layer; parts outside the level are left out.
    void getBytes(void* bytes, size_t bytesPerRow, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                  uint32_t level, uint32_t slice = 0) const;
    // The image of a level and slice: all its depth layers, tightly packed, top row first. A view
    // answers its parent's image.
    std::vector<uint8_t>& image(uint32_t level, uint32_t slice)
    {
        if (m_Parent)
            return m_Parent->image(m_BaseLevel + level, m_BaseSlice + slice);
        return m_Images[slice * mipmapLevelCount() + level];
    }
    const std::vector<uint8_t>& image(uint32_t level, uint32_t slice) const
    {
        if (m_Parent)
            return static_cast<const Texture&>(*m_Parent).image(m_BaseLevel + level, m_BaseSlice + slice);
        return m_Images[slice * mipmapLevelCount() + level];
    }
    // newTextureViewWithPixelFormat:textureType:levels:slices: a texture sharing this one's memory
    // from level `baseLevel` and slice `baseSlice` on, read as another format of the same size per
    // pixel (null when the ranges pass the texture's). The view keeps its parent alive.
    static std::shared_ptr<Texture> newTextureView(const std::shared_ptr<Texture>& parent,
                                                   uint32_t pixelFormat, uint32_t textureType,
                                                   uint32_t baseLevel, uint32_t levelCount,
                                                   uint32_t baseSlice, uint32_t sliceCount);
    // The texture a view reads (null for a texture of its own).
    const std::shared_ptr<Texture>& parentTexture() const noexcept { return m_Parent; }
    uint32_t parentRelativeLevel() const noexcept { return m_BaseLevel; }
    uint32_t parentRelativeSlice() const noexcept { return m_BaseSlice; }
    uint32_t sampleCount() const noexcept { return m_Descriptor.sampleCount; }
    uint32_t usage() const noexcept { return m_Descriptor.usage; }
    bool usageSet() const noexcept { return m_Descriptor.usageSet; }
    const std::string& label() const noexcept { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }
    // Tightly packed rows, top row first; one sample per pixel is kept.
    std::vector<uint8_t>& bytes() noexcept { return m_Parent ? image(0, 0) : m_Images.front(); }
    const std::vector<uint8_t>& bytes() const noexcept
    {
        return m_Parent ? m_Parent->image(m_BaseLevel, m_BaseSlice) : m_Images.front();
    }

private:
    TextureDescriptor m_Descriptor;
    std::string m_Label;
    std::vector<std::vector<uint8_t>> m_Images; // by slice, then level; empty for a view
    int m_MipmapGenerations = 0;
    std::shared_ptr<Texture> m_Parent;
    uint32_t m_BaseLevel = 0;
    uint32_t m_BaseSlice = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

enum SamplerFilter : uint32_t
{
    SamplerMinMagFilterNearest = 0,
    SamplerMinMagFilterLinear = 1,
    SamplerMipFilterNearest = 1,
    SamplerMipFilterLinear = 2,
};

enum SamplerAddressMode : uint32_t
{
    SamplerAddressModeClampToEdge = 0,
    SamplerAddressModeRepeat = 2,
};

struct SamplerDescriptor
{
    uint32_t minFilter = SamplerMinMagFilterNearest;
    uint32_t magFilter = SamplerMinMagFilterNearest;
    uint32_t mipFilter = 0; // not mipmapped
    uint32_t maxAnisotropy = 1;
    uint32_t sAddressMode = SamplerAddressModeClampToEdge;
    uint32_t tAddressMode = SamplerAddressModeClampToEdge;
    uint32_t rAddressMode = SamplerAddressModeClampToEdge;
    std::string label;
};

class SamplerState : public Object
{
public:
    explicit SamplerState(const SamplerDescriptor& descriptor)
        : Object(ObjectKindSamplerState), m_Descriptor(descriptor)
    {
    }
    const SamplerDescriptor& descriptor() const noexcept { return m_Descriptor; }
    const std::string& label() const noexcept { return m_Descriptor.label; }

private:
    SamplerDescriptor m_Descriptor;
};
using SamplerStatePtr = std::shared_ptr<SamplerState>;

// A buffer in CPU memory that the GPU reads in place (shared storage).
class Buffer : public Object
{
public:
    explicit Buffer(size_t length) : Object(ObjectKindBuffer), m_Bytes(length, 0) {}
    size_t length() const noexcept { return m_Bytes.size(); }
    uint8_t* contents() noexcept { return m_Bytes.data(); }
    const std::string& label() const noexcept { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }

private:
    std::vector<uint8_t> m_Bytes;
    std::string m_Label;
};
using BufferPtr = std::shared_ptr<Buffer>;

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

enum LoadAction : uint32_t
{
    LoadActionDontCare = 0,
    LoadActionLoad = 1,
    LoadActionClear = 2,
};

enum StoreAction : uint32_t
{
    StoreActionDontCare = 0,
    StoreActionStore = 1,
    StoreActionMultisampleResolve = 2,
    StoreActionStoreAndMultisampleResolve = 3,
};

// What don't-care leaves in memory, so that reading it shows.
constexpr uint8_t kPoisonByte = 0xCD;

struct RenderPassAttachment
{
    TexturePtr texture;
    TexturePtr resolveTexture;
    uint32_t level = 0;
    uint32_t slice = 0;
    uint32_t depthPlane = 0;
    uint32_t loadAction = LoadActionDontCare;
    uint32_t storeAction = StoreActionDontCare;
    double clearColor[4] = {0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

class RenderPassDescriptor : public Object
{
public:
    static constexpr uint32_t kColorAttachments = 8;
    RenderPassDescriptor() noexcept : Object(ObjectKindRenderPassDescriptor) {}

    RenderPassAttachment colorAttachments[kColorAttachments];
    RenderPassAttachment depthAttachment;
    RenderPassAttachment stencilAttachment;
};
using RenderPassDescriptorPtr = std::shared_ptr<RenderPassDescriptor>;

// What an encoder has bound per stage (vertex, fragment, or the compute kernel), by slot.
struct EncoderBindings
{
    static constexpr uint32_t kSlots = 32;
    TexturePtr textures[kSlots];
    SamplerStatePtr samplers[kSlots];
    BufferPtr buffers[kSlots];
    size_t bufferOffsets[kSlots] = {};

    // The bytes a buffer slot points at (null when nothing is bound there).
    const uint8_t* bufferBytes(uint32_t index) const noexcept
    {
        return index < kSlots && buffers[index] ? buffers[index]->contents() + bufferOffsets[index] : nullptr;
    }
};

class CommandEncoder : public Object
{
public:
    using Object::Object;
    void endEncoding() noexcept { m_Ended = true; }
    bool ended() const noexcept { return m_Ended; }

private:
    bool m_Ended = false;
};

struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

struct ScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

class RenderPipelineState;
class DepthStencilState;

enum PrimitiveType : uint32_t
{
    PrimitiveTypePoint = 0,
    PrimitiveTypeLine = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangle = 3,
    PrimitiveTypeTriangleStrip = 4,
};

enum IndexType : uint32_t
{
    IndexTypeUInt16 = 0,
    IndexTypeUInt32 = 1,
};

enum Winding : uint32_t
{
    WindingClockwise = 0,
    WindingCounterClockwise = 1,
};

enum TriangleFillMode : uint32_t
{
    TriangleFillModeFill = 0,
    TriangleFillModeLines = 1,
};

// The state a render encoder draws with; each draw keeps a copy of it.
struct RenderEncoderState
{
    std::shared_ptr<RenderPipelineState> pipeline;
    std::shared_ptr<DepthStencilState> depthStencil;
    uint32_t stencilReference = 0;
    uint32_t cullMode = 0;
    uint32_t frontFacing = WindingClockwise;
    float depthBias = 0.f;
    float slopeScale = 0.f;
    float depthBiasClamp = 0.f;
    uint32_t fillMode = TriangleFillModeFill;
    EncoderBindings vertex;
    EncoderBindings fragment;
};

// One draw as recorded: the call's arguments and the whole state it was made with. The shading
// language is not run, so nothing is rasterised.
struct DrawRecord
{
    enum Kind : uint32_t
    {
        Primitives,
        IndexedPrimitives,
        PrimitivesIndirect,
        IndexedPrimitivesIndirect,
    };
    Kind kind = Primitives;
    uint32_t primitiveType = PrimitiveTypeTriangle;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t indexType = IndexTypeUInt16;
    BufferPtr indexBuffer;
    size_t indexBufferOffset = 0;
    uint32_t instanceCount = 1;
    BufferPtr indirectBuffer;
    size_t indirectBufferOffset = 0;
    Viewport viewport;
    ScissorRect scissor;
    RenderEncoderState state;
};

// Opening the encoder carries out the attachments' load actions; endEncoding their store actions.
class RenderCommandEncoder : public CommandEncoder
{
public:
    explicit RenderCommandEncoder(RenderPassDescriptorPtr descriptor);
    // Ending hands the pass and its draws to the command buffer that made the encoder.
    void endEncoding();
    void setViewport(const Viewport& viewport) noexcept
    {
        m_Viewport = viewport;
        ++m_ViewportCalls;
    }
    void setScissorRect(const ScissorRect& rect) noexcept
    {
        m_Scissor = rect;
        ++m_ScissorCalls;
    }
    const Viewport& viewport() const noexcept { return m_Viewport; }
    const ScissorRect& scissorRect() const noexcept { return m_Scissor; }
    int scissorCalls() const noexcept { return m_ScissorCalls; }
    const RenderPassDescriptorPtr& descriptor() const noexcept { return m_Descriptor; }
    // setVertexTexture:atIndex: and the like; an index past the slots is ignored.
    void setVertexTexture(const TexturePtr& texture, uint32_t index) noexcept;
    void setVertexSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept;
    void setFragmentTexture(const TexturePtr& texture, uint32_t index) noexcept;
    void setFragmentSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept;
    const EncoderBindings& vertexBindings() const noexcept { return m_State.vertex; }
    const EncoderBindings& fragmentBindings() const noexcept { return m_State.fragment; }

    // setVertexBuffer:offset:atIndex: / setFragmentBuffer:offset:atIndex: (counted).
    void setVertexBuffer(const BufferPtr& buffer, size_t offset, uint32_t index) noexcept;
    void setFragmentBuffer(const BufferPtr& buffer, size_t offset, uint32_t index) noexcept;
    int bufferBinds() const noexcept { return m_BufferBinds; }
    // setRenderPipelineState: (counted), setDepthStencilState:, setStencilReferenceValue:,
    // setCullMode:, setFrontFacingWinding:, setDepthBias:slopeScale:clamp:, setTriangleFillMode:.
    void setRenderPipelineState(RenderPipelineState* pipeline) noexcept;
    int pipelineSets() const noexcept { return m_PipelineSets; }
    void setDepthStencilState(DepthStencilState* state) noexcept;
    void setStencilReferenceValue(uint32_t value) noexcept { m_State.stencilReference = value; }
    void setCullMode(uint32_t mode) noexcept { m_State.cullMode = mode; }
    void setFrontFacingWinding(uint32_t winding) noexcept { m_State.frontFacing = winding; }
    void setDepthBias(float bias, float slopeScale, float clamp) noexcept
    {
        m_State.depthBias = bias;
        m_State.slopeScale = slopeScale;
        m_State.depthBiasClamp = clamp;
    }
    void setTriangleFillMode(uint32_t mode) noexcept { m_State.fillMode = mode; }
    const RenderEncoderState& state() const noexcept { return m_State; }

    // drawPrimitives:vertexStart:vertexCount:instanceCount:
    void drawPrimitives(uint32_t type, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount);
    // drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:
    void drawIndexedPrimitives(uint32_t type, uint32_t indexCount, uint32_t indexType,
                               const BufferPtr& indexBuffer, size_t indexBufferOffset,
                               uint32_t instanceCount);
    // drawPrimitives:indirectBuffer:indirectBufferOffset:
    void drawPrimitives(uint32_t type, const BufferPtr& indirectBuffer, size_t indirectBufferOffset);
    // drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:
    void drawIndexedPrimitives(uint32_t type, uint32_t indexType, const BufferPtr& indexBuffer,
                               size_t indexBufferOffset, const BufferPtr& indirectBuffer,
                               size_t indirectBufferOffset);
    const std::vector<DrawRecord>& draws() const noexcept { return m_Draws; }

private:
    friend class CommandBuffer;
    DrawRecord& Record(DrawRecord::Kind kind, uint32_t type);

    std::weak_ptr<class CommandBuffer> m_Owner;

    RenderPassDescriptorPtr m_Descriptor;
    Viewport m_Viewport;
    ScissorRect m_Scissor;
    int m_ViewportCalls = 0;
    int m_ScissorCalls = 0;
    int m_BufferBinds = 0;
    int m_PipelineSets = 0;
    RenderEncoderState m_State;
    std::vector<DrawRecord> m_Draws;
};
using RenderCommandEncoderPtr = std::shared_ptr<RenderCommandEncoder>;

struct Size
{
    uint32_t width = 0, height = 0, depth = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

class ComputePipelineState;
using ComputePipelineStatePtr = std::shared_ptr<ComputePipelineState>;

// A buffer bound to a compute slot and where its bytes start.
struct BufferBinding
{
    BufferPtr buffer;
    size_t offset = 0;
};

// A dispatch as encoded, with the whole state it ran with (the kernel itself is not run here).
struct ComputeDispatch
{
    ComputePipelineStatePtr pipeline;
    Size threadgroups; // zero for an indirect dispatch
    Size threadsPerThreadgroup;
    BufferPtr indirectBuffer; // null for a direct dispatch
    size_t indirectOffset = 0;
    EncoderBindings bindings;
    std::vector<BufferBinding> buffers; // by slot
};

class ComputeCommandEncoder : public CommandEncoder
{
public:
    static constexpr uint32_t kBufferSlots = 31;

    // `record`: where the command buffer keeps the dispatches of all its compute encoders.
    explicit ComputeCommandEncoder(std::shared_ptr<std::vector<ComputeDispatch>> record = nullptr) noexcept
        : CommandEncoder(ObjectKindComputeCommandEncoder), m_Record(std::move(record))
    {
    }
    void setTexture(const TexturePtr& texture, uint32_t index) noexcept;
    void setSamplerState(const SamplerStatePtr& sampler, uint32_t index) noexcept;
    void setComputePipelineState(const ComputePipelineStatePtr& state) noexcept { m_Pipeline = state; }
    // setBuffer:offset:atIndex:; an index past the slots is ignored.
    void setBuffer(const BufferPtr& buffer, size_t offset, uint32_t index);
    void dispatchThreadgroups(const Size& threadgroups, const Size& threadsPerThreadgroup);
    void dispatchThreadgroupsWithIndirectBuffer(const BufferPtr& buffer, size_t offset,
                                                const Size& threadsPerThreadgroup);
    const EncoderBindings& bindings() const noexcept { return m_Bindings; }
    const std::vector<BufferBinding>& buffers() const noexcept { return m_Buffers; }
    const ComputePipelineStatePtr& pipeline() const noexcept { return m_Pipeline; }
    const std::vector<ComputeDispatch>& dispatches() const noexcept { return m_Dispatches; }

private:
    EncoderBindings m_Bindings;
    std::vector<BufferBinding> m_Buffers = std::vector<BufferBinding>(kBufferSlots);
    ComputePipelineStatePtr m_Pipeline;
    std::vector<ComputeDispatch> m_Dispatches;
    std::shared_ptr<std::vector<ComputeDispatch>> m_Record;
};
using ComputeCommandEncoderPtr = std::shared_ptr<ComputeCommandEncoder>;

struct Origin
{
    uint32_t x = 0, y = 0, z = 0;
};

// A blit encoder copies at once in CPU memory and records each copy.
class BlitCommandEncoder : public CommandEncoder
{
public:
    struct TextureCopy
    {
        TexturePtr source;
        uint32_t sourceSlice, sourceLevel;
        Origin sourceOrigin;
        Size size;
        TexturePtr destination;
        uint32_t destinationSlice, destinationLevel;
        Origin destinationOrigin;
    };

    BlitCommandEncoder() noexcept : CommandEncoder(ObjectKindBlitCommandEncoder) {}
    // copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:
    // destinationLevel:destinationOrigin: the region clipped to both levels, by whole blocks for
    // block-compressed formats; formats of another size per pixel copy nothing.
    void copyFromTexture(const TexturePtr& source, uint32_t sourceSlice, uint32_t sourceLevel,
                         Origin sourceOrigin, Size size, const TexturePtr& destination,
                         uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin);
    // The same copy of one layer from (x, y) to (destinationX, destinationY).
    void copyFromTexture(const TexturePtr& source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t x,
                         uint32_t y, const Size& size, const TexturePtr& destination,
                         uint32_t destinationSlice, uint32_t destinationLevel, uint32_t destinationX,
                         uint32_t destinationY)
    {
        copyFromTexture(source, sourceSlice, sourceLevel, Origin{x, y, 0}, Size{size.width, size.height, 1},
                        destination, destinationSlice, destinationLevel, Origin{destinationX, destinationY, 0});
    }
    // copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size: (nothing past either buffer).
    void copyFromBuffer(const BufferPtr& source, size_t sourceOffset, const BufferPtr& destination,
                        size_t destinationOffset, size_t size);
    const std::vector<TextureCopy>& textureCopies() const noexcept { return m_Copies; }
    // Every copy encoded, of textures and of buffers.
    int copies() const noexcept { return int(m_Copies.size()) + m_BufferCopies; }

private:
    std::vector<TextureCopy> m_Copies;
    int m_BufferCopies = 0;
};
using BlitCommandEncoderPtr = std::shared_ptr<BlitCommandEncoder>;

enum CommandBufferStatus : uint32_t
{
    CommandBufferStatusNotEnqueued = 0,
    CommandBufferStatusEnqueued = 1,
    CommandBufferStatusCommitted = 2,
    CommandBufferStatusCompleted = 4,
};

class CommandQueue;
class CommandBuffer : public Object, public std::enable_shared_from_this<CommandBuffer>
{
public:
    using CompletedHandler = std::function<void(CommandBuffer&)>;

    CommandBuffer() : Object(ObjectKindCommandBuffer) {}

    // Fixes the buffer's place in the completion order.
    void enqueue();
    // presentDrawable: the drawable is shown when the buffer is committed.
    void presentDrawable(const DrawablePtr& drawable);
    // Runs on the GPU thread once the buffer completed. Ignored after commit.
    void addCompletedHandler(CompletedHandler handler);
    // Hands the buffer to the GPU (enqueueing it if that was not done); its drawables are presented.
    // A second commit does nothing.
    void commit();
    // Blocks until the buffer completed; returns at once for a buffer never committed.
    void waitUntilCompleted();
    CommandBufferStatus status() const noexcept;
    bool committed() const noexcept;
    const std::vector<DrawablePtr>& presentedDrawables() const noexcept { return m_Presented; }

    // renderCommandEncoderWithDescriptor: / computeCommandEncoder; null after commit.
    RenderCommandEncoderPtr renderCommandEncoder(const RenderPassDescriptorPtr& descriptor);
    ComputeCommandEncoderPtr computeCommandEncoder();
    // blitCommandEncoder; null after commit. The buffer keeps its blit encoders for tests to read.
    BlitCommandEncoderPtr blitCommandEncoder();
    const std::vector<BlitCommandEncoderPtr>& blitEncoders() const noexcept { return m_BlitEncoders; }
    // The render passes encoded on the buffer so far, with their draws.
    struct EncodedPass
    {
        RenderPassDescriptorPtr descriptor;
        std::vector<DrawRecord> draws;
    };
    const std::vector<EncodedPass>& encodedPasses() const noexcept { return m_Passes; }
    // The dispatches of the compute encoders made on the buffer, in order.
    const std::vector<ComputeDispatch>& computeDispatches() const noexcept { return *m_Dispatches; }

private:
    friend struct GpuTimeline;
    friend class CommandQueue;
    friend class RenderCommandEncoder;
    std::vector<DrawablePtr> m_Presented;
    const CommandQueue* m_Queue = nullptr;
    std::shared_ptr<CommandBuffer> m_Self;
    std::vector<CompletedHandler> m_Handlers;
    std::vector<BlitCommandEncoderPtr> m_BlitEncoders;
    std::vector<EncodedPass> m_Passes;
    std::shared_ptr<std::vector<ComputeDispatch>> m_Dispatches =
        std::make_shared<std::vector<ComputeDispatch>>();
    CommandBufferStatus m_Status = CommandBufferStatusNotEnqueued;
};
using CommandBufferPtr = std::shared_ptr<CommandBuffer>;

// What `new` on the compile-options class gives.
struct CompileOptions;

// A function of a library: its name and the library's source it came from.
class Function : public Object
{
public:
    Function(std::string name, std::shared_ptr<const std::string> source)
        : Object(ObjectKindFunction), m_Name(std::move(name)), m_Source(std::move(source))
    {
    }
    const std::string& name() const noexcept { return m_Name; }
    const std::string& source() const noexcept { return *m_Source; }

private:
    std::string m_Name;
    std::shared_ptr<const std::string> m_Source;
};
using FunctionPtr = std::shared_ptr<Function>;

// A compiled library. Shading-language source is not run here: the library keeps its source and
// finds a function by name where the source declares one (the name followed by a parenthesis).
class Library : public Object
{
public:
    Library(std::string source, bool fastMath)
        : Object(ObjectKindLibrary), m_Source(std::make_shared<const std::string>(std::move(source))),
          m_FastMath(fastMath)
    {
    }
    const std::string& source() const noexcept { return *m_Source; }
    bool fastMathEnabled() const noexcept { return m_FastMath; }
    // newFunctionWithName: null when the source declares no function of that name.
    FunctionPtr newFunctionWithName(const std::string& name) const;

private:
    std::shared_ptr<const std::string> m_Source;
    bool m_FastMath;
};
using LibraryPtr = std::shared_ptr<Library>;

// The error object a compilation hands back; either text may be absent (nil).
struct CompileError
{
    bool hasDescription = true;
    std::string localizedDescription;
    bool hasFailureReason = true;
    std::string localizedFailureReason;
};

enum BlendFactor : uint32_t
{
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorSourceColor = 2,
    BlendFactorOneMinusSourceColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorOneMinusSourceAlpha = 5,
    BlendFactorDestinationColor = 6,
    BlendFactorOneMinusDestinationColor = 7,
    BlendFactorDestinationAlpha = 8,
    BlendFactorOneMinusDestinationAlpha = 9,
    BlendFactorSourceAlphaSaturated = 10,
};

enum BlendOperation : uint32_t
{
    BlendOperationAdd = 0,
    BlendOperationSubtract = 1,
    BlendOperationReverseSubtract = 2,
    BlendOperationMin = 3,
    BlendOperationMax = 4,
};

enum CompareFunction : uint32_t
{
    CompareFunctionNever = 0,
    CompareFunctionLess = 1,
    CompareFunctionEqual = 2,
    CompareFunctionLessEqual = 3,
    CompareFunctionGreater = 4,
    CompareFunctionNotEqual = 5,
    CompareFunctionGreaterEqual = 6,
    CompareFunctionAlways = 7,
};

enum StencilOperation : uint32_t
{
    StencilOperationKeep = 0,
    StencilOperationZero = 1,
    StencilOperationReplace = 2,
    StencilOperationIncrementClamp = 3,
    StencilOperationDecrementClamp = 4,
    StencilOperationInvert = 5,
    StencilOperationIncrementWrap = 6,
    StencilOperationDecrementWrap = 7,
};

enum CullMode : uint32_t
{
    CullModeNone = 0,
    CullModeFront = 1,
    CullModeBack = 2,
};

struct RenderPipelineColorAttachmentDescriptor
{
    uint32_t pixelFormat = PixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t rgbBlendOperation = BlendOperationAdd;
    uint32_t alphaBlendOperation = BlendOperationAdd;
    uint32_t sourceRGBBlendFactor = BlendFactorOne;
    uint32_t destinationRGBBlendFactor = BlendFactorZero;
    uint32_t sourceAlphaBlendFactor = BlendFactorOne;
    uint32_t destinationAlphaBlendFactor = BlendFactorZero;
    uint32_t writeMask = 15;
};

enum VertexFormat : uint32_t
{
    VertexFormatInvalid = 0,
    VertexFormatUChar2 = 1,
    VertexFormatUChar3 = 2,
    VertexFormatUChar4 = 3,
    VertexFormatUChar4Normalized = 9,
    VertexFormatHalf2 = 25,
    VertexFormatHalf3 = 26,
    VertexFormatHalf4 = 27,
    VertexFormatFloat = 28,
    VertexFormatFloat2 = 29,
    VertexFormatFloat3 = 30,
    VertexFormatFloat4 = 31,
};

enum VertexStepFunction : uint32_t
{
    VertexStepFunctionConstant = 0,
    VertexStepFunctionPerVertex = 1,
};

struct VertexAttributeDescriptor
{
    bool set = false;
    uint32_t format = VertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct VertexBufferLayoutDescriptor
{
    bool set = false;
    uint32_t stride = 0;
    uint32_t stepFunction = VertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

struct VertexDescriptor
{
    static constexpr uint32_t kSlots = 31;
    VertexAttributeDescriptor attributes[kSlots];
    VertexBufferLayoutDescriptor layouts[kSlots];
};

struct RenderPipelineDescriptor
{
    VertexDescriptor vertexDescriptor;
    static constexpr uint32_t kColorAttachments = 8;
    FunctionPtr vertexFunction;
    FunctionPtr fragmentFunction;
    RenderPipelineColorAttachmentDescriptor colorAttachments[kColorAttachments];
    uint32_t depthAttachmentPixelFormat = PixelFormatInvalid;
    uint32_t stencilAttachmentPixelFormat = PixelFormatInvalid;
    uint32_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    std::string label;
};

class RenderPipelineState : public Object, public std::enable_shared_from_this<RenderPipelineState>
{
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& descriptor)
        : Object(ObjectKindRenderPipelineState), m_Descriptor(descriptor)
    {
    }
    const RenderPipelineDescriptor& descriptor() const noexcept { return m_Descriptor; }

private:
    RenderPipelineDescriptor m_Descriptor;
};
using RenderPipelineStatePtr = std::shared_ptr<RenderPipelineState>;

struct StencilDescriptor
{
    uint32_t stencilCompareFunction = CompareFunctionAlways;
    uint32_t stencilFailureOperation = StencilOperationKeep;
    uint32_t depthFailureOperation = StencilOperationKeep;
    uint32_t depthStencilPassOperation = StencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

struct DepthStencilDescriptor
{
    uint32_t depthCompareFunction = CompareFunctionAlways;
    bool depthWriteEnabled = false;
    std::shared_ptr<StencilDescriptor> frontFaceStencil; // null: stencil off for the face
    std::shared_ptr<StencilDescriptor> backFaceStencil;
    std::string label;
};

class DepthStencilState : public Object, public std::enable_shared_from_this<DepthStencilState>
{
public:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor)
        : Object(ObjectKindDepthStencilState), m_Descriptor(descriptor)
    {
    }
    const DepthStencilDescriptor& descriptor() const noexcept { return m_Descriptor; }

private:
    DepthStencilDescriptor m_Descriptor;
};
using DepthStencilStatePtr = std::shared_ptr<DepthStencilState>;

class ComputePipelineState : public Object
{
public:
    ComputePipelineState(FunctionPtr function, uint32_t maxTotalThreadsPerThreadgroup)
        : Object(ObjectKindComputePipelineState), m_Function(std::move(function)),
          m_MaxThreads(maxTotalThreadsPerThreadgroup)
    {
    }
    const FunctionPtr& function() const noexcept { return m_Function; }
    uint32_t maxTotalThreadsPerThreadgroup() const noexcept { return m_MaxThreads; }

private:
    FunctionPtr m_Function;
    uint32_t m_MaxThreads;
};

class Device;
class CommandQueue
{
public:
    explicit CommandQueue(Device& device) : m_Device(&device) {}
    CommandBufferPtr commandBuffer();
    Device& device() const noexcept { return *m_Device; }
    // Command buffers made so far, in order (the queue does not keep them alive).
    const std::vector<std::weak_ptr<CommandBuffer>>& commandBuffers() const noexcept { return m_Buffers; }

private:
    Device* m_Device;
    std::vector<std::weak_ptr<CommandBuffer>> m_Buffers;
};
using CommandQueuePtr = std::shared_ptr<CommandQueue>;

class Device
{
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    CommandQueuePtr newCommandQueue() { return std::make_shared<CommandQueue>(*this); }
    const std::string& name() const noexcept { return m_Name; }
    // supportsFeatureSet: (the feature-set numbers of the phone's families).
    bool supportsFeatureSet(uint32_t featureSet) const noexcept;
    // What tests shape: the name, the feature sets supported (none by default).
    void setName(std::string name) { m_Name = std::move(name); }
    void setSupportedFeatureSets(std::vector<uint32_t> featureSets)
    {
        m_FeatureSets = std::move(featureSets);
    }
    // newTextureWithDescriptor: (null for an invalid pixel format).
    TexturePtr newTexture(const TextureDescriptor& descriptor)
    {
        if (descriptor.pixelFormat == PixelFormatInvalid)
            return nullptr;
        return std::make_shared<Texture>(descriptor);
    }
    SamplerStatePtr newSamplerState(const SamplerDescriptor& descriptor)
    {
        return std::make_shared<SamplerState>(descriptor);
    }
    // newBufferWithLength:options: (null when the length is above the device's limit).
    BufferPtr newBuffer(size_t length, uint32_t options);
    // newBufferWithBytes:length:options: the same, holding a copy of the bytes.
    BufferPtr newBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    // Tests make buffer creation fail above a length (no limit by default).
    void setMaxBufferLength(size_t length) noexcept { m_MaxBufferLength = length; }
    // newLibraryWithSource:options:error: the library (null when compilation failed) and, when the
    // compiler had something to say (warnings too), the error object.
    LibraryPtr newLibraryWithSource(const std::string& source, const CompileOptions* options,
                                    std::unique_ptr<CompileError>* error);
    // Tests make compilations report `error`; with `fails` no library is produced. Reset by
    // clearCompileDiagnostics.
    void setCompileDiagnostics(const CompileError& error, bool fails);
    void clearCompileDiagnostics() noexcept { m_CompileDiagnostics.reset(); }
    int librariesCompiled() const noexcept { return m_LibrariesCompiled; }
    // newRenderPipelineStateWithDescriptor:error: and the compute form: null (with the error) for
    // a descriptor without functions or while tests make pipelines fail.
    RenderPipelineStatePtr newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                  std::unique_ptr<CompileError>* error);
    ComputePipelineStatePtr newComputePipelineState(const FunctionPtr& function,
                                                    std::unique_ptr<CompileError>* error);
    DepthStencilStatePtr newDepthStencilState(const DepthStencilDescriptor& descriptor)
    {
        return std::make_shared<DepthStencilState>(descriptor);
    }
    // Tests make pipeline creation fail with `error` until cleared.
    void setPipelineError(const CompileError& error)
    {
        m_PipelineError = std::make_unique<CompileError>(error);
    }
    void clearPipelineError() noexcept { m_PipelineError.reset(); }
    // The thread limit compute pipelines report (512 by default).
    void setMaxThreadsPerThreadgroup(uint32_t count) noexcept { m_MaxThreads = count; }
    int pipelinesCreated() const noexcept { return m_PipelinesCreated; }
    // Whether the device answers supportsTextureSampleCount: (older systems do not).
    bool respondsToSupportsTextureSampleCount() const noexcept { return m_AnswersSampleCounts; }
    bool supportsTextureSampleCount(uint32_t count) const noexcept;
    // What the device supports (tests shape it); by default 1 and 4 samples, and it answers.
    void setSupportedSampleCounts(std::vector<uint32_t> counts, bool answers);

private:
    std::vector<uint32_t> m_SampleCounts{1, 4};
    bool m_AnswersSampleCounts = true;
    std::string m_Name = "Fake Metal Device";
    size_t m_MaxBufferLength = SIZE_MAX;
    std::vector<uint32_t> m_FeatureSets;
    std::unique_ptr<CompileError> m_CompileDiagnostics;
    bool m_CompileFails = false;
    int m_LibrariesCompiled = 0;
    std::unique_ptr<CompileError> m_PipelineError;
    int m_PipelinesCreated = 0;
    uint32_t m_MaxThreads = 512;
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
// The descriptor classes the framework brings, by name; `new` on one gives a DescriptorObject.
extern const char* const kMetalDescriptorClassNames[16];
struct DescriptorObject : host::HostObject, Object
{
    explicit DescriptorObject(const char* name) : Object(ObjectKindDescriptor), className(name) {}
    std::string className;
};

struct CompileOptions : DescriptorObject
{
    CompileOptions() : DescriptorObject("MTLCompileOptions") {}
    void setFastMathEnabled(bool enabled) noexcept { fastMathEnabled = enabled; }
    bool fastMathEnabled = true;
};

// Tests hold back completions: while held, committed buffers wait; AllowCompletions lets that many
// more complete (in order) while still holding. ResumeCompletions lets all run again.
void HoldCompletions() noexcept;
void AllowCompletions(uint32_t count) noexcept;
void ResumeCompletions() noexcept;
// Blocks until every committed buffer completed (do not call while completions are held).
void WaitForIdle() noexcept;

// Whether the texture-descriptor class has a property of that name.
bool TextureDescriptorClassHasProperty(const char* name) noexcept;

} // namespace mtl
