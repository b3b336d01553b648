#pragma once
// The graphics command stream between the threaded client (writer) and its worker (reader). A
// command is its 32-bit id followed by its fields; there is no length, so both sides must agree
// on every field. Each command is written down once, here: its id and its fields, which the
// client's writer and the worker's reader both walk through Transfer. Variable-length parts
// (arrays, names, bulk data, parameter buffers, patch values) follow the fixed fields and are
// described beside the command.
//
// Field rules: a 32-bit value (and a bool, in the first byte) takes one 4-byte cell; a pointer or a
// 64-bit value starts at the next multiple of 8; a record takes its size rounded up to 4, starting
// at 8 when it holds pointers or 64-bit values.
#include <cstdint>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/graphics/VertexTransformer.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class SubProgram;
class ImageView;
class ThreadedBuffer;
class ThreadedGPUSkinPoseBuffer;
class ThreadedVertexDeclaration;
class ThreadedDisplayList;
struct ClientBlendState;
struct ClientDepthState;
struct ClientStencilState;
struct ClientRasterState;
struct ClientRenderSurface;
struct ClientComputeProgram;
struct ClientConstantBuffer;

enum : uint32_t
{
    kGfxCommandFirst = 10001,
    kGfxCommandLast = 10182,
};

template <class T>
constexpr uint32_t GfxFieldAlignment() noexcept
{
    return alignof(T) >= 8 ? 8u : 4u;
}

struct GfxFieldWriter
{
    ThreadedStreamBuffer& stream;
    template <class... T>
    void operator()(const T&... fields) noexcept
    {
        (stream.WriteData(&fields, sizeof(T), GfxFieldAlignment<T>()), ...);
    }
};

struct GfxFieldReader
{
    ThreadedStreamBuffer& stream;
    template <class... T>
    void operator()(T&... fields) noexcept
    {
        (stream.ReadData(&fields, sizeof(T), GfxFieldAlignment<T>()), ...);
    }
};

#define VEMRO_GFX_FIELDS(...)                                                                                \
    template <class Visitor>                                                                                 \
    void Transfer(Visitor& visitor) noexcept                                                                 \
    {                                                                                                        \
        visitor(__VA_ARGS__);                                                                                \
    }
#define VEMRO_GFX_NO_FIELDS                                                                                  \
    template <class Visitor>                                                                                 \
    void Transfer(Visitor&) noexcept                                                                         \
    {                                                                                                        \
    }

template <class Command>
void WriteGfxCommand(ThreadedStreamBuffer& stream, Command command) noexcept
{
    const uint32_t id = Command::kId;
    stream.WriteData(&id, 4, 4);
    GfxFieldWriter writer{stream};
    command.Transfer(writer);
}

// Reads the fields of a command whose id was already read.
template <class Command>
Command ReadGfxCommand(ThreadedStreamBuffer& stream) noexcept
{
    Command command{};
    GfxFieldReader reader{stream};
    command.Transfer(reader);
    return command;
}

namespace GfxCmd
{
// One command a line: its id, then its fields in write order.
// clang-format off
// State, matrices and viewport.
struct InvalidateState { enum : uint32_t { kId = 10001 }; VEMRO_GFX_NO_FIELDS };
struct SetMaxBufferedFrames { enum : uint32_t { kId = 10002 }; int32_t frames; VEMRO_GFX_FIELDS(frames) };
struct Clear { enum : uint32_t { kId = 10003 }; uint32_t flags; ColorRGBAf color; float depth; uint32_t stencil; VEMRO_GFX_FIELDS(flags, color, depth, stencil) };
struct SetUserBackfaceMode { enum : uint32_t { kId = 10004 }; bool enable; VEMRO_GFX_FIELDS(enable) };
struct SetForceCullMode { enum : uint32_t { kId = 10005 }; int32_t mode; VEMRO_GFX_FIELDS(mode) };
struct SetInvertProjectionMatrix { enum : uint32_t { kId = 10006 }; bool invert; VEMRO_GFX_FIELDS(invert) };
struct BlendBarrier { enum : uint32_t { kId = 10007 }; VEMRO_GFX_NO_FIELDS };
struct CreateBlendState { enum : uint32_t { kId = 10008 }; ClientBlendState* state; VEMRO_GFX_FIELDS(state) };
struct CreateDepthState { enum : uint32_t { kId = 10009 }; ClientDepthState* state; VEMRO_GFX_FIELDS(state) };
struct CreateStencilState { enum : uint32_t { kId = 10010 }; ClientStencilState* state; VEMRO_GFX_FIELDS(state) };
struct CreateRasterState { enum : uint32_t { kId = 10011 }; ClientRasterState* state; VEMRO_GFX_FIELDS(state) };
struct SetBlendState { enum : uint32_t { kId = 10012 }; const ClientBlendState* state; VEMRO_GFX_FIELDS(state) };
struct SetDepthState { enum : uint32_t { kId = 10013 }; const ClientDepthState* state; VEMRO_GFX_FIELDS(state) };
struct SetStencilState { enum : uint32_t { kId = 10014 }; const ClientStencilState* state; int32_t stencilRef; VEMRO_GFX_FIELDS(state, stencilRef) };
struct SetRasterState { enum : uint32_t { kId = 10015 }; const ClientRasterState* state; VEMRO_GFX_FIELDS(state) };
struct SetSRGBWrite { enum : uint32_t { kId = 10016 }; bool enable; VEMRO_GFX_FIELDS(enable) };
struct SetWorldMatrix { enum : uint32_t { kId = 10017 }; Matrix4x4f matrix; VEMRO_GFX_FIELDS(matrix) };
struct SetViewMatrix { enum : uint32_t { kId = 10018 }; Matrix4x4f matrix; VEMRO_GFX_FIELDS(matrix) };
struct SetProjectionMatrix { enum : uint32_t { kId = 10019 }; Matrix4x4f matrix; VEMRO_GFX_FIELDS(matrix) };
struct UpdateViewProjectionMatrix { enum : uint32_t { kId = 10020 }; VEMRO_GFX_NO_FIELDS };
struct SetWorldWindingFlip { enum : uint32_t { kId = 10025 }; bool flip; VEMRO_GFX_FIELDS(flip) };
struct SetViewport { enum : uint32_t { kId = 10026 }; RectInt rect; VEMRO_GFX_FIELDS(rect) };
struct SetScissorRect { enum : uint32_t { kId = 10029 }; RectInt rect; VEMRO_GFX_FIELDS(rect) };
struct DisableScissor { enum : uint32_t { kId = 10030 }; VEMRO_GFX_NO_FIELDS };
struct SetGlobalDepthBias { enum : uint32_t { kId = 10104 }; float bias; float slopeBias; VEMRO_GFX_FIELDS(bias, slopeBias) };
struct SetWireframe { enum : uint32_t { kId = 10105 }; bool enable; VEMRO_GFX_FIELDS(enable) };

// Textures, shaders and properties.
// Followed by count x 12-byte GfxTextureParam.
struct SetTextures { enum : uint32_t { kId = 10031 }; int32_t stage; int32_t count; VEMRO_GFX_FIELDS(stage, count) };
struct SetTextureParams { enum : uint32_t { kId = 10032 }; TextureID texture; int32_t dimension; int32_t filter; int32_t wrap; int32_t anisoLevel; float mipBias; bool hasMipMap; VEMRO_GFX_FIELDS(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap) };
// Followed by the serialized sheet in place (size bytes, padded to 4).
struct SetShaderPropertiesCopied { enum : uint32_t { kId = 10033 }; uint64_t size; VEMRO_GFX_FIELDS(size) };
struct SetShaderPropertiesShared { enum : uint32_t { kId = 10034 }; const ShaderPropertySheet* sheet; VEMRO_GFX_FIELDS(sheet) };
// Followed, for each stage with a program, by its parameter buffer: uint32 n, then n bytes.
struct SetShadersMainThread { enum : uint32_t { kId = 10035 }; GpuProgram* programs[6]; const GpuProgramParameters* parameters[6]; VEMRO_GFX_FIELDS(programs, parameters) };
struct DestroySubProgram { enum : uint32_t { kId = 10036 }; SubProgram* subProgram; VEMRO_GFX_FIELDS(subProgram) };
// Followed by size bytes when hasData.
struct UpdateConstantBuffer { enum : uint32_t { kId = 10037 }; int32_t id; uint64_t size; bool hasData; VEMRO_GFX_FIELDS(id, size, hasData) };
struct DestroyGpuProgram { enum : uint32_t { kId = 10167 }; GpuProgram* program; VEMRO_GFX_FIELDS(program) };
struct CreateGpuProgram { enum : uint32_t { kId = 10175 }; VEMRO_GFX_NO_FIELDS };
struct RegisterNativeTexture { enum : uint32_t { kId = 10066 }; TextureID texture; int64_t nativeTexture; int32_t dimension; VEMRO_GFX_FIELDS(texture, nativeTexture, dimension) };
struct UnregisterNativeTexture { enum : uint32_t { kId = 10067 }; TextureID texture; VEMRO_GFX_FIELDS(texture) };
// The uploads are followed by their data (GfxDeviceClient::WriteBufferData).
struct UploadTexture2D { enum : uint32_t { kId = 10068 }; TextureID texture; int32_t dimension; uint64_t size; int32_t width; int32_t height; int32_t format; int32_t mipCount; uint32_t uploadFlags; VEMRO_GFX_FIELDS(texture, dimension, size, width, height, format, mipCount, uploadFlags) };
struct UploadTextureSubData2D { enum : uint32_t { kId = 10069 }; TextureID texture; uint64_t size; int32_t mipLevel; int32_t x; int32_t y; int32_t width; int32_t height; int32_t format; VEMRO_GFX_FIELDS(texture, size, mipLevel, x, y, width, height, format) };
struct UploadTextureCube { enum : uint32_t { kId = 10070 }; TextureID texture; uint64_t size; uint64_t faceSize; int32_t faceWidth; int32_t format; int32_t mipCount; uint32_t uploadFlags; VEMRO_GFX_FIELDS(texture, size, faceSize, faceWidth, format, mipCount, uploadFlags) };
struct UploadTexture3D { enum : uint32_t { kId = 10071 }; TextureID texture; uint64_t size; int32_t width; int32_t height; int32_t depth; int32_t format; int32_t mipCount; uint32_t uploadFlags; VEMRO_GFX_FIELDS(texture, size, width, height, depth, format, mipCount, uploadFlags) };
struct UploadTexture2DArray { enum : uint32_t { kId = 10072 }; TextureID texture; uint64_t sliceSize; int32_t width; int32_t height; int32_t sliceCount; int32_t format; int32_t mipCount; uint32_t uploadFlags; VEMRO_GFX_FIELDS(texture, sliceSize, width, height, sliceCount, format, mipCount, uploadFlags) };
struct UploadTextureCubeArray { enum : uint32_t { kId = 10073 }; TextureID texture; uint64_t faceSize; int32_t faceWidth; int32_t cubeCount; int32_t format; int32_t mipCount; uint32_t uploadFlags; VEMRO_GFX_FIELDS(texture, faceSize, faceWidth, cubeCount, format, mipCount, uploadFlags) };
struct DeleteTexture { enum : uint32_t { kId = 10074 }; TextureID texture; VEMRO_GFX_FIELDS(texture) };
struct CreateSparseTexture { enum : uint32_t { kId = 10075 }; TextureID texture; int32_t width; int32_t height; int32_t format; int32_t mipCount; int32_t* outTileWidth; int32_t* outTileHeight; VEMRO_GFX_FIELDS(texture, width, height, format, mipCount, outTileWidth, outTileHeight) };
// Followed by the data when size is not 0.
struct UploadSparseTextureTile { enum : uint32_t { kId = 10076 }; TextureID texture; int32_t tileX; int32_t tileY; int32_t mip; uint64_t size; int32_t stride; VEMRO_GFX_FIELDS(texture, tileX, tileY, mip, size, stride) };
struct CopyTexture { enum : uint32_t { kId = 10077 }; TextureID source; TextureID destination; VEMRO_GFX_FIELDS(source, destination) };
struct CopyTextureElement { enum : uint32_t { kId = 10078 }; TextureID source; int32_t sourceElement; int32_t sourceMip; TextureID destination; int32_t destinationElement; int32_t destinationMip; VEMRO_GFX_FIELDS(source, sourceElement, sourceMip, destination, destinationElement, destinationMip) };
struct CopyTextureRegion { enum : uint32_t { kId = 10079 }; TextureID source; int32_t sourceValues[6]; TextureID destination; int32_t destinationValues[4]; VEMRO_GFX_FIELDS(source, sourceValues, destination, destinationValues) };
struct GenerateMips { enum : uint32_t { kId = 10065 }; TextureID texture; VEMRO_GFX_FIELDS(texture) };
// The name operations are followed by the name, n bytes with its terminating zero.
struct SetTextureName { enum : uint32_t { kId = 10176 }; TextureID texture; uint32_t length; VEMRO_GFX_FIELDS(texture, length) };
struct SetRenderSurfaceName { enum : uint32_t { kId = 10177 }; ClientRenderSurface* surface; uint32_t length; VEMRO_GFX_FIELDS(surface, length) };
struct SetBufferName { enum : uint32_t { kId = 10178 }; ThreadedBuffer* buffer; uint32_t length; VEMRO_GFX_FIELDS(buffer, length) };
struct SetGpuProgramName { enum : uint32_t { kId = 10179 }; GpuProgram* program; uint32_t length; VEMRO_GFX_FIELDS(program, length) };

// Buffers, geometry and draws.
struct CreateBuffer { enum : uint32_t { kId = 10107 }; ThreadedBuffer* buffer; bool hasData; uint32_t mode; VEMRO_GFX_FIELDS(buffer, hasData, mode) };
struct DeleteBuffer { enum : uint32_t { kId = 10108 }; ThreadedBuffer* buffer; VEMRO_GFX_FIELDS(buffer) };
struct UpdateBuffer { enum : uint32_t { kId = 10109 }; ThreadedBuffer* buffer; uint64_t size; bool hasData; VEMRO_GFX_FIELDS(buffer, size, hasData) };
struct EndBufferWrite { enum : uint32_t { kId = 10110 }; ThreadedBuffer* buffer; uint64_t offset; uint64_t size; VEMRO_GFX_FIELDS(buffer, offset, size) };
// Followed by streamCount x StreamRecord, then rangeCount x 32-byte DrawBuffersRange.
struct DrawBuffers { enum : uint32_t { kId = 10112 }; ThreadedBuffer* indexBuffer; int32_t streamCount; int32_t rangeCount; ThreadedVertexDeclaration* declaration; uint32_t channelMask; VEMRO_GFX_FIELDS(indexBuffer, streamCount, rangeCount, declaration, channelMask) };
struct DrawBuffersIndirect { enum : uint32_t { kId = 10113 }; ThreadedBuffer* indexBuffer; int32_t streamCount; ThreadedVertexDeclaration* declaration; int32_t topology; ComputeBufferID argsBuffer; uint32_t argsOffset; uint32_t channelMask; VEMRO_GFX_FIELDS(indexBuffer, streamCount, declaration, topology, argsBuffer, argsOffset, channelMask) };
struct StreamRecord { ThreadedBuffer* buffer; uint32_t stride; uint32_t padding; };
static_assert(sizeof(StreamRecord) == 16, "a stream travels as a 16-byte record");
struct DrawNullGeometry { enum : uint32_t { kId = 10162 }; int32_t topology; int32_t vertexCount; int32_t instanceCount; VEMRO_GFX_FIELDS(topology, vertexCount, instanceCount) };
struct DrawNullGeometryIndirect { enum : uint32_t { kId = 10163 }; int32_t topology; ComputeBufferID argsBuffer; uint32_t argsOffset; VEMRO_GFX_FIELDS(topology, argsBuffer, argsOffset) };
struct DrawIndexedNullGeometry { enum : uint32_t { kId = 10164 }; int32_t topology; ThreadedBuffer* indexBuffer; int32_t indexCount; int32_t instanceCount; int32_t baseVertex; VEMRO_GFX_FIELDS(topology, indexBuffer, indexCount, instanceCount, baseVertex) };
struct DrawIndexedNullGeometryIndirect { enum : uint32_t { kId = 10165 }; int32_t topology; ThreadedBuffer* indexBuffer; ComputeBufferID argsBuffer; uint32_t argsOffset; VEMRO_GFX_FIELDS(topology, indexBuffer, argsBuffer, argsOffset) };
struct EndGeometryJobFrame { enum : uint32_t { kId = 10039 }; VEMRO_GFX_NO_FIELDS };
struct ReleaseGeometryJobHandle { enum : uint32_t { kId = 10040 }; uint32_t handle; VEMRO_GFX_FIELDS(handle) };
// Followed by count x GeometryJobInstruction (their buffers are the client's wrappers).
struct RunGeometryJobs { enum : uint32_t { kId = 10041 }; GeometryJobFunc function; uint32_t count; VEMRO_GFX_FIELDS(function, count) };
struct RunDynamicVBOGeometryJobs { enum : uint32_t { kId = 10042 }; DynamicVBOGeometryJobFunc function; DynamicVBOGeometryJobCompletionFunc completion; int32_t (*postFunction)(const JobFence&, int32_t); DynamicVBOGeometryJobDesc* descriptors; uint32_t count; int32_t topology; DynamicChunkRef* outChunk; VEMRO_GFX_FIELDS(function, completion, postFunction, descriptors, count, topology, outChunk) };
struct BeginDynamicBatching { enum : uint32_t { kId = 10044 }; uint32_t shaderChannels; uint32_t availableChannels; uint32_t vertexStride; ThreadedVertexDeclaration* declaration; uint32_t maxVertices; uint32_t maxIndices; int32_t topology; VEMRO_GFX_FIELDS(shaderChannels, availableChannels, vertexStride, declaration, maxVertices, maxIndices, topology) };
struct DynamicBatchMesh { enum : uint32_t { kId = 10045 }; Matrix4x4f worldMatrix; VertexSourceRecord vertices; uint32_t firstVertex; uint32_t vertexCount; const uint16_t* indices; uint32_t indexCount; uint32_t meshFlags; uint32_t extra; VEMRO_GFX_FIELDS(worldMatrix, vertices, firstVertex, vertexCount, indices, indexCount, meshFlags, extra) };
struct EndDynamicBatching { enum : uint32_t { kId = 10046 }; int32_t transformType; VEMRO_GFX_FIELDS(transformType) };
struct RecordSetPassCall { enum : uint32_t { kId = 10047 }; VEMRO_GFX_NO_FIELDS };
struct ReleaseThreadSharedObject { enum : uint32_t { kId = 10048 }; const ThreadSharedObject* object; VEMRO_GFX_FIELDS(object) };
struct ReleaseSharedTextureData { enum : uint32_t { kId = 10049 }; SharedTextureData* data; VEMRO_GFX_FIELDS(data) };
struct ReleaseAsyncCommandArg { enum : uint32_t { kId = 10050 }; AsyncCommandArg* argument; VEMRO_GFX_FIELDS(argument) };
// The dynamic-VBO chunk is followed by the streamed vertex bytes (vertexCount x stride) and, when
// indexCount is not 0, the streamed index bytes.
struct DynamicVBOChunkData { enum : uint32_t { kId = 10114 }; uint32_t stride; uint32_t vertexCount; uint32_t indexCount; int32_t topology; DynamicChunkRef chunk; VEMRO_GFX_FIELDS(stride, vertexCount, indexCount, topology, chunk) };
// Followed by paramCount x 20-byte ChunkDrawRange.
struct DynamicVBODraw { enum : uint32_t { kId = 10115 }; uint32_t shaderChannels; uint32_t availableChannels; ThreadedVertexDeclaration* declaration; DynamicChunkRef chunk; uint32_t paramCount; VEMRO_GFX_FIELDS(shaderChannels, availableChannels, declaration, chunk, paramCount) };
struct SetDynamicVBOFrame { enum : uint32_t { kId = 10116 }; uint32_t frame; VEMRO_GFX_FIELDS(frame) };
struct CreateGPUSkinPoseBuffer { enum : uint32_t { kId = 10051 }; ThreadedGPUSkinPoseBuffer* poseBuffer; VEMRO_GFX_FIELDS(poseBuffer) };
struct DeleteGPUSkinPoseBuffer { enum : uint32_t { kId = 10052 }; ThreadedGPUSkinPoseBuffer* poseBuffer; VEMRO_GFX_FIELDS(poseBuffer) };
struct UpdateSkinPoseBuffer { enum : uint32_t { kId = 10053 }; ThreadedGPUSkinPoseBuffer* poseBuffer; const Matrix4x4f* poses; int32_t count; VEMRO_GFX_FIELDS(poseBuffer, poses, count) };
struct SkinOnGPU { enum : uint32_t { kId = 10054 }; ThreadedBuffer* source; uint32_t sourceStride; ThreadedBuffer* destination; ThreadedGPUSkinPoseBuffer* poseBuffer; int32_t bonesPerVertex; VEMRO_GFX_FIELDS(source, sourceStride, destination, poseBuffer, bonesPerVertex) };

// Render surfaces and frames.
struct AllocRenderSurface { enum : uint32_t { kId = 10127 }; ClientRenderSurface* surface; bool colorSurface; VEMRO_GFX_FIELDS(surface, colorSurface) };
struct CopyRenderSurfaceDesc { enum : uint32_t { kId = 10128 }; ClientRenderSurface* destination; const ClientRenderSurface* source; VEMRO_GFX_FIELDS(destination, source) };
struct DeallocRenderSurface { enum : uint32_t { kId = 10129 }; ClientRenderSurface* surface; VEMRO_GFX_FIELDS(surface) };
struct CreateColorSurfacePlatform { enum : uint32_t { kId = 10055 }; ClientRenderSurface* surface; int32_t format; VEMRO_GFX_FIELDS(surface, format) };
struct CreateDepthSurfacePlatform { enum : uint32_t { kId = 10056 }; ClientRenderSurface* surface; int32_t format; VEMRO_GFX_FIELDS(surface, format) };
struct AliasRenderSurfacePlatform { enum : uint32_t { kId = 10057 }; ClientRenderSurface* surface; TextureID sourceTexture; VEMRO_GFX_FIELDS(surface, sourceTexture) };
struct DestroyRenderSurfacePlatform { enum : uint32_t { kId = 10058 }; ClientRenderSurface* surface; VEMRO_GFX_FIELDS(surface) };
struct DiscardContents { enum : uint32_t { kId = 10059 }; ClientRenderSurface* surface; VEMRO_GFX_FIELDS(surface) };
struct SetRenderTargets { enum : uint32_t { kId = 10060 }; RenderTargetSetup setup; VEMRO_GFX_FIELDS(setup) };
static_assert(sizeof(RenderTargetSetup) == 96, "nine surface pointers and five 32-bit values, padded");
struct ResolveColorSurface { enum : uint32_t { kId = 10061 }; ClientRenderSurface* source; ClientRenderSurface* destination; VEMRO_GFX_FIELDS(source, destination) };
struct ResolveDepthIntoTexture { enum : uint32_t { kId = 10062 }; ClientRenderSurface* color; ClientRenderSurface* depth; VEMRO_GFX_FIELDS(color, depth) };
struct SetBackBufferColorDepthSurface { enum : uint32_t { kId = 10063 }; ClientRenderSurface* color; ClientRenderSurface* depth; VEMRO_GFX_FIELDS(color, depth) };
struct SetSurfaceFlags { enum : uint32_t { kId = 10064 }; ClientRenderSurface* surface; uint32_t flags; uint32_t keepFlags; VEMRO_GFX_FIELDS(surface, flags, keepFlags) };
struct GrabIntoRenderTexture { enum : uint32_t { kId = 10096 }; ClientRenderSurface* color; ClientRenderSurface* depth; int32_t x; int32_t y; int32_t width; int32_t height; VEMRO_GFX_FIELDS(color, depth, x, y, width, height) };
struct SetActiveContext { enum : uint32_t { kId = 10097 }; void* context; ClientRenderSurface* backColor; ClientRenderSurface* backDepth; VEMRO_GFX_FIELDS(context, backColor, backDepth) };
struct BeginFrame { enum : uint32_t { kId = 10080 }; VEMRO_GFX_NO_FIELDS };
struct EndFrame { enum : uint32_t { kId = 10081 }; VEMRO_GFX_NO_FIELDS };
struct PresentFrame { enum : uint32_t { kId = 10082 }; bool signalPresent; int32_t syncArgument; uint32_t presentCount; uint64_t displayFrame; VEMRO_GFX_FIELDS(signalPresent, syncArgument, presentCount, displayFrame) };
struct FlushCommands { enum : uint32_t { kId = 10084 }; VEMRO_GFX_NO_FIELDS };
struct FinishCommands { enum : uint32_t { kId = 10085 }; VEMRO_GFX_NO_FIELDS };
struct InsertCPUFence { enum : uint32_t { kId = 10086 }; VEMRO_GFX_NO_FIELDS };
struct CaptureScreenshot { enum : uint32_t { kId = 10094 }; int32_t left; int32_t bottom; int32_t width; int32_t height; uint8_t* pixels; bool* result; VEMRO_GFX_FIELDS(left, bottom, width, height, pixels, result) };
struct ReadbackImage { enum : uint32_t { kId = 10095 }; const ImageView* image; int32_t values[6]; bool* result; VEMRO_GFX_FIELDS(image, values, result) };
struct AcquireDeviceThread { enum : uint32_t { kId = 10130 }; VEMRO_GFX_NO_FIELDS };
struct ReleaseDeviceThread { enum : uint32_t { kId = 10131 }; VEMRO_GFX_NO_FIELDS };
struct Quit { enum : uint32_t { kId = 10106 }; VEMRO_GFX_NO_FIELDS };

// Statistics, immediate mode, plug-ins, VR.
struct ResetFrameStats { enum : uint32_t { kId = 10098 }; VEMRO_GFX_NO_FIELDS };
struct BeginFrameStats { enum : uint32_t { kId = 10099 }; VEMRO_GFX_NO_FIELDS };
struct EndFrameStats { enum : uint32_t { kId = 10100 }; VEMRO_GFX_NO_FIELDS };
struct SaveDrawStats { enum : uint32_t { kId = 10101 }; VEMRO_GFX_NO_FIELDS };
struct RestoreDrawStats { enum : uint32_t { kId = 10102 }; VEMRO_GFX_NO_FIELDS };
struct SynchronizeStats { enum : uint32_t { kId = 10103 }; VEMRO_GFX_NO_FIELDS };
struct ImmediateVertex { enum : uint32_t { kId = 10087 }; float x; float y; float z; VEMRO_GFX_FIELDS(x, y, z) };
struct ImmediateNormal { enum : uint32_t { kId = 10088 }; float x; float y; float z; VEMRO_GFX_FIELDS(x, y, z) };
struct ImmediateColor { enum : uint32_t { kId = 10089 }; float r; float g; float b; float a; VEMRO_GFX_FIELDS(r, g, b, a) };
struct ImmediateTexCoordAll { enum : uint32_t { kId = 10090 }; float x; float y; float z; VEMRO_GFX_FIELDS(x, y, z) };
struct ImmediateTexCoord { enum : uint32_t { kId = 10091 }; int32_t unit; float x; float y; float z; VEMRO_GFX_FIELDS(unit, x, y, z) };
struct ImmediateBegin { enum : uint32_t { kId = 10092 }; int32_t topology; uint32_t channelMask; VEMRO_GFX_FIELDS(topology, channelMask) };
struct ImmediateEnd { enum : uint32_t { kId = 10093 }; VEMRO_GFX_NO_FIELDS };
struct SendEventToAllPlugins { enum : uint32_t { kId = 10141 }; int32_t eventId; VEMRO_GFX_FIELDS(eventId) };
struct InvokePluginCallback { enum : uint32_t { kId = 10142 }; GfxPluginRenderEventFunc callback; int32_t eventId; VEMRO_GFX_FIELDS(callback, eventId) };
struct SetStereoTarget { enum : uint32_t { kId = 10168 }; int32_t eye; VEMRO_GFX_FIELDS(eye) };
struct EndStereoRendering { enum : uint32_t { kId = 10169 }; VEMRO_GFX_NO_FIELDS };
struct SetSinglePassStereo { enum : uint32_t { kId = 10170 }; int32_t mode; VEMRO_GFX_FIELDS(mode) };
struct SendVRDeviceEvent { enum : uint32_t { kId = 10171 }; int32_t eventCode; int64_t value; VEMRO_GFX_FIELDS(eventCode, value) };
struct SetActiveDisplay { enum : uint32_t { kId = 10180 }; uint32_t display; VEMRO_GFX_FIELDS(display) };
struct AsyncResourceUpload { enum : uint32_t { kId = 10181 }; int32_t timeSliceMs; uint32_t bufferSize; int32_t flags; VEMRO_GFX_FIELDS(timeSliceMs, bufferSize, flags) };
struct SyncAsyncResourceUpload { enum : uint32_t { kId = 10182 }; int32_t flags; AsyncUploadRequest request; uint32_t fenceValue; uint32_t bufferSize; VEMRO_GFX_FIELDS(flags, request, fenceValue, bufferSize) };

// Compute.
// Followed by the streamed data.
struct SetComputeBufferData { enum : uint32_t { kId = 10143 }; ComputeBufferID buffer; uint64_t size; uint64_t offset; VEMRO_GFX_FIELDS(buffer, size, offset) };
struct GetComputeBufferData { enum : uint32_t { kId = 10144 }; ComputeBufferID buffer; uint64_t size; uint64_t offset; void* destination; VEMRO_GFX_FIELDS(buffer, size, offset, destination) };
struct SetComputeBufferCounterValue { enum : uint32_t { kId = 10145 }; ComputeBufferID buffer; uint32_t value; VEMRO_GFX_FIELDS(buffer, value) };
struct CopyComputeBufferCount { enum : uint32_t { kId = 10146 }; ComputeBufferID source; ComputeBufferID destination; uint32_t offset; VEMRO_GFX_FIELDS(source, destination, offset) };
struct SetRandomWriteTargetTexture { enum : uint32_t { kId = 10147 }; int32_t index; TextureID texture; VEMRO_GFX_FIELDS(index, texture) };
struct SetRandomWriteTargetBuffer { enum : uint32_t { kId = 10148 }; int32_t index; ComputeBufferID buffer; VEMRO_GFX_FIELDS(index, buffer) };
struct ClearRandomWriteTargets { enum : uint32_t { kId = 10149 }; VEMRO_GFX_NO_FIELDS };
// Followed by the streamed program code.
struct CreateComputeProgram { enum : uint32_t { kId = 10150 }; ClientComputeProgram* program; uint64_t size; VEMRO_GFX_FIELDS(program, size) };
struct DestroyComputeProgram { enum : uint32_t { kId = 10151 }; ClientComputeProgram* program; VEMRO_GFX_FIELDS(program) };
// Names the caller's kernel, constant-buffer list and resolved list, which the worker fills while the
// caller waits for the reply; a null kernel asks for the form with the program alone.
struct ResolveComputeProgramResources { enum : uint32_t { kId = 10152 }; ClientComputeProgram* program; ComputeShaderKernel* kernel; dynamic_array<ComputeShaderCB>* constantBuffers; dynamic_array<ComputeUniformDesc>* resolved; bool refresh; VEMRO_GFX_FIELDS(program, kernel, constantBuffers, resolved, refresh) };
// Followed by the uniform's bytes as buffer data (WriteBufferData, not shared).
struct SetComputeUniform { enum : uint32_t { kId = 10166 }; ClientComputeProgram* program; ComputeUniformDesc uniform; uint64_t size; VEMRO_GFX_FIELDS(program, uniform, size) };
// The three constant-buffer commands are followed by count handle pointers.
struct CreateComputeConstantBuffers { enum : uint32_t { kId = 10153 }; uint32_t count; VEMRO_GFX_FIELDS(count) };
struct DestroyComputeConstantBuffers { enum : uint32_t { kId = 10154 }; uint32_t count; VEMRO_GFX_FIELDS(count) };
struct CreateComputeBuffer { enum : uint32_t { kId = 10155 }; ComputeBufferID buffer; uint64_t count; uint64_t stride; uint32_t flags; VEMRO_GFX_FIELDS(buffer, count, stride, flags) };
struct DestroyComputeBuffer { enum : uint32_t { kId = 10156 }; ComputeBufferID buffer; VEMRO_GFX_FIELDS(buffer) };
// Followed by count entries {ClientConstantBuffer* (may be null), int32 bind point, uint32 size,
// uint32 source offset}, the data size (64-bit) and the data as buffer data (not shared).
struct UpdateComputeConstantBuffers { enum : uint32_t { kId = 10157 }; uint32_t count; uint32_t changedMask; VEMRO_GFX_FIELDS(count, changedMask) };
struct ComputeConstantBufferEntry { ClientConstantBuffer* buffer; int32_t bindPoint; uint32_t size; uint32_t offset; VEMRO_GFX_FIELDS(buffer, bindPoint, size, offset) };
struct SetComputeProgram { enum : uint32_t { kId = 10158 }; ClientComputeProgram* program; VEMRO_GFX_FIELDS(program) };
// Followed by the tables, each only when its count is not 0: texture IDs, units and sampler modes
// (32-bit each); buffer IDs and bindings (32-bit), counters (64-bit); output buffer IDs, texture IDs
// and bindings (32-bit), counters (64-bit).
struct UpdateComputeResources { enum : uint32_t { kId = 10159 }; uint32_t textureCount; uint32_t bufferCount; uint32_t outputCount; VEMRO_GFX_FIELDS(textureCount, bufferCount, outputCount) };
struct DispatchComputeProgram { enum : uint32_t { kId = 10160 }; ClientComputeProgram* program; uint32_t x; uint32_t y; uint32_t z; VEMRO_GFX_FIELDS(program, x, y, z) };
struct DispatchComputeProgramIndirect { enum : uint32_t { kId = 10161 }; ClientComputeProgram* program; ComputeBufferID argsBuffer; uint32_t argsOffset; VEMRO_GFX_FIELDS(program, argsBuffer, argsOffset) };

// Display lists. CallDisplayList is followed by the list's patch values.
struct CallDisplayList { enum : uint32_t { kId = 10117 }; ThreadedDisplayList* list; VEMRO_GFX_FIELDS(list) };
struct EndDisplayList { enum : uint32_t { kId = 10118 }; VEMRO_GFX_NO_FIELDS };

// clang-format on

// Every command the writer and the reader know, so that a test can walk the whole id range.
template <class... Commands>
struct CommandList
{
    static constexpr uint32_t kIds[] = {Commands::kId...};
    static constexpr size_t kCount = sizeof...(Commands);
};
using AllCommands = CommandList<
    InvalidateState, SetMaxBufferedFrames, Clear, SetUserBackfaceMode, SetForceCullMode,
    SetInvertProjectionMatrix, BlendBarrier, CreateBlendState, CreateDepthState, CreateStencilState,
    CreateRasterState, SetBlendState, SetDepthState, SetStencilState, SetRasterState, SetSRGBWrite,
    SetWorldMatrix, SetViewMatrix, SetProjectionMatrix, UpdateViewProjectionMatrix, SetWorldWindingFlip,
    SetViewport, SetScissorRect, DisableScissor, SetGlobalDepthBias, SetWireframe, SetTextures,
    SetTextureParams, SetShaderPropertiesCopied, SetShaderPropertiesShared, SetShadersMainThread,
    DestroySubProgram, UpdateConstantBuffer, DestroyGpuProgram, CreateGpuProgram, RegisterNativeTexture,
    UnregisterNativeTexture, UploadTexture2D, UploadTextureSubData2D, UploadTextureCube, UploadTexture3D,
    UploadTexture2DArray, UploadTextureCubeArray, DeleteTexture, CreateSparseTexture, UploadSparseTextureTile,
    CopyTexture, CopyTextureElement, CopyTextureRegion, GenerateMips, SetTextureName, SetRenderSurfaceName,
    SetBufferName, SetGpuProgramName, CreateBuffer, DeleteBuffer, UpdateBuffer, EndBufferWrite, DrawBuffers,
    DrawBuffersIndirect, DrawNullGeometry, DrawNullGeometryIndirect, DrawIndexedNullGeometry,
    DrawIndexedNullGeometryIndirect, EndGeometryJobFrame, ReleaseGeometryJobHandle, RunGeometryJobs,
    RunDynamicVBOGeometryJobs, BeginDynamicBatching, DynamicBatchMesh, EndDynamicBatching, RecordSetPassCall,
    ReleaseThreadSharedObject, ReleaseSharedTextureData, ReleaseAsyncCommandArg, DynamicVBOChunkData,
    DynamicVBODraw, SetDynamicVBOFrame, CreateGPUSkinPoseBuffer, DeleteGPUSkinPoseBuffer,
    UpdateSkinPoseBuffer, SkinOnGPU, AllocRenderSurface, CopyRenderSurfaceDesc, DeallocRenderSurface,
    CreateColorSurfacePlatform, CreateDepthSurfacePlatform, AliasRenderSurfacePlatform,
    DestroyRenderSurfacePlatform, DiscardContents, SetRenderTargets, ResolveColorSurface,
    ResolveDepthIntoTexture, SetBackBufferColorDepthSurface, SetSurfaceFlags, GrabIntoRenderTexture,
    SetActiveContext, BeginFrame, EndFrame, PresentFrame, FlushCommands, FinishCommands, InsertCPUFence,
    CaptureScreenshot, ReadbackImage, AcquireDeviceThread, ReleaseDeviceThread, Quit, ResetFrameStats,
    BeginFrameStats, EndFrameStats, SaveDrawStats, RestoreDrawStats, SynchronizeStats, ImmediateVertex,
    ImmediateNormal, ImmediateColor, ImmediateTexCoordAll, ImmediateTexCoord, ImmediateBegin, ImmediateEnd,
    SendEventToAllPlugins, InvokePluginCallback, SetStereoTarget, EndStereoRendering, SetSinglePassStereo,
    SendVRDeviceEvent, SetActiveDisplay, AsyncResourceUpload, SyncAsyncResourceUpload, SetComputeBufferData,
    GetComputeBufferData, SetComputeBufferCounterValue, CopyComputeBufferCount, SetRandomWriteTargetTexture,
    SetRandomWriteTargetBuffer, ClearRandomWriteTargets, CreateComputeProgram, DestroyComputeProgram,
    ResolveComputeProgramResources, SetComputeUniform, CreateComputeConstantBuffers, DestroyComputeConstantBuffers,
    CreateComputeBuffer, DestroyComputeBuffer, UpdateComputeConstantBuffers, SetComputeProgram,
    UpdateComputeResources, DispatchComputeProgram, DispatchComputeProgramIndirect, CallDisplayList,
    EndDisplayList>;
} // namespace GfxCmd
