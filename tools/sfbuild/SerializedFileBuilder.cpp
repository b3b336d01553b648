#include "tools/sfbuild/SerializedFileBuilder.h"

#include <cstring>
#include <map>

#include "Runtime/core/strings/CommonStrings.h"

namespace sfbuild
{
namespace
{
// Offset of text in the built-in common-string buffer, or -1. Searched here by walking the
// buffer, not through the engine's lookup table, so the writer does not lean on the reader's code.
int64_t CommonStringOffset(const std::string& text)
{
    size_t offset = 0;
    while (offset < kCommonStringBufferSize)
    {
        const char* candidate = kCommonStringBuffer + offset;
        const size_t length = std::strlen(candidate);
        if (length == text.size() && text.compare(candidate) == 0)
            return int64_t(offset);
        offset += length + 1;
    }
    return -1;
}

size_t RoundUp(size_t value, size_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// The metadata writer: records every field it writes under a name, when a layout is wanted.
class FieldWriter : public ByteWriter
{
public:
    FieldWriter(bool bigEndian, std::vector<Field>* fields)
        : ByteWriter(bigEndian), m_BigEndian(bigEndian), m_Fields(fields)
    {
    }
    void Put(const char* name, size_t width, uint64_t value)
    {
        PutNamed([&] { return std::string(name); }, width, value);
    }
    void Put(const char* table, size_t i, const char* field, size_t width, uint64_t value)
    {
        PutNamed([&] { return std::string(table) + "[" + std::to_string(i) + "]." + field; }, width, value);
    }
    void Record(const char* table, size_t i, const char* field, size_t offset, size_t width)
    {
        if (m_Fields != nullptr)
            m_Fields->push_back(Field{std::string(table) + "[" + std::to_string(i) + "]." + field, offset,
                                      width, m_BigEndian});
    }

private:
    template <class Name>
    void PutNamed(Name name, size_t width, uint64_t value)
    {
        if (m_Fields != nullptr)
            m_Fields->push_back(Field{name(), Size(), width, m_BigEndian});
        switch (width)
        {
        case 1:
            U8(uint8_t(value));
            break;
        case 2:
            U16(uint16_t(value));
            break;
        case 4:
            U32(uint32_t(value));
            break;
        default:
            U64(value);
            break;
        }
    }

    bool m_BigEndian;
    std::vector<Field>* m_Fields;
};

} // namespace

// ---------------------------------------------------------------------------------------------

ByteWriter& ByteWriter::U8(uint8_t v)
{
    m_Bytes.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v)
{
    if (m_BigEndian)
        return U8(uint8_t(v >> 8)).U8(uint8_t(v));
    return U8(uint8_t(v)).U8(uint8_t(v >> 8));
}

ByteWriter& ByteWriter::U32(uint32_t v)
{
    if (m_BigEndian)
        return U16(uint16_t(v >> 16)).U16(uint16_t(v));
    return U16(uint16_t(v)).U16(uint16_t(v >> 16));
}

ByteWriter& ByteWriter::U64(uint64_t v)
{
    if (m_BigEndian)
        return U32(uint32_t(v >> 32)).U32(uint32_t(v));
    return U32(uint32_t(v)).U32(uint32_t(v >> 32));
}

ByteWriter& ByteWriter::Bytes(const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + n);
    return *this;
}

ByteWriter& ByteWriter::String(const std::string& text)
{
    Bytes(text.data(), text.size());
    return U8(0);
}

ByteWriter& ByteWriter::AlignTo(size_t alignment, size_t base)
{
    while ((m_Bytes.size() - base) % alignment != 0)
        m_Bytes.push_back(0);
    return *this;
}

// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> WriteTypeTreeBlob(const TreeNodes& nodes, bool bigEndian, bool useCommonStrings)
{
    std::string strings;
    std::map<std::string, uint32_t> own;
    auto offsetOf = [&](const std::string& text) -> uint32_t
    {
        if (useCommonStrings)
        {
            const int64_t common = CommonStringOffset(text);
            if (common >= 0)
                return uint32_t(common) | 0x80000000u;
        }
        auto found = own.find(text);
        if (found != own.end())
            return found->second;
        const uint32_t offset = uint32_t(strings.size());
        strings += text;
        strings.push_back('\0');
        own.emplace(text, offset);
        return offset;
    };

    ByteWriter records(bigEndian);
    for (const TreeNode& node : nodes)
    {
        const uint32_t typeOffset = offsetOf(node.type);
        const uint32_t nameOffset = offsetOf(node.name);
        records.U16(uint16_t(node.version)).U8(node.depth).U8(node.isArray);
        records.U32(typeOffset).U32(nameOffset).U32(uint32_t(node.byteSize)).U32(uint32_t(node.index));
        records.U32(node.metaFlags);
    }

    ByteWriter out(bigEndian);
    out.U32(uint32_t(nodes.size())).U32(uint32_t(strings.size()));
    out.Bytes(records.Data().data(), records.Size());
    out.Bytes(strings.data(), strings.size());
    return out.Data();
}

namespace
{
size_t WriteRecursiveNode(ByteWriter& out, const TreeNodes& nodes, size_t i, uint32_t version)
{
    const TreeNode& node = nodes[i];
    std::vector<size_t> children;
    size_t next = i + 1;
    while (next < nodes.size() && nodes[next].depth > node.depth)
    {
        if (nodes[next].depth == node.depth + 1)
            children.push_back(next);
        ++next;
    }
    out.String(node.type).String(node.name).U32(uint32_t(node.byteSize));
    if (version == 2)
        out.U32(0);
    if (version != 3)
        out.U32(uint32_t(node.index));
    out.U32(node.isArray).U32(uint32_t(int32_t(node.version)));
    if (version != 3)
        out.U32(node.metaFlags);
    out.U32(uint32_t(children.size()));
    for (size_t child : children)
        WriteRecursiveNode(out, nodes, child, version);
    return next;
}
} // namespace

std::vector<uint8_t> WriteTypeTreeRecursive(const TreeNodes& nodes, uint32_t version, bool bigEndian)
{
    ByteWriter out(bigEndian);
    if (!nodes.empty())
        WriteRecursiveNode(out, nodes, 0, version);
    return out.Data();
}

// ---------------------------------------------------------------------------------------------

const Field* Layout::Find(const std::string& name) const
{
    for (const Field& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

void SetField(std::vector<uint8_t>& file, const Field& field, uint64_t value)
{
    for (size_t i = 0; i < field.width; ++i)
    {
        const size_t shift = field.bigEndian ? (field.width - 1 - i) * 8 : i * 8;
        file[field.offset + i] = uint8_t(value >> shift);
    }
}

uint64_t FieldMax(const Field& field)
{
    return field.width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (field.width * 8)) - 1;
}

std::vector<uint8_t> SerializedFileBuilder::Build(Layout* layoutOut) const
{
    const uint32_t v = version;
    Layout layout;

    // Object bytes first: their starts go into the metadata. Each object begins on 8 bytes.
    std::vector<size_t> relativeStarts;
    size_t dataSize = 0;
    for (const ObjectRecord& object : objects)
    {
        dataSize = RoundUp(dataSize, 8);
        relativeStarts.push_back(dataSize);
        dataSize += object.data.size();
    }
    // Versions up to 8 keep the data right after the header and count starts from the file start.
    const size_t oldStyleBase = v <= 8 ? 20 : 0;

    std::vector<Field> metaFields;
    FieldWriter m(bigEndian, layoutOut != nullptr ? &metaFields : nullptr);
    if (v >= 7)
        m.String(engineVersion);
    if (v >= 8)
        m.Put("targetPlatform", 4, targetPlatform);
    if (v >= 13)
        m.Put("hasTypeTrees", 1, hasTypeTrees ? 1 : 0);
    m.Put("typeCount", 4, types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        const TypeRecord& type = types[i];
        m.Put("types", i, "classID", 4, uint32_t(type.classID));
        if (v >= 16)
            m.Put("types", i, "isStripped", 1, type.isStripped);
        if (v >= 17)
            m.Put("types", i, "scriptTypeIndex", 2, uint16_t(type.scriptTypeIndex));
        if (v >= 13)
        {
            const bool noClass = v >= 16 ? type.classID == -1 : type.classID < 0;
            if (noClass || type.classID == 114)
                for (uint32_t word : type.scriptID)
                    m.U32(word);
            for (uint32_t word : type.typeHash)
                m.U32(word);
        }
        if (hasTypeTrees)
        {
            std::vector<uint8_t> tree;
            if (type.rawTree)
                tree = *type.rawTree;
            else if (type.tree)
            {
                const bool blob = v == 10 || v >= 12;
                tree = blob ? WriteTypeTreeBlob(*type.tree, bigEndian)
                            : WriteTypeTreeRecursive(*type.tree, v, bigEndian);
                if (blob)
                {
                    m.Record("types", i, "treeNodeCount", m.Size(), 4);
                    m.Record("types", i, "treeStringSize", m.Size() + 4, 4);
                }
            }
            m.Bytes(tree.data(), tree.size());
        }
    }
    if (v >= 7 && v <= 13)
        m.U32(0);
    m.Put("objectCount", 4, objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectRecord& object = objects[i];
        if (v >= 14)
        {
            m.AlignTo(4);
            m.Put("objects", i, "pathID", 8, uint64_t(object.pathID));
        }
        else
            m.Put("objects", i, "pathID", 4, uint32_t(int32_t(object.pathID)));
        m.Put("objects", i, "byteStart", 4, oldStyleBase + relativeStarts[i]);
        m.Put("objects", i, "byteSize", 4, object.data.size());
        m.Put("objects", i, "type", 4, object.type);
        if (v <= 15)
            m.Put("objects", i, "classID", 2, object.classID);
        if (v <= 10)
            m.U16(0);
        if (v >= 11 && v <= 16)
            m.Put("objects", i, "scriptTypeIndex", 2, uint16_t(object.scriptTypeIndex));
        if (v >= 15 && v <= 16)
            m.Put("objects", i, "isStripped", 1, object.isStripped);
    }
    if (v >= 11)
    {
        m.Put("scriptTypeCount", 4, scriptTypes.size());
        for (size_t i = 0; i < scriptTypes.size(); ++i)
        {
            m.Put("scriptTypes", i, "localFileIndex", 4, uint32_t(scriptTypes[i].localFileIndex));
            if (v >= 14)
            {
                m.AlignTo(4);
                m.Put("scriptTypes", i, "pathID", 8, uint64_t(scriptTypes[i].pathID));
            }
            else
                m.Put("scriptTypes", i, "pathID", 4, uint32_t(int32_t(scriptTypes[i].pathID)));
        }
    }
    m.Put("externalCount", 4, externals.size());
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const ExternalRecord& external = externals[i];
        if (v >= 6)
            m.String(external.ignored);
        if (v >= 5)
        {
            for (uint32_t word : external.guid)
                m.U32(word);
            m.Put("externals", i, "type", 4, uint32_t(external.type));
        }
        m.String(external.pathName);
    }
    if (v >= 5)
        m.String(trailing);
    m.Bytes(extraMetadata.data(), extraMetadata.size());
    const std::vector<uint8_t>& metadata = m.Data();

    // The header is big-endian whatever the metadata's order.
    std::vector<Field> headerFields;
    ByteWriter file(true);
    size_t metadataOffset = 0;
    if (v >= 9)
    {
        metadataOffset = 20;
        layout.metadataSize = metadata.size();
        layout.dataOffset = RoundUp(20 + metadata.size(), dataAlignment);
        layout.fileSize = layout.dataOffset + dataSize;
        file.U32(uint32_t(layout.metadataSize)).U32(uint32_t(layout.fileSize)).U32(v);
        file.U32(uint32_t(layout.dataOffset)).U8(bigEndian ? 1 : 0).U8(0).U8(0).U8(0);
        file.Bytes(metadata.data(), metadata.size());
        file.AlignTo(dataAlignment);
    }
    else
    {
        layout.metadataSize = metadata.size() + 1;
        layout.dataOffset = 0;
        layout.fileSize = 20 + dataSize + layout.metadataSize;
        metadataOffset = 20 + dataSize + 1;
        file.U32(uint32_t(layout.metadataSize)).U32(uint32_t(layout.fileSize)).U32(v);
        file.U32(0).U32(0);
    }
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const size_t at = (v >= 9 ? layout.dataOffset : 20) + relativeStarts[i];
        file.Data().resize(at, 0);
        layout.objectOffsets.push_back(at);
        file.Bytes(objects[i].data.data(), objects[i].data.size());
    }
    if (v <= 8)
    {
        file.Data().resize(20 + dataSize, 0);
        layout.fields.push_back(Field{"endianness", file.Size(), 1, false});
        file.U8(bigEndian ? 1 : 0);
        file.Bytes(metadata.data(), metadata.size());
    }
    else
        layout.fields.push_back(Field{"endianness", 16, 1, false});

    layout.fields.push_back(Field{"header.metadataSize", 0, 4, true});
    layout.fields.push_back(Field{"header.fileSize", 4, 4, true});
    layout.fields.push_back(Field{"header.version", 8, 4, true});
    if (v >= 9)
        layout.fields.push_back(Field{"header.dataOffset", 12, 4, true});
    for (Field field : metaFields)
    {
        field.offset += metadataOffset;
        layout.fields.push_back(field);
    }
    layout.metadataOffset = metadataOffset;
    if (layoutOut != nullptr)
        *layoutOut = layout;
    return file.Data();
}
} // namespace sfbuild
