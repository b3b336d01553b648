#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
class NamedCard : public NamedObject
{
public:
    NamedCard() noexcept : NamedObject(kMemBaseObject) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(NamedCard, label)();
    }
    static TypeRTTI ms_Type;
};
TypeRTTI NamedCard::ms_Type = TYPE_RTTI_UNREGISTERED;

class NamedObjectEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                GetTypeManager().RegisterType(TypeRegistrationDesc{
                    {NamedObject::GetTypeStorage(), &NamedCard::Factory, "NamedCard", "", 7002,
                     int32_t(sizeof(NamedCard)), kRuntimeTypeIndexUnassigned, 0, false, false},
                    ClassTypeStorage<NamedCard>(&NamedCard::ms_Type),
                    {}});
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new NamedObjectEnvironment);

dynamic_array<uint8_t> Write(NamedCard& card)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(card).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void ReadChecked(dynamic_array<uint8_t>& bytes, const TypeTree& tree, NamedCard& card)
{
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
    static_cast<Object&>(card).TransferVirtual(reader);
}

class CountingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        ++calls;
        return instanceID + 2;
    }
    int calls = 0;
};
} // namespace

TEST(NamedObjectTransfer, BinaryFormIsTheNamePaddedToFourAndBothReadersTakeItBack)
{
    NamedCard card;
    card.SetName("Ace");
    dynamic_array<uint8_t> bytes = Write(card);
    const uint8_t expected[] = {3, 0, 0, 0, 'A', 'c', 'e', 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    NamedCard plain;
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(plain).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
    EXPECT_STREQ(plain.GetName(), "Ace");

    const uint8_t bigEndianBytes[] = {0, 0, 0, 5, 'C', 'l', 'o', 's', 'e', 0, 0, 0};
    dynamic_array<uint8_t> bigEndian(kMemTempAlloc);
    bigEndian.assign(bigEndianBytes, bigEndianBytes + sizeof(bigEndianBytes));
    NamedCard swapped;
    MemoryCacheReader swappedSource(bigEndian);
    SwappedBinaryStreamReader swappedReader(kOtherByteOrder, swappedSource, 0, bigEndian.size());
    static_cast<Object&>(swapped).TransferVirtual(swappedReader);
    EXPECT_EQ(swappedReader.EndReading(), bigEndian.size());
    EXPECT_STREQ(swapped.GetName(), "Close");
}

TEST(NamedObjectTransfer, TypeTreeIsTheClassRootWithOneStringField)
{
    NamedCard card;
    TypeTree tree;
    GenerateTypeTree(card, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "NamedCard");
    EXPECT_EQ(root.MetaFlags(), uint32_t(kDescendantAligns));
    const TypeTreeIterator name = root.FirstChild();
    EXPECT_STREQ(name.Name(), "m_Name");
    EXPECT_STREQ(name.Type(), "string");
    EXPECT_TRUE(name.NextSibling().IsNull());
    EXPECT_EQ(tree.GetNodeCount(), 5u); // Base, m_Name, Array, size, data
}

TEST(NamedObjectTransfer, ConvertingReaderReadsTheStoredNameAndKeepsTheCurrentOneOtherwise)
{
    NamedCard stored;
    stored.SetName("Bullpen Ace");
    dynamic_array<uint8_t> bytes = Write(stored);
    TypeTree tree;
    GenerateTypeTree(stored, tree, 0);

    NamedCard read;
    ReadChecked(bytes, tree, read);
    EXPECT_STREQ(read.GetName(), "Bullpen Ace");

    // A stored object without "m_Name", or with it under a type that has no conversion.
    TypeTree renamed = tree;
    renamed.SetName(renamed.Root().FirstChild(), "m_Title");
    TypeTree retyped = tree;
    retyped.SetTypeName(retyped.Root().FirstChild(), "Hash128");
    for (const TypeTree* other : {&renamed, &retyped})
    {
        NamedCard kept;
        kept.SetName("Kept Name");
        const char* storage = kept.GetName();
        ReadChecked(bytes, *other, kept);
        EXPECT_EQ(kept.GetName(), storage);
        EXPECT_STREQ(kept.GetName(), "Kept Name");
    }
}

TEST(NamedObjectTransfer, ACommonNameReadFromDataIsSharedNotCopied)
{
    NamedCard stored;
    stored.SetName("Texture2D");
    dynamic_array<uint8_t> bytes = Write(stored);
    TypeTree tree;
    GenerateTypeTree(stored, tree, 0);

    NamedCard plain;
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(plain).TransferVirtual(reader);
    reader.EndReading();
    EXPECT_TRUE(plain.GetNameString().IsCommonString());

    NamedCard checked;
    ReadChecked(bytes, tree, checked);
    EXPECT_TRUE(checked.GetNameString().IsCommonString());
    EXPECT_STREQ(checked.GetName(), "Texture2D");
}

TEST(NamedObjectTransfer, RemapTransferFindsNoReferenceInAName)
{
    NamedCard card;
    card.SetName("Scout");
    CountingFunctor functor;
    PPtrRemapTransfer remap(0, functor, true);
    static_cast<Object&>(card).TransferVirtual(remap);
    EXPECT_EQ(functor.calls, 0);
    EXPECT_STREQ(card.GetName(), "Scout");
}
