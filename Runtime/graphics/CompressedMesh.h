#pragma once
// The compressed stored form of a mesh's vertices, indices and bone weights: every value
// quantised into bit-packed arrays. Compression levels 1 to 3 trade precision for size.
//
// A record comes from a file: Decompress checks every count, bit size and byte array before it
// touches the mesh, and a record that fails leaves the mesh as it was.
#include <cstdint>

#include "Runtime/animation/PackedBitVector.h"
#include "Runtime/graphics/VertexData.h"

class SharedMeshData;

enum
{
    kMeshCompressionOff = 0,
    kMeshCompressionHighest = 3,
    kMaxCompressedMeshVertices = 65535, // indices are 16-bit
    kMaxCompressedMeshIndices = 1 << 26,
    kCompressedWeightSteps = 31,
};

// Bits per value of one compression level.
struct MeshCompressionSettings
{
    int positions;
    int normals; // normals and tangents
    int texCoords;
    int colors;
};
extern const MeshCompressionSettings kMeshCompressionSettings[kMeshCompressionHighest + 1];

// The settings a stored level is written with: above the highest level, the highest.
const MeshCompressionSettings& GetMeshCompressionSettings(int level) noexcept;

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;

    // Fills an empty record from the mesh's vertices (any convertible channel format), indices and
    // bone weights.
    static void Compress(CompressedMesh& record, const SharedMeshData& mesh,
                         const MeshCompressionSettings& settings) noexcept;
    // Rebuilds the mesh's indices, vertices (in the given stream layout) and bone weights. A record
    // that fails the checks logs "Corrupt compressed mesh", returns false and changes nothing.
    // The caller makes the mesh's data its own first.
    static bool Decompress(const CompressedMesh& record, SharedMeshData& mesh,
                           const uint32_t streamLayout[kMaxVertexStreams]) noexcept;
    // The counts agree with each other (the older, lenient check).
    static bool IsValid(const CompressedMesh& record) noexcept;
    // IsValid, and nothing the decoder would read lies outside the stored bytes.
    static bool IsReadable(const CompressedMesh& record) noexcept;

    void Clear() noexcept;

    static const char* GetTypeString() noexcept { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};

// One texture-coordinate channel (k = 0..3) as n x dimension floats, converted from its format.
void CopyTexCoordChannelToFloats(const VertexData& vertices, int texCoord, float* destination,
                                 int dimension) noexcept;
// Four floats per vertex: colour bytes / 255, any other format converted.
void GetMeshColorsAsFloats(const VertexData& vertices, float* destination) noexcept;
