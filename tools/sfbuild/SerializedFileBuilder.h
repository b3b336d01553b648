#pragma once
// Writes serialized files for tests, fuzz seeds and data folders. The engine only reads this
// format, so the writer lives here, outside the engine, and shares no code with the reader: it
// lays out every field itself from plain descriptions, for every format version the reader
// accepts (2 to 17) and both byte orders.
//
// Every header and metadata field it writes is recorded with its position and width, so a test
// can corrupt any one of them afterwards (SetField).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sfbuild
{
// One node of a type tree, in pre-order (the root first, depth 0).
struct TreeNode
{
    std::string type;
    std::string name;
    int32_t byteSize = -1;
    int32_t index = -1;
    uint8_t isArray = 0;
    int16_t version = 1;
    uint32_t metaFlags = 0;
    uint8_t depth = 0;
};
typedef std::vector<TreeNode> TreeNodes;

// Meta flags the writers give tree nodes.
enum : uint32_t
{
    kAlignAfter = 0x4000,
    kDescendantAligns = 0x8000,
    kStringArrayFlags = 0x4001,
    kInternal = 0x1,
};

// A field node: type, name, byte size, depth, meta flags, version.
inline TreeNode FieldNode(const char* type, const char* name, int32_t size, int depth, uint32_t flags = 0,
                          int16_t version = 1)
{
    TreeNode node;
    node.type = type;
    node.name = name;
    node.byteSize = size;
    node.depth = uint8_t(depth);
    node.metaFlags = flags;
    node.version = version;
    return node;
}

// The blob form: node count, string size, 24-byte node records, strings. Names found in the
// built-in common-string buffer are written as offsets into it (bit 31) unless useCommonStrings
// is false.
std::vector<uint8_t> WriteTypeTreeBlob(const TreeNodes& nodes, bool bigEndian, bool useCommonStrings = true);
// The recursive form of format version `version` (2 adds an ignored word, 3 has no index and no
// meta flags). Node depths must describe a pre-order tree.
std::vector<uint8_t> WriteTypeTreeRecursive(const TreeNodes& nodes, uint32_t version, bool bigEndian);

struct TypeRecord
{
    int32_t classID = 0;
    uint8_t isStripped = 0;       // written for versions 16 and later
    int16_t scriptTypeIndex = -1; // written for version 17
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    std::optional<TreeNodes> tree; // written when the file has type trees
    // Raw bytes written instead of `tree` (a tree in a form the writer would not produce).
    std::optional<std::vector<uint8_t>> rawTree;
};

struct ObjectRecord
{
    int64_t pathID = 0;
    // Versions 16 and later: index into the types. Earlier: the class identifier written in a
    // type record.
    uint32_t type = 0;
    uint16_t classID = 0;         // versions up to 15
    int16_t scriptTypeIndex = -1; // versions 11 to 16
    uint8_t isStripped = 0;       // versions 15 and 16
    std::vector<uint8_t> data;    // the object's bytes, already in the file's byte order
};

struct ScriptTypeRecord
{
    int32_t localFileIndex = 0;
    int64_t pathID = 0;
};

struct ExternalRecord
{
    std::string ignored; // versions 6 and later
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
    std::string pathName;
};

// Where one written field lies in the file.
struct Field
{
    std::string name; // e.g. "header.fileSize", "typeCount", "objects[1].byteSize"
    size_t offset;
    size_t width; // 1, 2, 4 or 8
    bool bigEndian;
};

struct Layout
{
    size_t metadataOffset = 0; // first metadata byte (after the endianness byte for old versions)
    size_t metadataSize = 0;   // as written in the header
    size_t dataOffset = 0;     // where object starts are counted from
    size_t fileSize = 0;
    std::vector<size_t> objectOffsets; // absolute position of each object's bytes
    std::vector<Field> fields;

    const Field* Find(const std::string& name) const;
};

class SerializedFileBuilder
{
public:
    uint32_t version = 17;
    bool bigEndian = false;
    std::string engineVersion = "1.0.0f1";
    uint32_t targetPlatform = 9;
    bool hasTypeTrees = true;
    std::vector<TypeRecord> types;
    std::vector<ObjectRecord> objects;
    std::vector<ScriptTypeRecord> scriptTypes;
    std::vector<ExternalRecord> externals;
    std::string trailing;        // the ignored string after the externals (versions 5 and later)
    uint32_t dataAlignment = 16; // the data offset is a multiple of this (versions 9 and later)
    // Stray bytes after the last metadata field, counted in the metadata size.
    std::vector<uint8_t> extraMetadata;

    std::vector<uint8_t> Build(Layout* layout = nullptr) const;
};

// Overwrites one recorded field with value, in the field's byte order and width.
void SetField(std::vector<uint8_t>& file, const Field& field, uint64_t value);
// The largest value the field can hold.
uint64_t FieldMax(const Field& field);

// Helpers for object bytes in a chosen byte order.
class ByteWriter
{
public:
    explicit ByteWriter(bool bigEndian) : m_BigEndian(bigEndian) {}
    ByteWriter& U8(uint8_t v);
    ByteWriter& U16(uint16_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& U64(uint64_t v);
    ByteWriter& Bytes(const void* data, size_t n);
    ByteWriter& String(const std::string& text); // with its terminator
    ByteWriter& AlignTo(size_t alignment, size_t base = 0);
    size_t Size() const { return m_Bytes.size(); }
    std::vector<uint8_t>& Data() { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};
} // namespace sfbuild
