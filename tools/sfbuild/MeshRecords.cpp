#include "tools/sfbuild/MeshRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sfbuild
{
namespace
{
void Add(TreeNodes& nodes, const char* type, const char* name, int32_t size, int depth, uint32_t flags = 0,
         uint8_t isArray = 0, int16_t version = 1)
{
    TreeNode node = FieldNode(type, name, size, depth, flags, version);
    node.isArray = isArray;
    nodes.push_back(node);
}

void AddByteArray(TreeNodes& nodes, const char* name, int depth, uint32_t flags)
{
    Add(nodes, "vector", name, -1, depth, flags);
    Add(nodes, "Array", "Array", -1, depth + 1, 0, 1);
    Add(nodes, "int", "size", 4, depth + 2);
    Add(nodes, "UInt8", "data", 1, depth + 2);
}

Value Bytes(const std::vector<uint8_t>& bytes)
{
    std::vector<Value> list;
    for (uint8_t b : bytes)
        list.push_back(Value::Int(b));
    return Value::List(list);
}
} // namespace

void AddVertexDataTree(TreeNodes& nodes, const char* name, int depth, uint32_t flags)
{
    Add(nodes, "VertexData", name, -1, depth, flags);
    Add(nodes, "int", "m_CurrentChannels", 4, depth + 1, kInternal);
    Add(nodes, "unsigned int", "m_VertexCount", 4, depth + 1, kInternal);
    // The type-tree generator hands a field's flags down to its children, and the element must
    // carry none, so the channel array itself carries none either.
    Add(nodes, "vector", "m_Channels", -1, depth + 1);
    Add(nodes, "Array", "Array", -1, depth + 2, 0, 1);
    Add(nodes, "int", "size", 4, depth + 3);
    Add(nodes, "ChannelInfo", "data", 4, depth + 3);
    for (const char* field : {"stream", "offset", "format", "dimension"})
        Add(nodes, "UInt8", field, 1, depth + 4, kInternal);
    Add(nodes, "TypelessData", "m_DataSize", -1, depth + 1, kInternal | kAlignAfter, 1);
    Add(nodes, "int", "size", 4, depth + 2, kInternal);
    Add(nodes, "UInt8", "data", 1, depth + 2, kInternal);
}

void AddPackedFloatTree(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "PackedBitVector", name, -1, depth);
    Add(nodes, "unsigned int", "m_NumItems", 4, depth + 1);
    Add(nodes, "float", "m_Range", 4, depth + 1);
    Add(nodes, "float", "m_Start", 4, depth + 1);
    AddByteArray(nodes, "m_Data", depth + 1, kAlignAfter);
    Add(nodes, "UInt8", "m_BitSize", 1, depth + 1, kAlignAfter);
}

void AddPackedIntTree(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "PackedBitVector", name, -1, depth);
    Add(nodes, "unsigned int", "m_NumItems", 4, depth + 1);
    AddByteArray(nodes, "m_Data", depth + 1, kAlignAfter);
    Add(nodes, "UInt8", "m_BitSize", 1, depth + 1, kAlignAfter);
}

void AddCompressedMeshTree(TreeNodes& nodes, const char* name, int depth, uint32_t flags)
{
    Add(nodes, "CompressedMesh", name, -1, depth, flags);
    AddPackedFloatTree(nodes, "m_Vertices", depth + 1);
    AddPackedFloatTree(nodes, "m_UV", depth + 1);
    AddPackedFloatTree(nodes, "m_Normals", depth + 1);
    AddPackedFloatTree(nodes, "m_Tangents", depth + 1);
    AddPackedIntTree(nodes, "m_Weights", depth + 1);
    AddPackedIntTree(nodes, "m_NormalSigns", depth + 1);
    AddPackedIntTree(nodes, "m_TangentSigns", depth + 1);
    AddPackedFloatTree(nodes, "m_FloatColors", depth + 1);
    AddPackedIntTree(nodes, "m_BoneIndices", depth + 1);
    AddPackedIntTree(nodes, "m_Triangles", depth + 1);
    Add(nodes, "unsigned int", "m_UVInfo", 4, depth + 1);
}

void AddSubMeshTree(TreeNodes& nodes, const char* name, int depth, int version)
{
    Add(nodes, "SubMesh", name, 44, depth, 0, 0, int16_t(version));
    Add(nodes, "unsigned int", "firstByte", 4, depth + 1);
    Add(nodes, "unsigned int", "indexCount", 4, depth + 1);
    if (version >= 2)
        Add(nodes, "int", "topology", 4, depth + 1);
    else
        Add(nodes, "unsigned int", "isTriStrip", 4, depth + 1);
    Add(nodes, "unsigned int", "firstVertex", 4, depth + 1);
    Add(nodes, "unsigned int", "vertexCount", 4, depth + 1);
    Add(nodes, "AABB", "localAABB", 24, depth + 1);
    for (const char* part : {"m_Center", "m_Extent"})
    {
        Add(nodes, "Vector3f", part, 12, depth + 2);
        for (const char* axis : {"x", "y", "z"})
            Add(nodes, "float", axis, 4, depth + 3);
    }
}

void AddBoneInfluenceTree(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "BoneInfluence", name, 32, depth);
    for (const char* field : {"weight[0]", "weight[1]", "weight[2]", "weight[3]"})
        Add(nodes, "float", field, 4, depth + 1);
    for (const char* field : {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"})
        Add(nodes, "int", field, 4, depth + 1);
}

void AddMatrixTree(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "Matrix4x4f", name, 64, depth);
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    for (const char* field : kNames)
        Add(nodes, "float", field, 4, depth + 1);
}

void FinishTree(TreeNodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].index = int32_t(i);
        if ((nodes[i].metaFlags & kAlignAfter) == 0)
            continue;
        // Every ancestor learns that something below it aligns.
        int depth = nodes[i].depth;
        for (size_t j = i; j-- > 0 && depth > 0;)
            if (nodes[j].depth < depth)
            {
                nodes[j].metaFlags |= kDescendantAligns;
                depth = nodes[j].depth;
            }
    }
}

TreeNodes RecordTree(void (*add)(TreeNodes&, const char*, int, uint32_t))
{
    TreeNodes nodes;
    add(nodes, "Base", 0, 0);
    FinishTree(nodes);
    return nodes;
}

std::vector<uint8_t> PackBitsLowFirst(const std::vector<uint32_t>& items, int bitSize)
{
    std::vector<uint8_t> bytes((items.size() * size_t(bitSize) + 7) / 8, 0);
    size_t bit = 0;
    for (uint32_t item : items)
        for (int b = 0; b < bitSize; ++b, ++bit)
            if ((uint64_t(item) >> b) & 1u)
                bytes[bit / 8] = uint8_t(bytes[bit / 8] | (1u << (bit % 8)));
    return bytes;
}

Value VertexDataValue(uint32_t mask, uint32_t vertexCount, const std::vector<StoredChannel>& channels,
                      const std::vector<uint8_t>& bytes)
{
    std::vector<Value> entries;
    for (const StoredChannel& c : channels)
        entries.push_back(Value::Fields({{"stream", Value::Int(c.stream)},
                                         {"offset", Value::Int(c.offset)},
                                         {"format", Value::Int(c.format)},
                                         {"dimension", Value::Int(c.dimension)}}));
    return Value::Fields({{"m_CurrentChannels", Value::Int(mask)},
                          {"m_VertexCount", Value::Int(vertexCount)},
                          {"m_Channels", Value::List(entries)},
                          {"m_DataSize", Bytes(bytes)}});
}

Value PackedFloatValue(const std::vector<float>& values, int bitSize)
{
    if (values.empty())
        return EmptyPackedFloat();
    const float lowest = *std::min_element(values.begin(), values.end());
    const float highest = *std::max_element(values.begin(), values.end());
    const double range = double(highest) - double(lowest);
    if (range == 0.0)
        bitSize = 0;
    std::vector<uint32_t> items;
    const double steps = std::ldexp(1.0, bitSize) - 1.0;
    for (float v : values)
        items.push_back(range == 0.0 ? 0u : uint32_t(std::lround((double(v) - lowest) / range * steps)));
    return Value::Fields({{"m_NumItems", Value::Int(int64_t(values.size()))},
                          {"m_Range", Value::Real(range)},
                          {"m_Start", Value::Real(lowest)},
                          {"m_Data", Bytes(PackBitsLowFirst(items, bitSize))},
                          {"m_BitSize", Value::Int(bitSize)}});
}

Value PackedIntValue(const std::vector<uint32_t>& values)
{
    int bits = 0;
    for (uint32_t v : values)
        while (bits < 32 && (v >> bits) != 0)
            ++bits;
    return Value::Fields({{"m_NumItems", Value::Int(int64_t(values.size()))},
                          {"m_Data", Bytes(PackBitsLowFirst(values, bits))},
                          {"m_BitSize", Value::Int(bits)}});
}

Value EmptyPackedFloat()
{
    return Value::Fields({});
}

Value EmptyPackedInt()
{
    return Value::Fields({});
}

std::vector<uint8_t> FloatBytes(const std::vector<float>& values, bool bigEndian)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint8_t b[4];
        std::memcpy(b, &values[i], 4);
        if (bigEndian)
            std::reverse(b, b + 4);
        std::memcpy(bytes.data() + 4 * i, b, 4);
    }
    return bytes;
}
} // namespace sfbuild

namespace sfbuild
{
const float kSampleVertexFloats[3][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -2.5f, 1.0f, 0.0f}, {0.0f, 1.0f, 3.0f, 0.5f, 1.0f}};
const uint8_t kSampleVertexColors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}};

std::vector<uint8_t> SampleVertexDataBytes(bool bigEndian)
{
    std::vector<float> floats;
    for (const auto& vertex : kSampleVertexFloats)
        floats.insert(floats.end(), vertex, vertex + 5);
    std::vector<uint8_t> bytes = FloatBytes(floats, bigEndian);
    bytes.resize(64, 0); // stream 1 starts on the next multiple of 16
    for (const auto& colour : kSampleVertexColors)
        bytes.insert(bytes.end(), colour, colour + 4);
    const std::vector<StoredChannel> channels = {{0, 0, 0, 3}, {0, 0, 0, 0}, {1, 0, 2, 4}, {0, 12, 0, 2},
                                                 {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    TreeNodes tree = RecordTree(&AddVertexDataTree);
    return WriteValue(tree, VertexDataValue(0x0D, 3, channels, bytes), bigEndian);
}

const float kSampleQuadPositions[4][3] = {
    {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f}};
// One bone (31); two bones (15 + 16); four bones (7, 7, 7 and the rest implied); one bone (31).
const uint32_t kSampleQuadWeightItems[7] = {31, 15, 16, 7, 7, 7, 31};
const uint32_t kSampleQuadBoneIndices[8] = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<uint8_t> SampleCompressedMeshBytes(bool bigEndian)
{
    std::vector<float> positions;
    for (const auto& p : kSampleQuadPositions)
        positions.insert(positions.end(), p, p + 3);
    const std::vector<float> uv = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::vector<float> normals = {0, 0, 0.6f, 0, 0, 0.6f, 0, 0};
    const std::vector<float> colors = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0};
    TreeNodes tree = RecordTree(&AddCompressedMeshTree);
    const Value value = Value::Fields({
        {"m_Vertices", PackedFloatValue(positions, 16)},
        {"m_UV", PackedFloatValue(uv, 10)},
        {"m_Normals", PackedFloatValue(normals, 8)},
        {"m_Tangents", EmptyPackedFloat()},
        {"m_Weights",
         PackedIntValue(std::vector<uint32_t>(kSampleQuadWeightItems, kSampleQuadWeightItems + 7))},
        {"m_NormalSigns", PackedIntValue({1, 0, 1, 1})},
        {"m_TangentSigns", EmptyPackedInt()},
        {"m_FloatColors", PackedFloatValue(colors, 8)},
        {"m_BoneIndices",
         PackedIntValue(std::vector<uint32_t>(kSampleQuadBoneIndices, kSampleQuadBoneIndices + 8))},
        {"m_Triangles", PackedIntValue({0, 1, 2, 2, 1, 3})},
        {"m_UVInfo", Value::Int(0x5)},
    });
    return WriteValue(tree, value, bigEndian);
}
} // namespace sfbuild

namespace sfbuild
{
namespace
{
void AddString(TreeNodes& nodes, const char* name, int depth, uint32_t flags = 0)
{
    Add(nodes, "string", name, -1, depth, flags);
    Add(nodes, "Array", "Array", -1, depth + 1, kAlignAfter, 1);
    Add(nodes, "int", "size", 4, depth + 2);
    Add(nodes, "char", "data", 1, depth + 2);
}

void AddVector3(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "Vector3f", name, 12, depth);
    for (const char* axis : {"x", "y", "z"})
        Add(nodes, "float", axis, 4, depth + 1);
}

// A "vector" field whose element is added by `element` at the element's depth.
template <class AddElement>
void AddVector(TreeNodes& nodes, const char* name, int depth, uint32_t flags, AddElement element)
{
    Add(nodes, "vector", name, -1, depth, flags);
    Add(nodes, "Array", "Array", -1, depth + 1, 0, 1);
    Add(nodes, "int", "size", 4, depth + 2);
    element(depth + 2);
}

void AddMeshHead(TreeNodes& nodes, int version)
{
    Add(nodes, "Mesh", "Base", -1, 0, 0, 0, int16_t(version));
    AddString(nodes, "m_Name", 1);
    AddVector(nodes, "m_SubMeshes", 1, kInternal, [&](int d) { AddSubMeshTree(nodes, "data", d, 2); });
}

void AddMeshTail(TreeNodes& nodes)
{
    Add(nodes, "AABB", "m_LocalAABB", 24, 1, kInternal);
    AddVector3(nodes, "m_Center", 2);
    AddVector3(nodes, "m_Extent", 2);
    Add(nodes, "int", "m_MeshUsageFlags", 4, 1, kInternal);
    AddByteArray(nodes, "m_BakedConvexCollisionMesh", 1, kInternal | kAlignAfter);
    AddByteArray(nodes, "m_BakedTriangleCollisionMesh", 1, kInternal | kAlignAfter);
}
} // namespace

void AddBlendShapeDataTree(TreeNodes& nodes, const char* name, int depth)
{
    Add(nodes, "BlendShapeData", name, -1, depth, kInternal);
    AddVector(nodes, "vertices", depth + 1, 0,
              [&](int d)
              {
                  Add(nodes, "BlendShapeVertex", "data", 40, d);
                  AddVector3(nodes, "vertex", d + 1);
                  AddVector3(nodes, "normal", d + 1);
                  AddVector3(nodes, "tangent", d + 1);
                  Add(nodes, "unsigned int", "index", 4, d + 1);
              });
    AddVector(nodes, "shapes", depth + 1, 0,
              [&](int d)
              {
                  Add(nodes, "MeshBlendShape", "data", 12, d);
                  Add(nodes, "unsigned int", "firstVertex", 4, d + 1);
                  Add(nodes, "unsigned int", "vertexCount", 4, d + 1);
                  Add(nodes, "bool", "hasNormals", 1, d + 1);
                  Add(nodes, "bool", "hasTangents", 1, d + 1, kAlignAfter);
              });
    AddVector(nodes, "channels", depth + 1, 0,
              [&](int d)
              {
                  Add(nodes, "MeshBlendShapeChannel", "data", -1, d);
                  AddString(nodes, "name", d + 1);
                  Add(nodes, "unsigned int", "nameHash", 4, d + 1);
                  Add(nodes, "int", "frameIndex", 4, d + 1);
                  Add(nodes, "int", "frameCount", 4, d + 1);
              });
    AddVector(nodes, "fullWeights", depth + 1, 0, [&](int d) { Add(nodes, "float", "data", 4, d); });
}

TreeNodes MeshTree()
{
    TreeNodes nodes;
    AddMeshHead(nodes, 8);
    AddBlendShapeDataTree(nodes, "m_Shapes", 1);
    AddVector(nodes, "m_BindPose", 1, kInternal, [&](int d) { AddMatrixTree(nodes, "data", d); });
    AddVector(nodes, "m_BoneNameHashes", 1, kInternal,
              [&](int d) { Add(nodes, "unsigned int", "data", 4, d); });
    Add(nodes, "unsigned int", "m_RootBoneNameHash", 4, 1, kInternal);
    Add(nodes, "UInt8", "m_MeshCompression", 1, 1, kInternal);
    Add(nodes, "bool", "m_IsReadable", 1, 1, kInternal);
    Add(nodes, "bool", "m_KeepVertices", 1, 1, kInternal);
    Add(nodes, "bool", "m_KeepIndices", 1, 1, kInternal | kAlignAfter);
    AddByteArray(nodes, "m_IndexBuffer", 1, kInternal | kAlignAfter);
    AddVector(nodes, "m_Skin", 1, kInternal, [&](int d) { AddBoneInfluenceTree(nodes, "data", d); });
    AddVertexDataTree(nodes, "m_VertexData", 1, kInternal | kAlignAfter);
    AddCompressedMeshTree(nodes, "m_CompressedMesh", 1, kInternal);
    AddMeshTail(nodes);
    FinishTree(nodes);
    return nodes;
}

TreeNodes MeshVersion5Tree()
{
    TreeNodes nodes;
    AddMeshHead(nodes, 5);
    Add(nodes, "UInt8", "m_MeshCompression", 1, 1, kInternal | kAlignAfter);
    AddByteArray(nodes, "m_IndexBuffer", 1, kInternal | kAlignAfter);
    AddVector(nodes, "m_Vertices", 1, 0, [&](int d) { AddVector3(nodes, "data", d); });
    AddVector(nodes, "m_UV", 1, 0,
              [&](int d)
              {
                  Add(nodes, "Vector2f", "data", 8, d);
                  Add(nodes, "float", "x", 4, d + 1);
                  Add(nodes, "float", "y", 4, d + 1);
              });
    AddVector(nodes, "m_Normals", 1, 0, [&](int d) { AddVector3(nodes, "data", d); });
    AddMeshTail(nodes);
    FinishTree(nodes);
    return nodes;
}

const float kSampleMeshPositions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};

std::vector<uint8_t> SampleMeshBytes(bool bigEndian, int compression)
{
    auto v3 = [](double x, double y, double z) {
        return Value::Fields({{"x", Value::Real(x)}, {"y", Value::Real(y)}, {"z", Value::Real(z)}});
    };
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3};
    std::vector<float> positions;
    for (const auto& p : kSampleMeshPositions)
        positions.insert(positions.end(), p, p + 3);
    std::vector<Value> skin;
    for (int v = 0; v < 4; ++v)
        skin.push_back(Value::Fields({{"weight[0]", Value::Real(1.0)}, {"boneIndex[0]", Value::Int(v % 2)}}));
    Value subMesh = Value::Fields(
        {{"firstByte", Value::Int(0)},
         {"indexCount", Value::Int(6)},
         {"topology", Value::Int(0)},
         {"firstVertex", Value::Int(0)},
         {"vertexCount", Value::Int(4)},
         {"localAABB", Value::Fields({{"m_Center", v3(0.5, 0.5, 1)}, {"m_Extent", v3(0.5, 0.5, 1)}})}});
    Value pose = Value::Fields({{"e00", Value::Real(1)},
                                {"e11", Value::Real(1)},
                                {"e22", Value::Real(1)},
                                {"e33", Value::Real(1)},
                                {"e03", Value::Real(7)},
                                {"e13", Value::Real(8)},
                                {"e23", Value::Real(9)}});
    std::vector<std::pair<std::string, Value>> fields = {
        {"m_Name", Value::Text("quad")},
        {"m_SubMeshes", Value::List({subMesh})},
        {"m_BindPose", Value::List({pose})},
        {"m_BoneNameHashes", Value::List({Value::Int(11), Value::Int(22)})},
        {"m_RootBoneNameHash", Value::Int(33)},
        {"m_MeshCompression", Value::Int(compression)},
        {"m_IsReadable", Value::Int(1)},
        {"m_LocalAABB", Value::Fields({{"m_Center", v3(0.5, 0.5, 1)}, {"m_Extent", v3(0.5, 0.5, 1)}})},
    };
    if (compression == 0)
    {
        std::vector<uint8_t> indexBytes;
        for (uint32_t index : indices)
        {
            indexBytes.push_back(uint8_t(bigEndian ? index >> 8 : index));
            indexBytes.push_back(uint8_t(bigEndian ? index : index >> 8));
        }
        const std::vector<StoredChannel> channels = {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}};
        fields.push_back({"m_IndexBuffer", Bytes(indexBytes)});
        fields.push_back({"m_Skin", Value::List(skin)});
        fields.push_back({"m_VertexData", VertexDataValue(1, 4, channels, FloatBytes(positions, bigEndian))});
    }
    else
    {
        fields.push_back({"m_CompressedMesh", Value::Fields({{"m_Vertices", PackedFloatValue(positions, 16)},
                                                             {"m_Weights", PackedIntValue({31, 31, 31, 31})},
                                                             {"m_BoneIndices", PackedIntValue({0, 1, 0, 1})},
                                                             {"m_Triangles", PackedIntValue(indices)}})});
    }
    return WriteValue(MeshTree(), Value::Fields(fields), bigEndian);
}
} // namespace sfbuild
