#pragma once
// Immediate drawing: vertices go straight into a mapped chunk of the device's dynamic buffer and
// are drawn with the current GPU programs when the primitive ends; a primitive longer than a
// chunk is drawn in pieces, and strips carry their last vertices into the next piece. Only the
// thread that owns the device calls these operations.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/graphics/DynamicVBO.h"

class GfxDevice;
class VertexFormat;

// One vertex as written (88 bytes): position, normal, colour, four texture coordinates of three.
struct ImmediateVertex
{
    Vector3f position;     // offset 0
    Vector3f normal;       // offset 12
    ColorRGBAf color;      // offset 24
    Vector3f texCoords[4]; // offsets 40, 52, 64, 76
};
static_assert(sizeof(ImmediateVertex) == 88, "the immediate vertex layout is 88 bytes");

enum
{
    kImmediateVertexSize = 88,
    kImmediateVerticesPerChunk = 768,
    kImmediateDefaultChannels = 127, // channels 0..6: no tangent
};

struct ImmediateModeData
{
    explicit ImmediateModeData(GfxDevice& owner) noexcept;

    GfxDevice* device;
    uint32_t channelMask;
    const VertexFormat* vertexFormat; // the fixed layout above, shared
    uint8_t* writePtr;                // null while no primitive is open
    DynamicChunkRef chunk;
    ImmediateVertex current;
    ImmediateVertex saved; // carried into the next chunk of a strip
    GfxPrimitiveType topology;
    uint32_t vertexCount; // vertices in the current chunk
    bool skipProgramCheck;

    // Position and normal 0, colour white, texture coordinates 0.
    void ResetCurrentVertex() noexcept;
};

// The layout of ImmediateVertex as channel entries.
const struct VertexChannelLayout& GetImmediateVertexLayout() noexcept;
// Primitives of n vertices of a topology, as immediate drawing counts them.
uint32_t GetImmediatePrimitiveCount(GfxPrimitiveType topology, uint32_t vertexCount) noexcept;
