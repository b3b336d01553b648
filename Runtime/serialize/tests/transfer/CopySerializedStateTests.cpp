#include <gtest/gtest.h>

#include <string>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/CopySerializedState.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/tests/transfer/TransferTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
// A class whose layout differs per instance, as script behaviours' do.
class PerInstanceCard : public NamedObject
{
public:
    explicit PerInstanceCard(int extraFields) noexcept
        : NamedObject(kMemBaseObject), m_ExtraFields(extraFields)
    {
    }
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    bool HasPerObjectTypeTree() const noexcept override { return true; }
    void AfterLoad(int mode) noexcept override { afterLoads.push_back(mode); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        NamedObject::Transfer(transfer);
        for (int i = 0; i < m_ExtraFields; ++i)
            transfer.Transfer(extra, "m_Extra");
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(BinaryStreamReader& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override { TransferRoot(*this, transfer); }
    void TransferVirtual(SwappedBinaryStreamReader& transfer) noexcept override { Transfer(transfer); }
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override { TransferRoot(*this, transfer); }

    int32_t extra = 0;
    std::vector<int> afterLoads;

private:
    int m_ExtraFields;
    static TypeRTTI ms_Type;
};
TypeRTTI PerInstanceCard::ms_Type = TYPE_RTTI_UNREGISTERED;

class CopyingState : public testing::Test
{
protected:
    void SetUp() override { StartTransferTests(); }
};
} // namespace

TEST_F(CopyingState, CopiesThePersistentStateThenChecksAndNotifiesTheDestination)
{
    TestCardAsset source(kMemBaseObject);
    TestCardAsset destination(kMemBaseObject);
    source.SetName("Rookie Card");
    destination.SetName("Old Name");
    CopySerializedState(source, destination);
    EXPECT_STREQ(destination.GetName(), "Rookie Card");
    EXPECT_EQ(destination.calls, (std::vector<int>{1, 100})); // CheckConsistency, then AfterLoad(0)
    EXPECT_TRUE(source.calls.empty());
}

TEST_F(CopyingState, RefusesOtherClassesAndOtherPerInstanceLayoutsWithoutTouchingTheDestination)
{
    struct Case
    {
        int sourceExtra, destinationExtra;
        bool copied;
    };
    for (const Case& c : {Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}})
    {
        PerInstanceCard source(c.sourceExtra);
        PerInstanceCard destination(c.destinationExtra);
        source.SetName("Source");
        source.extra = 5;
        destination.SetName("Destination");
        LogCapture log;
        CopySerializedState(source, destination);
        const bool refused =
            log.Take().find("Source and Destination Types do not match") != std::string::npos;
        EXPECT_EQ(refused, !c.copied) << c.sourceExtra << c.destinationExtra;
        EXPECT_STREQ(destination.GetName(), c.copied ? "Source" : "Destination");
        EXPECT_EQ(destination.extra, c.copied ? 5 : 0);
        EXPECT_EQ(destination.afterLoads.size(), c.copied ? 1u : 0u);
    }

    TestCardAsset asset(kMemBaseObject);
    PerInstanceCard card(0);
    asset.SetName("Asset");
    LogCapture log;
    CopySerializedState(card, asset);
    EXPECT_NE(log.Take().find("Source and Destination Types do not match"), std::string::npos);
    EXPECT_STREQ(asset.GetName(), "Asset");
    EXPECT_TRUE(asset.calls.empty());
}
