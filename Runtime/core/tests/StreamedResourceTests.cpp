// The streamed-resource record: its layout in each transfer kind, through small stand-ins for the
// serialization framework's transfer objects (each does only what a field visit means there).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/core/utilities/StreamedResource.h"

namespace
{

uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}
uint64_t Swap64(uint64_t v)
{
    return __builtin_bswap64(v);
}

// A binary writer: 32-bit string length then the bytes, 64-bit values as stored in memory, and
// zero padding to a multiple of 4 on Align.
class TestBinaryWriter
{
public:
    explicit TestBinaryWriter(size_t startPosition) : bytes(startPosition, 0xEE) {}

    void Transfer(core::string& value, const char*)
    {
        const uint32_t length = uint32_t(value.size());
        Append(&length, 4);
        Append(value.c_str(), value.size());
    }
    void Transfer(uint64_t& value, const char*) { Append(&value, 8); }
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    std::vector<uint8_t> bytes;

private:
    void Append(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// A binary reader over a byte stream; the swapped form reverses every value it reads.
class TestBinaryReader
{
public:
    TestBinaryReader(const std::vector<uint8_t>& data, size_t startPosition, bool swap)
        : m_Data(data), m_Position(startPosition), m_Swap(swap)
    {
    }

    void Transfer(core::string& value, const char*)
    {
        uint32_t length = 0;
        Take(&length, 4);
        if (m_Swap)
            length = Swap32(length);
        value.assign(reinterpret_cast<const char*>(m_Data.data() + m_Position), length);
        m_Position += length;
    }
    void Transfer(uint64_t& value, const char*)
    {
        Take(&value, 8);
        if (m_Swap)
            value = Swap64(value);
    }
    void Align() { m_Position = (m_Position + 3) & ~size_t(3); }

    size_t Position() const { return m_Position; }

private:
    void Take(void* out, size_t size)
    {
        std::memcpy(out, m_Data.data() + m_Position, size);
        m_Position += size;
    }

    const std::vector<uint8_t>& m_Data;
    size_t m_Position;
    bool m_Swap;
};

// A type-tree generator: one node per field, the string's array below it, alignment marked on the
// node that was closed last.
struct TypeNode
{
    std::string name;
    std::string type;
    int byteSize;
    bool alignAfter;
    std::vector<TypeNode> children;
};

class TestTypeTreeGenerator
{
public:
    TestTypeTreeGenerator() : root{"Base", StreamedResource::GetTypeString(), -1, false, {}} {}

    void Transfer(core::string&, const char* name)
    {
        TypeNode array{
            "Array", "Array", -1, false, {{"size", "int", 4, false, {}}, {"data", "char", 1, false, {}}}};
        root.children.push_back({name, "string", -1, false, {array}});
    }
    void Transfer(uint64_t&, const char* name) { root.children.push_back({name, "UInt64", 8, false, {}}); }
    void Align()
    {
        ASSERT_FALSE(root.children.empty());
        root.children.back().alignAfter = true;
    }

    TypeNode root;
};

// A type-checked reader over stored fields looked up by name: missing fields are skipped, fields
// of another stored type go through a conversion, matching ones are read directly.
struct StoredField
{
    std::string type;
    uint64_t number;
    std::string text;
};

class TestTypeCheckedReader
{
public:
    explicit TestTypeCheckedReader(std::map<std::string, StoredField> fields) : m_Fields(std::move(fields)) {}

    void Transfer(core::string& value, const char* name)
    {
        visited.push_back(name);
        auto it = m_Fields.find(name);
        if (it != m_Fields.end() && it->second.type == "string")
            value = it->second.text.c_str();
    }
    void Transfer(uint64_t& value, const char* name)
    {
        visited.push_back(name);
        auto it = m_Fields.find(name);
        if (it == m_Fields.end())
            return;
        if (it->second.type == "UInt64" || it->second.type == "unsigned int")
            value = it->second.number;
    }
    void Align() {}

    std::vector<std::string> visited;

private:
    std::map<std::string, StoredField> m_Fields;
};

StreamedResource MakeResource(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = source;
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}

std::vector<uint8_t> LittleEndian(uint64_t value, int bytes)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

} // namespace

static_assert(std::is_same_v<decltype(StreamedResource::m_Offset), uint64_t>, "offsets are 64-bit");
static_assert(std::is_same_v<decltype(StreamedResource::m_Size), uint64_t>, "sizes are 64-bit");

TEST(StreamedResource, NewResourceIsEmpty)
{
    StreamedResource resource;
    EXPECT_TRUE(resource.m_Source.empty());
    EXPECT_EQ(0u, resource.m_Offset);
    EXPECT_EQ(0u, resource.m_Size);
    EXPECT_STREQ("StreamedResource", StreamedResource::GetTypeString());
}

TEST(StreamedResource, EqualOnlyWhenSourceOffsetAndSizeAllMatch)
{
    const StreamedResource base = MakeResource("a.resource", 16, 1024);
    struct Case
    {
        StreamedResource other;
        bool equal;
    };
    const Case cases[] = {
        {MakeResource("a.resource", 16, 1024), true},  {MakeResource("b.resource", 16, 1024), false},
        {MakeResource("a.resource", 17, 1024), false}, {MakeResource("a.resource", 16, 1025), false},
        {MakeResource("", 16, 1024), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, base == c.other) << c.other.m_Source.c_str() << " " << c.other.m_Offset;
        EXPECT_EQ(!c.equal, base != c.other);
    }
}

TEST(StreamedResource, WritesLengthBytesPaddingThenOffsetAndSize)
{
    StreamedResource resource = MakeResource("ab", 16, 1024);
    TestBinaryWriter writer(8);
    resource.Transfer(writer);

    std::vector<uint8_t> expected(8, 0xEE);
    for (uint8_t b : std::vector<uint8_t>{2, 0, 0, 0, 'a', 'b', 0, 0})
        expected.push_back(b);
    for (uint8_t b : LittleEndian(16, 8))
        expected.push_back(b);
    for (uint8_t b : LittleEndian(1024, 8))
        expected.push_back(b);
    EXPECT_EQ(expected, writer.bytes);
}

TEST(StreamedResource, PadsTheSourceToTheNextMultipleOfFour)
{
    struct Case
    {
        const char* source;
        size_t padding;
    };
    const Case cases[] = {{"", 0}, {"a", 3}, {"ab", 2}, {"abc", 1}, {"abcd", 0}, {"abcde", 3}};
    for (const Case& c : cases)
    {
        StreamedResource resource = MakeResource(c.source, 1, 2);
        TestBinaryWriter writer(0);
        resource.Transfer(writer);
        const size_t length = std::strlen(c.source);
        ASSERT_EQ(4 + length + c.padding + 16, writer.bytes.size()) << c.source;
        for (size_t i = 0; i < c.padding; ++i)
            EXPECT_EQ(0, writer.bytes[4 + length + i]) << c.source;
    }
}

TEST(StreamedResource, ReadsBackWhatWasWritten)
{
    const StreamedResource cases[] = {
        MakeResource("ab", 16, 1024),
        MakeResource("", 0, 0),
        MakeResource("Data/sharedassets0.resource", 0xFFFFFFFFull + 5, 0x123456789ABCDEFull),
    };
    for (const StreamedResource& original : cases)
    {
        StreamedResource copy = original;
        TestBinaryWriter writer(4);
        copy.Transfer(writer);

        StreamedResource read;
        TestBinaryReader reader(writer.bytes, 4, false);
        read.Transfer(reader);
        EXPECT_TRUE(read == original) << original.m_Source.c_str();
        EXPECT_EQ(writer.bytes.size(), reader.Position());
    }
}

TEST(StreamedResource, SwappedReadSwapsLengthOffsetAndSize)
{
    // The same record as written on a machine of the other byte order.
    const std::vector<uint8_t> bigEndian = {0, 0, 0, 2,  'a', 'b', 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 16, 0,   0,   0, 0, 0, 0, 4, 0};
    StreamedResource read;
    TestBinaryReader reader(bigEndian, 0, true);
    read.Transfer(reader);
    EXPECT_TRUE(read == MakeResource("ab", 16, 1024));
    EXPECT_EQ(bigEndian.size(), reader.Position());
}

TEST(StreamedResource, TypeTreeHasStringAlignedThenTwoUInt64)
{
    StreamedResource resource;
    TestTypeTreeGenerator generator;
    resource.Transfer(generator);

    const TypeNode& root = generator.root;
    EXPECT_EQ("StreamedResource", root.type);
    ASSERT_EQ(3u, root.children.size());
    struct Expected
    {
        const char* name;
        const char* type;
        int byteSize;
        bool alignAfter;
    };
    const Expected expected[] = {
        {"m_Source", "string", -1, true},
        {"m_Offset", "UInt64", 8, false},
        {"m_Size", "UInt64", 8, false},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i].name, root.children[i].name);
        EXPECT_EQ(expected[i].type, root.children[i].type);
        EXPECT_EQ(expected[i].byteSize, root.children[i].byteSize);
        EXPECT_EQ(expected[i].alignAfter, root.children[i].alignAfter) << expected[i].name;
    }
}

TEST(StreamedResource, TypeCheckedReadTakesFieldsByTheirSerializedNames)
{
    TestTypeCheckedReader reader({
        {"m_Source", {"string", 0, "ab"}},
        {"m_Offset", {"unsigned int", 16, ""}}, // stored narrower: goes through a conversion
        // m_Size missing: skipped, the field keeps its value
    });
    StreamedResource resource = MakeResource("old", 1, 77);
    resource.Transfer(reader);

    EXPECT_EQ((std::vector<std::string>{"m_Source", "m_Offset", "m_Size"}), reader.visited);
    EXPECT_TRUE(resource == MakeResource("ab", 16, 77));
}
