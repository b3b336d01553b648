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
// The loading thread reads batches under the main mutex (taking the registry inside it) while the
// main thread integrates what it handed over and destroys it again, half of it while holding the
// registry lock as the shut-down does. Both threads take the two locks in the one documented order,
// so neither can wait for the other in a cycle; the thread sanitizer checks that order.
TEST(LoadWhileDestroying, ObjectsDestroyedWhileLaterBatchesLoadNeverComeBack)
{
    const int kObjects = 200;
    const int kBatch = 10;
    std::vector<LinkedRecord> records;
    // Each object points forward to the next (produced by the read) and back to the one before,
    // which the main thread may already have destroyed when the pointer is read.
    for (int i = 1; i <= kObjects; ++i)
        records.push_back({i, kPennantClassID, i, 0, i < kObjects ? i + 1 : 0, 0, i > 1 ? i - 1 : 0});
    const std::string path = WriteTestFile("load_while_destroying", MakeLinkedFile(records, {}).Build());
    const core::string name(path.c_str());
    PersistentManager& manager = GetPersistentManager();
    std::vector<int32_t> ids;
    for (int i = 1; i <= kObjects; ++i)
        ids.push_back(manager.GetInstanceIDFromPathAndFileID(name, i));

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

    std::set<int32_t> destroyed;
    bool underRegistryLock = false;
    for (;;)
    {
        const bool finished = loaderDone.load();
        dynamic_array<int32_t> batch(kMemTempAlloc);
        {
            MutexAutoLock lock(handOverMutex);
            batch.swap(handOver);
        }
        for (int32_t id : batch)
        {
            // Integration waits for nothing: the loader may hold the integration mutex.
            Object* object = nullptr;
            while (object == nullptr)
            {
                if (manager.GetIntegrationMutex().TryLock())
                {
                    object = manager.IntegrateThreadedObject(id);
                    if (object == nullptr)
                        break;
                }
                else
                    std::this_thread::yield();
            }
            if (object == nullptr)
                continue;
            EXPECT_TRUE(destroyed.insert(id).second) << id;
            underRegistryLock = !underRegistryLock;
            if (underRegistryLock)
            {
                LockObjectRegistry();
                DeleteObjectInternal(object);
                UnlockObjectRegistry();
            }
            else
                DeleteObjectInternal(object);
        }
        if (finished && batch.empty())
            break;
        std::this_thread::yield();
    }
    loader.join();

    // Every object was integrated exactly once (a batch drops what an earlier batch's pointers
    // already brought in, loaded or destroyed); a destroyed one is neither in memory nor loadable, and
    // neither a later batch nor a pointer read after its destruction brought it back.
    EXPECT_EQ(destroyed.size(), size_t(kObjects));
    EXPECT_EQ(manager.GetIntegrationTableSize(), 0u);
    for (int32_t id : destroyed)
    {
        EXPECT_EQ(Object::GetInstanceIDMap()->find(id), Object::GetInstanceIDMap()->end()) << id;
        EXPECT_FALSE(manager.IsObjectAvailable(id)) << id;
    }
    dynamic_array<int64_t> listed(kMemTempAlloc);
    manager.GetAllFileIDs(name, listed);
    EXPECT_TRUE(listed.empty()) << listed.size();
}
} // namespace
