#include <gtest/gtest.h>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

namespace
{
class Scoreboard : public Object
{
public:
    Scoreboard() noexcept : Object(kMemBaseObject) {}
    int32_t runs = 0;
    PPtr<Object> owner;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(runs, "m_Runs");
        transfer.Transfer(owner, "m_Owner");
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(BinaryStreamReader& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(SwappedBinaryStreamReader& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override { TransferRoot(*this, transfer); }
};

class AddOne : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override { return instanceID + 1; }
};
} // namespace

TEST(ObjectTransferSlots, EachKindReachesTheClassTransferThroughTheObject)
{
    Scoreboard source;
    source.runs = 9;
    source.owner = PPtr<Object>(-20);
    Object& asObject = source;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    asObject.TransferVirtual(writer);
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(bytes.size(), 16u);

    Scoreboard copy;
    MemoryCacheReader reader(bytes);
    BinaryStreamReader read(0, reader, 0, bytes.size());
    static_cast<Object&>(copy).TransferVirtual(read);
    read.EndReading();
    EXPECT_EQ(copy.runs, 9);
    EXPECT_EQ(copy.owner.GetInstanceID(), -20);

    AddOne functor;
    PPtrRemapTransfer remap(0, functor, true);
    static_cast<Object&>(copy).TransferVirtual(remap);
    EXPECT_EQ(copy.owner.GetInstanceID(), -19);

    TypeTree tree;
    TypeTreeGenerator generator(0, tree, &source, sizeof(source));
    asObject.TransferVirtual(generator);
    ASSERT_TRUE(tree.Root().FindChildPath("m_Runs"));
    ASSERT_TRUE(tree.Root().FindChildPath("m_Owner"));

    Scoreboard checked;
    MemoryCacheReader checkedSource(bytes);
    TypeCheckedReader checkedRead(checkedSource);
    checkedRead.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
    static_cast<Object&>(checked).TransferVirtual(checkedRead);
    EXPECT_EQ(checked.runs, 9);
    EXPECT_EQ(checked.owner.GetInstanceID(), -20);
}
