#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/serialize/CollectReferencedObjects.h"
#include "Runtime/serialize/ObjectBufferSerialization.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/tests/persistent/PersistentTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
class ReferenceCollection : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Made)
            DeleteObjectInternal(object);
    }
    Pennant* Make(int32_t value)
    {
        Pennant* object =
            static_cast<Pennant*>(Object::Produce(&Pennant::ms_Type, 0, kMemBaseObject, kCreateOnMainThread));
        object->value = value;
        m_Made.push_back(object);
        return object;
    }
    std::vector<Object*> m_Made;
};

TEST_F(ReferenceCollection, ObjectsThatReferToEachOtherAreCollectedOnce)
{
    Pennant* a = Make(1);
    Pennant* b = Make(2);
    a->partner = PPtr<Object>(b);
    b->partner = PPtr<Object>(a);
    b->sibling = PPtr<Object>(b);
    InstanceIDSet collected;
    CollectReferencedObjects(a, collected);
    EXPECT_EQ(collected, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID()}));
}

TEST_F(ReferenceCollection, OnlyStrongPointersAreFollowedAndTheRootAlwaysCounts)
{
    Pennant* root = Make(1);
    Pennant* looseTarget = Make(2);
    Pennant* strongTarget = Make(3);
    Pennant* behindLoose = Make(4);
    root->loose = PPtr<Object>(looseTarget);
    root->sibling = PPtr<Object>(strongTarget);
    looseTarget->partner = PPtr<Object>(behindLoose);
    InstanceIDSet collected = {12345};
    CollectReferencedObjects(root, collected);
    EXPECT_EQ(collected, (InstanceIDSet{12345, root->GetInstanceID(), strongTarget->GetInstanceID()}));

    InstanceIDSet untouched = {7};
    CollectReferencedObjects(nullptr, untouched);
    EXPECT_EQ(untouched, InstanceIDSet{7});
}

TEST_F(ReferenceCollection, StrongPointerToAnObjectOnDiskLoadsIt)
{
    const std::string path = WriteTestFile(
        "collect", MakeLinkedFile({{1, kPennantClassID, 1, 0, 2}, {2, kPennantClassID, 2}}, {}).Build());
    const int32_t onDisk =
        GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), 1);
    const int32_t behind =
        GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), 2);
    Pennant* root = Make(0);
    root->partner = PPtr<Object>(onDisk);
    root->sibling = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID("nowhere", 1));
    InstanceIDSet collected;
    CollectReferencedObjects(root, collected);
    EXPECT_EQ(collected, (InstanceIDSet{root->GetInstanceID(), onDisk, behind}));
}

TEST_F(ReferenceCollection, BufferRoundTripGivesTheSameStateAndAShortBufferIsReported)
{
    Pennant* source = Make(42);
    source->partner = PPtr<Object>(Make(5));
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.push_back(0xee);
    SerializeObjectToBuffer(*source, buffer, 0);
    EXPECT_EQ(buffer.size(), 4u + 3u * 12u);

    Pennant* copy = Make(0);
    DeserializeObjectFromBuffer(*copy, buffer, 0);
    EXPECT_EQ(copy->value, 42);
    EXPECT_EQ(copy->partner.GetInstanceID(), source->partner.GetInstanceID());
    dynamic_array<uint8_t> again(kMemTempAlloc);
    SerializeObjectToBuffer(*copy, again, 0);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()),
              std::vector<uint8_t>(buffer.begin(), buffer.end()));

    LogCapture capture;
    buffer.resize_uninitialized(10);
    Pennant* shortRead = Make(0);
    DeserializeObjectFromBuffer(*shortRead, buffer, 0);
    EXPECT_NE(capture.Take().find("Error while reading serialized data."), std::string::npos);

    // Fewer bytes read than the buffer holds is fine.
    buffer.resize_initialized(4u + 3u * 12u + 8u, 0);
    DeserializeObjectFromBuffer(*shortRead, buffer, 0);
    EXPECT_EQ(capture.Take().find("Error while"), std::string::npos);
}
} // namespace
