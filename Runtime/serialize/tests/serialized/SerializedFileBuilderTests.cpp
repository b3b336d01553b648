// The builder checked against bytes assembled by hand from the format's tables, so that the
// builder and the reader cannot agree on a shared mistake.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

namespace
{
void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}
} // namespace

TEST(SerializedFileBuilder, NewestVersionLittleEndianMatchesHandAssembledBytes)
{
    sfbuild::SerializedFileBuilder b;
    b.version = 17;
    b.engineVersion = "abcd";
    b.hasTypeTrees = false;
    sfbuild::TypeRecord type;
    type.classID = 1;
    type.typeHash[0] = 1;
    type.typeHash[1] = 2;
    type.typeHash[2] = 3;
    type.typeHash[3] = 4;
    b.types = {type};
    sfbuild::ObjectRecord object;
    object.pathID = 5;
    object.type = 0;
    object.data = {0xaa, 0xbb, 0xcc, 0xdd};
    b.objects = {object};
    sfbuild::ExternalRecord external;
    external.pathName = "a";
    b.externals = {external};

    std::vector<uint8_t> expected;
    Append(expected,
           {0, 0, 0, 96, 0, 0, 0, 132, 0, 0, 0, 17, 0, 0, 0, 128, 0, 0, 0, 0}); // header, big-endian
    Append(expected, {'a', 'b', 'c', 'd', 0});                                  // engine version
    Append(expected, {9, 0, 0, 0});                                             // target platform
    Append(expected, {0});                                                      // has type trees
    Append(expected, {1, 0, 0, 0});                                             // type count
    Append(expected, {1, 0, 0, 0, 0, 0xff, 0xff}); // class 1, not stripped, no script type
    Append(expected, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}); // type hash (no script hash)
    Append(expected, {1, 0, 0, 0});                                     // object count (metadata offset 37)
    Append(expected, {0, 0, 0});                                        // pad to 44 from the metadata start
    Append(expected, {5, 0, 0, 0, 0, 0, 0, 0});                         // path identifier
    Append(expected, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});             // byte start, byte size, type index
    Append(expected, {0, 0, 0, 0});                                     // script type count
    Append(expected, {1, 0, 0, 0});                                     // external count
    Append(expected, {0});                                              // ignored string
    Append(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // GUID, type
    Append(expected, {'a', 0});                                                     // path
    Append(expected, {0});                                                          // trailing string
    ASSERT_EQ(expected.size(), 116u);
    expected.resize(128, 0); // data offset, 16-byte aligned
    Append(expected, {0xaa, 0xbb, 0xcc, 0xdd});

    sfbuild::Layout layout;
    EXPECT_EQ(b.Build(&layout), expected);
    EXPECT_EQ(layout.dataOffset, 128u);
    EXPECT_EQ(layout.objectOffsets, std::vector<size_t>{128});
    ASSERT_NE(layout.Find("objects[0].pathID"), nullptr);
    EXPECT_EQ(layout.Find("objects[0].pathID")->offset, 20u + 44u);
}

TEST(SerializedFileBuilder, OldVersionBigEndianMatchesHandAssembledBytesAndReads)
{
    sfbuild::SerializedFileBuilder b;
    b.version = 8;
    b.bigEndian = true;
    b.engineVersion = "e";
    sfbuild::TypeRecord type;
    type.classID = 1;
    type.tree = sfbuild::TreeNodes{{"int", "Base", 4, 0, 0, 1, 0, 0}};
    b.types = {type};
    sfbuild::ObjectRecord object;
    object.pathID = 3;
    object.type = 1;
    object.classID = 1;
    object.data = {1, 2, 3, 4};
    b.objects = {object};
    sfbuild::ExternalRecord external;
    external.guid[3] = 1;
    external.type = 2;
    external.pathName = "p";
    b.externals = {external};

    std::vector<uint8_t> expected;
    Append(expected, {0, 0, 0, 104, 0, 0, 0, 128, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}); // header
    Append(expected, {1, 2, 3, 4});                              // the object's data, right after the header
    Append(expected, {1});                                       // endianness byte: metadata follows
    Append(expected, {'e', 0});                                  // engine version
    Append(expected, {0, 0, 0, 9});                              // target platform
    Append(expected, {0, 0, 0, 1});                              // type count
    Append(expected, {0, 0, 0, 1});                              // class 1 (no hashes before version 13)
    Append(expected, {'i', 'n', 't', 0, 'B', 'a', 's', 'e', 0}); // recursive tree: names
    Append(expected, {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});      // byte size, index, is-array
    Append(expected, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});      // version, meta flags, children
    Append(expected, {0, 0, 0, 0});                              // ignored word
    Append(expected, {0, 0, 0, 1});                              // object count
    Append(expected, {0, 0, 0, 3, 0, 0, 0, 20, 0, 0, 0, 4}); // path identifier, start from file start, size
    Append(expected, {0, 0, 0, 1, 0, 1, 0, 0});              // type (class key), class identifier, ignored
    Append(expected, {0, 0, 0, 1});                          // external count
    Append(expected, {0});                                   // ignored string
    Append(expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2}); // GUID, type
    Append(expected, {'p', 0, 0});                                                  // path, trailing string
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(b.Build(), expected);

    std::unique_ptr<OpenedFile> opened = OpenBytes(expected);
    ASSERT_EQ(opened->result, kSerializedFileOK);
    ASSERT_EQ(opened->file->GetObjects().size(), 1u);
    EXPECT_EQ(opened->file->GetObjects()[0].pathID, 3);
    EXPECT_EQ(opened->file->GetObjects()[0].byteStart, 20u);
    EXPECT_EQ(opened->file->GetObjects()[0].byteSize, 4u);
    EXPECT_EQ(opened->file->GetEndianness(), 1);
    EXPECT_EQ(opened->file->GetExternals()[0].guid[3], 1u);
    EXPECT_EQ(opened->file->GetExternals()[0].type, 2);
}

TEST(SerializedFileBuilder, BlobTreeMatchesHandAssembledBytes)
{
    const sfbuild::TreeNodes nodes{{"Thing", "Base", -1, 0, 0, 1, 0x8000, 0},
                                   {"int", "m_X", 4, 1, 0, 1, 0, 1}};
    std::vector<uint8_t> expected;
    Append(expected, {2, 0, 0, 0, 10, 0, 0, 0}); // node count, string size
    Append(expected, {1, 0, 0, 0, 0, 0, 0, 0});  // version 1, depth 0, not array, type "Thing" at 0
    Append(expected, {55, 0, 0, 0x80});          // "Base": common string at 55
    Append(expected, {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0x80, 0, 0}); // size -1, index 0, flags 0x8000
    Append(expected, {1, 0, 1, 0, 222, 0, 0, 0x80}); // depth 1, "int": common string at 222
    Append(expected, {6, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}); // "m_X" at 6, size 4, index 1
    Append(expected, {'T', 'h', 'i', 'n', 'g', 0, 'm', '_', 'X', 0});
    EXPECT_EQ(sfbuild::WriteTypeTreeBlob(nodes, false), expected);

    // Big-endian: the 16-bit version and the five 32-bit fields are reversed, bytes are not.
    const std::vector<uint8_t> swapped = sfbuild::WriteTypeTreeBlob(nodes, true);
    ASSERT_EQ(swapped.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(swapped.begin(), swapped.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 10, 0, 1, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(swapped.begin() + 28, swapped.begin() + 32),
              (std::vector<uint8_t>{0, 0, 0x80, 0}));
}
