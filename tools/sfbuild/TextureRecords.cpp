#include "tools/sfbuild/TextureRecords.h"

#include <algorithm>

namespace sfbuild
{
namespace
{
// The texture's own kinds of field: read from the file but recomputed, or owned by the engine.
constexpr uint32_t kStoredOnlyFlag = 0x10;
constexpr uint32_t kStreamBlockAlignment = 16;

void AddTextureString(TreeNodes& nodes, const char* name, int depth)
{
    nodes.push_back(FieldNode("string", name, -1, depth, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, depth + 1, kStringArrayFlags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, depth + 2, kInternal));
    nodes.push_back(FieldNode("char", "data", 1, depth + 2, kInternal));
}
} // namespace

StreamRecord ResourceStreamBuilder::Add(const std::vector<uint8_t>& bytes)
{
    m_Bytes.resize((m_Bytes.size() + kStreamBlockAlignment - 1) / kStreamBlockAlignment *
                   kStreamBlockAlignment);
    StreamRecord record;
    record.offset = uint32_t(m_Bytes.size());
    record.size = uint32_t(bytes.size());
    record.path = m_Path;
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return record;
}

TreeNodes Texture2DTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("Texture2D", "Base", -1, 0, kDescendantAligns, 2));
    AddTextureString(nodes, "m_Name", 1);
    nodes.push_back(FieldNode("int", "m_Width", 4, 1, kStoredOnlyFlag));
    nodes.push_back(FieldNode("int", "m_Height", 4, 1, kStoredOnlyFlag));
    nodes.push_back(FieldNode("int", "m_CompleteImageSize", 4, 1, kStoredOnlyFlag));
    nodes.push_back(FieldNode("int", "m_TextureFormat", 4, 1, kInternal));
    nodes.push_back(FieldNode("int", "m_MipCount", 4, 1, kStoredOnlyFlag));
    nodes.push_back(FieldNode("bool", "m_IsReadable", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "m_ImageCount", 4, 1, kStoredOnlyFlag));
    nodes.push_back(FieldNode("int", "m_TextureDimension", 4, 1, kInternal));
    nodes.push_back(FieldNode("GLTextureSettings", "m_TextureSettings", 16, 1));
    nodes.push_back(FieldNode("int", "m_FilterMode", 4, 2));
    nodes.push_back(FieldNode("int", "m_Aniso", 4, 2));
    nodes.push_back(FieldNode("float", "m_MipBias", 4, 2));
    nodes.push_back(FieldNode("int", "m_WrapMode", 4, 2));
    nodes.push_back(FieldNode("int", "m_LightmapFormat", 4, 1));
    nodes.push_back(FieldNode("int", "m_ColorSpace", 4, 1));
    TreeNode data = FieldNode("TypelessData", "image data", -1, 1, kAlignAfter);
    data.isArray = 1;
    nodes.push_back(data);
    nodes.push_back(FieldNode("int", "size", 4, 2));
    nodes.push_back(FieldNode("UInt8", "data", 1, 2));
    nodes.push_back(FieldNode("StreamingInfo", "m_StreamData", -1, 1, kDescendantAligns));
    nodes.push_back(FieldNode("unsigned int", "offset", 4, 2));
    nodes.push_back(FieldNode("unsigned int", "size", 4, 2));
    AddTextureString(nodes, "path", 2);
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].index = int32_t(i);
    return nodes;
}

uint32_t StoredTexture2DImageSize(const StoredTexture2D& texture)
{
    return uint32_t(texture.pixels.size() / size_t(std::max(texture.imageCount, 1)));
}

Value Texture2DValue(const StoredTexture2D& texture, const StreamRecord* stream)
{
    std::vector<Value> bytes;
    if (stream == nullptr)
        for (uint8_t b : texture.pixels)
            bytes.push_back(Value::Int(b));
    const StreamRecord none;
    const StreamRecord& record = stream != nullptr ? *stream : none;
    return Value::Fields({
        {"m_Name", Value::Text(texture.name)},
        {"m_Width", Value::Int(texture.width)},
        {"m_Height", Value::Int(texture.height)},
        {"m_CompleteImageSize", Value::Int(StoredTexture2DImageSize(texture))},
        {"m_TextureFormat", Value::Int(texture.format)},
        {"m_MipCount", Value::Int(texture.mipCount)},
        {"m_IsReadable", Value::Int(texture.readable ? 1 : 0)},
        {"m_ImageCount", Value::Int(texture.imageCount)},
        {"m_TextureDimension", Value::Int(2)},
        {"m_TextureSettings", Value::Fields({{"m_FilterMode", Value::Int(texture.filterMode)},
                                             {"m_Aniso", Value::Int(texture.aniso)},
                                             {"m_MipBias", Value::Real(texture.mipBias)},
                                             {"m_WrapMode", Value::Int(texture.wrapMode)}})},
        {"m_LightmapFormat", Value::Int(texture.lightmapFormat)},
        {"m_ColorSpace", Value::Int(texture.colorSpace)},
        {"image data", Value::List(bytes)},
        {"m_StreamData", Value::Fields({{"offset", Value::Int(record.offset)},
                                        {"size", Value::Int(record.size)},
                                        {"path", Value::Text(record.path)}})},
    });
}

std::vector<StreamRecord> AddStreamedTextures(SerializedFileBuilder& file,
                                              const std::vector<StoredTexture2D>& textures,
                                              int64_t firstPathID, ResourceStreamBuilder& stream)
{
    std::vector<StreamRecord> records;
    TypeRecord type;
    type.classID = kTexture2DClassID;
    type.tree = Texture2DTree();
    const uint32_t typeIndex = uint32_t(file.types.size());
    file.types.push_back(type);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        records.push_back(stream.Add(textures[i].pixels));
        const StreamRecord& record = records.back();
        ObjectRecord object;
        object.pathID = firstPathID + int64_t(i);
        object.type = typeIndex;
        object.data = WriteValue(*type.tree, Texture2DValue(textures[i], &record), file.bigEndian);
        file.objects.push_back(object);
    }
    return records;
}

StreamedTextureFiles BuildStreamedTextureFiles(const std::vector<StoredTexture2D>& textures,
                                               const std::string& streamPath)
{
    SerializedFileBuilder file;
    ResourceStreamBuilder stream(streamPath);
    StreamedTextureFiles out;
    out.records = AddStreamedTextures(file, textures, 1, stream);
    out.serializedFile = file.Build();
    out.streamFile = stream.Bytes();
    return out;
}
} // namespace sfbuild
