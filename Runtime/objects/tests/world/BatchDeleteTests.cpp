#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/objects/BatchDelete.h"
#include "Runtime/objects/tests/world/WorldTestSupport.h"

namespace
{
class BatchDeletion : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        StartBatchDeleteThread();
    }
    void TearDown() override
    {
        StopBatchDeleteThread();
        WorldFixture::TearDown();
    }
    static uint32_t Submitted()
    {
        return GetBatchDeleteStream()->GetWriteBase() + GetBatchDeleteStream()->GetWritePosition();
    }
};

TEST_F(BatchDeletion, SixHundredIdentifiersGoInBatchesOf256And256And88)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
    {
        Object* object = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
        ids.push_back(object->GetInstanceID());
    }
    // Identifiers that no longer name an object still take their slot, as null.
    for (int i = 0; i < 600; i += 60)
        DeleteObjectInternal(Object::ResolveInstanceID(ids[size_t(i)]));
    const uint32_t before = Submitted();
    DeleteObjectsByInstanceID(ids.data(), ids.size());
    // Each batch is a count padded to 8 bytes, then its pointers.
    EXPECT_EQ(Submitted() - before, 3u * 8u + 600u * 8u);
    for (int32_t id : ids)
        EXPECT_FALSE(Exists(id));
}

TEST_F(BatchDeletion, AHierarchyLeavesTheMapAtOnceAndMoreObjectsThanAnnouncedOpenFollowUpBatches)
{
    GameObject& root = Make("root");
    std::vector<int32_t> ids = {root.GetInstanceID(), root.QueryTransform()->GetInstanceID()};
    for (int i = 0; i < 300; ++i)
    {
        GameObject& child = Make("child", &root);
        ids.push_back(child.GetInstanceID());
        ids.push_back(child.QueryTransform()->GetInstanceID());
    }
    const uint32_t before = Submitted();
    ASSERT_TRUE(DestroyGameObjectHierarchy(root));
    for (int32_t id : ids)
        EXPECT_FALSE(Exists(id));
    // 602 objects announced: batches of 256, 256 and a follow-up of 256 that holds the last 90.
    EXPECT_EQ(Submitted() - before, 3u * 8u + 768u * 8u);

    BatchDelete batch;
    BeginDeleteBatch(batch, 1);
    for (int i = 0; i < 3; ++i)
        AddToDeleteBatch(Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread),
                         batch);
    EndDeleteBatch(batch);
    // One object, then two in a follow-up batch of 256 whose unused slots are null.
    EXPECT_EQ(Submitted() - before, 3u * 8u + 768u * 8u + 8u + 8u + 8u + 256u * 8u);
}

TEST_F(BatchDeletion, ObjectsMarkedAsNotDestroyableAreReportedInAHierarchyAndDestroyedAnyway)
{
    GameObject& root = Make("root");
    GameObject& kept = Make("kept", &root);
    kept.SetHideFlags(64);
    const int32_t keptID = kept.GetInstanceID();
    ASSERT_TRUE(DestroyGameObjectHierarchy(root));
    EXPECT_NE(m_Log.Take().find("Destroying object \"kept\" is not allowed at this time."),
              std::string::npos);
    EXPECT_FALSE(Exists(keptID));
}

TEST(BatchDeletionThread, StopsAtOnceWithNothingPendingAndDeletesOnTheMainThreadWhenNotRunning)
{
    StartBatchDeleteThread();
    EXPECT_TRUE(IsBatchDeleteThreadRunning());
    StopBatchDeleteThread();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(GetBatchDeleteStream(), nullptr);

    Object* object = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    const int32_t id = object->GetInstanceID();
    DeleteObjectsByInstanceID(&id, 1);
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
}
} // namespace
