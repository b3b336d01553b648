#pragma once
// Hand-written type trees and values of the records a stored mesh is made of ("VertexData",
// "ChannelInfo", "CompressedMesh" and its two "PackedBitVector" kinds, "SubMesh", "BoneInfluence",
// "Matrix4x4f"), and a bit packer of the builder's own. Nothing here calls the engine's transfers or
// its packer: the trees and bytes are the oracle the engine's readers are checked against.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace sfbuild
{
// Each appends the field `name` at `depth` (its children deeper) to `nodes`.
void AddVertexDataTree(TreeNodes& nodes, const char* name, int depth, uint32_t flags = 0);
void AddPackedFloatTree(TreeNodes& nodes, const char* name, int depth);
void AddPackedIntTree(TreeNodes& nodes, const char* name, int depth);
void AddCompressedMeshTree(TreeNodes& nodes, const char* name, int depth, uint32_t flags = 0);
// Version 2 has "topology"; version 1 "isTriStrip".
void AddSubMeshTree(TreeNodes& nodes, const char* name, int depth, int version);
void AddBoneInfluenceTree(TreeNodes& nodes, const char* name, int depth);
void AddMatrixTree(TreeNodes& nodes, const char* name, int depth);

// A whole tree whose root is the record itself ("Base"), indices numbered and the descendant-align
// flag set on every ancestor of an aligned node.
TreeNodes RecordTree(void (*add)(TreeNodes&, const char*, int, uint32_t));
void FinishTree(TreeNodes& nodes);

// Bits of consecutive items, each item's low bits first, bytes filled from their low bit.
std::vector<uint8_t> PackBitsLowFirst(const std::vector<uint32_t>& items, int bitSize);

// Values of the records.
struct StoredChannel
{
    int stream, offset, format, dimension;
};
Value VertexDataValue(uint32_t mask, uint32_t vertexCount, const std::vector<StoredChannel>& channels,
                      const std::vector<uint8_t>& bytes);
// Floats quantised over their range with bitSize bits per value.
Value PackedFloatValue(const std::vector<float>& values, int bitSize);
// Integers with the bits of the largest.
Value PackedIntValue(const std::vector<uint32_t>& values);
Value EmptyPackedFloat();
Value EmptyPackedInt();

// The bytes of floats in a byte order.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values, bool bigEndian);
} // namespace sfbuild

namespace sfbuild
{
// Three vertices: positions (float 3) and first texture coordinates (float 2) in stream 0, colours
// (four bytes) in stream 1, as a "VertexData" record in the given byte order.
extern const float kSampleVertexFloats[3][5];
extern const uint8_t kSampleVertexColors[3][4];
std::vector<uint8_t> SampleVertexDataBytes(bool bigEndian);

// A quad of four vertices: positions, first texture coordinates, normals with signs, colours,
// two triangles and bone weights of one, two, four and one bones, as a "CompressedMesh" record.
extern const float kSampleQuadPositions[4][3];
extern const uint32_t kSampleQuadWeightItems[7];
extern const uint32_t kSampleQuadBoneIndices[8];
std::vector<uint8_t> SampleCompressedMeshBytes(bool bigEndian);
} // namespace sfbuild

namespace sfbuild
{
void AddBlendShapeDataTree(TreeNodes& nodes, const char* name, int depth);
// A whole stored mesh of class version 8, or the version-5 form with the vertex arrays
// ("m_Vertices", "m_UV", "m_Normals") in place of "m_VertexData".
TreeNodes MeshTree();
TreeNodes MeshVersion5Tree();
// A version-8 mesh of four positions (float 3), one sub-mesh of two triangles, one bind pose with
// the translation (7, 8, 9), bone weights, and the given compression level (0: plain fields;
// above: only the compressed record, built with the builder's own packer).
std::vector<uint8_t> SampleMeshBytes(bool bigEndian, int compression);
extern const float kSampleMeshPositions[4][3];
} // namespace sfbuild
