#pragma once
// The plain types that cross the graphics device interface: primitive kinds, renderers, shader
// stages, identifiers, buffers, draw ranges, render-state descriptions and the records the
// geometry-job operations take. Plain data; the device decides which thread may touch what.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLESExtra = 17,
};

// 0: the engine talks to the back end directly; 1: through a client with a render thread; 2: through
// a client that runs every operation on the main thread.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingDirect = 0,
    kGfxThreadingMultiThreaded = 1,
    kGfxThreadingSingleThreaded = 2,
};

// Shader stages; index into the six-entry stage arrays.
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// Bit 2 of a transform type: the matrix mirrors (odd number of negative scales). Bits 0 and 1 are
// the scale kinds of Matrix4x4.h.
enum : int32_t
{
    kOddNegativeScaleTransform = 4,
};

enum TextureDimension : int32_t
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimAny = 1, // a request for any dimension
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

struct TextureID
{
    int32_t m_ID = 0;

    constexpr TextureID() noexcept = default;
    constexpr explicit TextureID(int32_t id) noexcept : m_ID(id) {}
    friend constexpr bool operator==(TextureID a, TextureID b) noexcept { return a.m_ID == b.m_ID; }
};

// A texture value as shaders see it (20 bytes): the texture, its dimension, two values the back
// ends read, and the property a value without a usable texture redirects to (-1 none).
struct TexEnvValue
{
    TextureID textureID;
    int32_t dimension = 0;
    int32_t valueA = 1;
    int32_t valueB = 0;
    int32_t redirectID = -1;

    // Usable for a requested dimension: a texture is set and its dimension matches (a request for
    // any dimension accepts every one).
    bool IsUsableFor(int32_t requestedDimension) const noexcept
    {
        return textureID.m_ID != 0 && (requestedDimension == 1 || dimension == requestedDimension);
    }
};

// A texture property's binding inside a property sheet (32 bytes, eight 32-bit fields): what is
// bound, what the property accepts (1 any), the built-in default texture to fall back to (-1 none),
// and the vector-range indices of its scale-offset, texel-size and decode companions (-1 until made).
struct ShaderTextureBinding
{
    TextureID textureID;
    int32_t dimension = 0;
    int32_t declaredDimension = 1;
    int32_t vrUsage = 0;
    int32_t defaultTextureName = -1;
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t decodeIndex = -1;

    bool IsUsableFor(int32_t requestedDimension) const noexcept
    {
        return textureID.m_ID != 0 && (requestedDimension == 1 || dimension == requestedDimension);
    }
};
static_assert(sizeof(ShaderTextureBinding) == 32, "sheets and devices share the 32-byte record");

struct ComputeBufferID
{
    int32_t m_ID = 0;

    constexpr ComputeBufferID() noexcept = default;
    constexpr explicit ComputeBufferID(int32_t id) noexcept : m_ID(id) {}
    friend constexpr bool operator==(ComputeBufferID a, ComputeBufferID b) noexcept
    {
        return a.m_ID == b.m_ID;
    }
};

// A loose uniform of a compute program as the device's resource resolution describes it.
struct ComputeUniformDesc
{
    int32_t name = -1; // property name identifier
    int32_t type = 0;  // 0 float, 1 int, 2 unsigned
    int32_t location = -1;
    int32_t arraySize = 1;
    int32_t rows = 1;
    int32_t columns = 1;
};

struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend constexpr bool operator==(const RectInt&, const RectInt&) noexcept = default;
};

// Links of the device's buffer list. The list head is a bare node owned by the device.
struct GfxBufferListNode
{
    GfxBufferListNode* prev = nullptr;
    GfxBufferListNode* next = nullptr;

    bool IsInList() const noexcept { return next != nullptr; }
};

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
};

enum GfxBufferMode : uint32_t
{
    kGfxBufferModeImmutable = 1,
    kGfxBufferModeDynamic = 2,
};

struct GfxBufferDesc
{
    uint32_t size = 0;    // bytes
    uint32_t target = 0;  // GfxBufferTarget
    uint32_t mode = 0;    // usage: 0 static, 1 dynamic, 2 streaming, 3 written by the GPU
    uint32_t options = 0; // passed through to the back end untouched

    // Owners keep a buffer (and write it in place) only while every field still matches.
    friend bool operator==(const GfxBufferDesc&, const GfxBufferDesc&) noexcept = default;
};

// A GPU buffer of a back end. The back ends derive from it and link every buffer they create into
// their device's buffer list.
class GfxBuffer : public GfxBufferListNode
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) noexcept : m_Desc(desc) {}
    virtual ~GfxBuffer() noexcept = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    const GfxBufferDesc& GetDesc() const noexcept { return m_Desc; }
    uint32_t GetSize() const noexcept { return m_Desc.size; }

protected:
    GfxBufferDesc m_Desc;
};

// One vertex stream of a draw.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

enum
{
    kMaxVertexStreams = 4,
};

// A draw range of DrawBuffers (32 bytes): the index range, the vertex range it touches and the
// instances; a non-instanced range has 0 instances.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t baseInstance = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32, "eight 32-bit fields");

// A device's vertex declaration; each back end derives its own.
class VertexDeclaration
{
public:
    VertexDeclaration() noexcept = default;
    virtual ~VertexDeclaration() noexcept = default;
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;
};

// One texture binding of a stage: where it goes and which texture.
struct GfxTextureParam
{
    int32_t bindIndex = 0;
    int32_t samplerIndex = 0;
    TextureID textureID;
};
static_assert(sizeof(GfxTextureParam) == 12, "three 32-bit values, as the values buffer holds them");

// Render-state descriptions: plain records compared byte by byte, so every byte is initialised.
struct GfxBlendState
{
    uint8_t renderTargetWriteMask = 0xf;
    uint8_t srcBlend = 1;
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
    uint8_t alphaToMask = 0;
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    int8_t depthFunc = 4;
    uint8_t padding[2] = {};
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xff;
    uint8_t writeMask = 0xff;
    uint8_t padding = 0;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};

struct GfxRasterState
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.f;
};

// The device objects made from the descriptions; a back end may extend them.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Geometry jobs: a handle names a slot of the device's slot array (low 24 bits) with the slot's
// generation (high 8 bits).
typedef uint32_t GeometryJobHandle;

// What a geometry job writes through: the mapped pointers and the sizes it may write.
struct GeometryJobData
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexSize = 0;
    uint32_t indexSize = 0;
};

struct GeometryJobInstruction
{
    GeometryJobHandle handle = 0;
    GeometryJobData* output = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
};

// Runs on a job worker with the instruction's output record (a GeometryJobData).
typedef void (*GeometryJobFunc)(void* jobData);

// One job of a dynamic-VBO job group (32 bytes). The destinations are filled by
// RunDynamicVBOGeometryJobs; jobDataOffset is the caller's own value (the batcher keeps there
// how far behind the descriptor its job data lies).
struct DynamicVBOGeometryJobDesc
{
    void* vertexDestination = nullptr;
    uint16_t* indexDestination = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t jobDataOffset = 0;
};
static_assert(sizeof(DynamicVBOGeometryJobDesc) == 32, "two pointers and four 32-bit values");

// Called with (descriptors, index) once per descriptor, and the completion once with the
// descriptors after all of them ran.
typedef void (*DynamicVBOGeometryJobFunc)(void* descriptors, unsigned index);
typedef void (*DynamicVBOGeometryJobCompletionFunc)(void* descriptors);

// Handles of features the device core only passes through.
class GPUSkinPoseBuffer;
struct ComputeProgram;
typedef ComputeProgram* ComputeProgramHandle;
struct ConstantBuffer;
typedef ConstantBuffer* ConstantBufferHandle;
