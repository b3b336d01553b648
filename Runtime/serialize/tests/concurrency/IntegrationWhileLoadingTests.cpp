#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/threads/Mutex.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/tests/persistent/PersistentTestSupport.h"

namespace
{
// The loading thread reads batches under the main mutex and hands the identifiers of waiting objects
// over; the main thread integrates them one at a time with a try-lock, as its per-frame step does,
// while later batches are still being read.
TEST(IntegrationWhileLoading, EveryObjectIsIntegratedOnceWhileTheLoaderKeepsReading)
{
    const int kObjects = 240;
    const int kBatch = 12;
    std::vector<LinkedRecord> records;
    for (int i = 1; i <= kObjects; ++i)
        records.push_back(
            {i, i % 3 == 0 ? kLeagueSettingsClassID : kPennantClassID, i, 0, i < kObjects ? i + 1 : 0});
    const std::string path = WriteTestFile("concurrent", MakeLinkedFile(records, {}).Build());
    PersistentManager& manager = GetPersistentManager();
    std::vector<int32_t> ids;
    for (int i = 1; i <= kObjects; ++i)
        ids.push_back(manager.GetInstanceIDFromPathAndFileID(core::string(path.c_str()), i));
    AwakeLog().clear();

    Mutex handOverMutex;
    dynamic_array<int32_t> handOver(kMemTempAlloc);
    std::atomic<bool> loaderDone(false);
    std::thread loader(
        [&]
        {
            for (int first = 0; first < kObjects; first += kBatch)
            {
                LoadProgress progress;
                manager.Lock();
                manager.LoadObjectsThreaded(ids.data() + first, size_t(kBatch), progress, true);
                dynamic_array<int32_t> waiting(kMemTempAlloc);
                manager.CollectIntegrationInstanceIDs(waiting);
                manager.Unlock();
                MutexAutoLock lock(handOverMutex);
                for (int32_t id : waiting)
                    handOver.push_back(id);
            }
            loaderDone = true;
        });

    std::set<int32_t> integrated;
    for (;;)
    {
        const bool finished = loaderDone.load();
        dynamic_array<int32_t> batch(kMemTempAlloc);
        {
            MutexAutoLock lock(handOverMutex);
            batch.swap(handOver);
        }
        dynamic_array<int32_t> retry(kMemTempAlloc);
        for (int32_t id : batch)
        {
            // A frame never waits for a read: what cannot be integrated now is tried again later.
            if (!manager.GetIntegrationMutex().TryLock())
            {
                retry.push_back(id);
                continue;
            }
            if (Object* object = manager.IntegrateThreadedObject(id))
                integrated.insert(object->GetInstanceID());
        }
        if (!retry.empty())
        {
            MutexAutoLock lock(handOverMutex);
            for (int32_t id : retry)
                handOver.push_back(id);
        }
        if (finished && batch.empty() && retry.empty())
            break;
        std::this_thread::yield();
    }
    loader.join();

    // Objects pulled in by a pointer of the previous batch are read by that batch's last pass and
    // handed over with it, so every object went through the hand-over exactly once.
    EXPECT_EQ(integrated.size(), size_t(kObjects));
    EXPECT_EQ(manager.GetIntegrationTableSize(), 0u);
    std::set<int32_t> awakened;
    for (const AwakeRecord& record : AwakeLog())
    {
        EXPECT_EQ(record.mode, 3);
        EXPECT_TRUE(awakened.insert(record.instanceID).second) << record.instanceID;
    }
    EXPECT_EQ(awakened, integrated);
    for (int i = 0; i < kObjects; ++i)
    {
        Object* object = Object::ResolveInstanceID(ids[size_t(i)]);
        ASSERT_NE(object, nullptr) << i;
    }
}
} // namespace
