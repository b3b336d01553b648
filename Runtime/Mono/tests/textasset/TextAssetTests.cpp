#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Mono/CGProgram.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
void RegisterTextAssetTestClasses() noexcept
{
    RegisterTextAssetClass();
    RegisterCGProgramClass();
}

class TextAssetEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterTextAssetTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
};
const testing::Environment* const gTextAssetEnvironment =
    testing::AddGlobalTestEnvironment(new TextAssetEnvironment);

dynamic_array<uint8_t> WriteAsset(TextAsset& asset)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(asset).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

std::string Bytes(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(TextAsset, TextWithZeroBytesKeepsItsLengthThroughWriteAndRead)
{
    TextAsset asset(kMemBaseObject);
    asset.SetName("Roster");
    const std::string script("a\0b\0\0", 5);
    EXPECT_TRUE(asset.SetScriptTextForwarded(core::string(script.data(), script.size())));
    asset.SetPathName("Assets/roster.bytes");
    dynamic_array<uint8_t> bytes = WriteAsset(asset);

    // Name, script and path: each a 32-bit length, the bytes, padding to four.
    const uint8_t head[] = {6, 0, 0, 0,   'R', 'o', 's', 't', 'e', 'r', 0, 0, 5,
                            0, 0, 0, 'a', 0,   'b', 0,   0,   0,   0,   0, 19};
    ASSERT_GE(bytes.size(), sizeof(head));
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof(head)), 0);
    EXPECT_EQ(bytes.size(), 12u + 12u + 4u + 20u);

    TextAsset read(kMemBaseObject);
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(read).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
    EXPECT_EQ(Bytes(read.GetScriptText()), script);
    EXPECT_EQ(Bytes(read.GetPathName()), "Assets/roster.bytes");
    EXPECT_EQ(read.GetScriptAttributeText().size(), 0u);
}

TEST(TextAsset, TypeTreeNamesBothTextsAndAConvertingReadOfAnOldFileKeepsThePathEmpty)
{
    TextAsset asset(kMemBaseObject);
    asset.SetScriptText("roster");
    asset.SetPathName("Assets/roster.txt");
    TypeTree tree;
    GenerateTypeTree(asset, tree, 0);
    const TypeTreeIterator name = tree.Root().FirstChild();
    const TypeTreeIterator script = name.NextSibling();
    const TypeTreeIterator path = script.NextSibling();
    EXPECT_STREQ(script.Name(), "m_Script");
    EXPECT_STREQ(script.Type(), "string");
    EXPECT_EQ(script.MetaFlags() & 0x4000001u, 0x4000001u);
    EXPECT_STREQ(path.Name(), "m_PathName");
    EXPECT_EQ(path.MetaFlags() & 0x1u, 0x1u);
    EXPECT_TRUE(path.NextSibling().IsNull());

    // An old file whose objects stored no path under that name.
    dynamic_array<uint8_t> bytes = WriteAsset(asset);
    TypeTree old = tree;
    old.SetName(old.Root().FirstChild().NextSibling().NextSibling(), "m_Origin");
    TextAsset read(kMemBaseObject);
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(old.Root(), 0, bytes.size(), 0, kMemBaseObject);
    static_cast<Object&>(read).TransferVirtual(reader);
    EXPECT_EQ(Bytes(read.GetScriptText()), "roster");
    EXPECT_TRUE(read.GetPathName().empty());
}

TEST(TextAsset, RegistersUnderItsClassIdentifier)
{
    const TypeRTTI* type = TextAsset::GetTypeStatic();
    EXPECT_EQ(type->persistentTypeID, 49);
    EXPECT_STREQ(type->className, "TextAsset");
}

TEST(CGProgram, IsATextAssetStoredExactlyAsOne)
{
    CGProgram program(kMemBaseObject);
    EXPECT_EQ(program.GetType()->base, TextAsset::GetTypeStatic());
    EXPECT_EQ(program.GetType()->persistentTypeID, 109);
    program.SetName("Blend");
    EXPECT_TRUE(program.SetScriptTextForwarded(core::string("CGPROGRAM")));
    EXPECT_TRUE(program.GetScriptAttributeText().empty());

    TextAsset plain(kMemBaseObject);
    plain.SetName("Blend");
    EXPECT_TRUE(plain.SetScriptTextForwarded(core::string("CGPROGRAM")));
    const dynamic_array<uint8_t> programBytes = WriteAsset(program);
    const dynamic_array<uint8_t> plainBytes = WriteAsset(plain);
    ASSERT_EQ(programBytes.size(), plainBytes.size());
    EXPECT_EQ(std::memcmp(programBytes.data(), plainBytes.data(), plainBytes.size()), 0);
}
} // namespace
