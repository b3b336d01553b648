#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/tests/persistent/PersistentTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
class PersistentLoading : public testing::Test
{
protected:
    void SetUp() override { AwakeLog().clear(); }

    PersistentManager& Manager() { return GetPersistentManager(); }
    int32_t IDOf(const std::string& path, int64_t pathID)
    {
        return Manager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), pathID);
    }
    static std::string Write(const std::string& name, const std::vector<LinkedRecord>& records,
                             const std::vector<std::string>& externals = {})
    {
        return WriteTestFile(name, MakeLinkedFile(records, externals).Build());
    }
    template <class T>
    static T* Resolve(int32_t instanceID)
    {
        return static_cast<T*>(static_cast<Object*>(PPtr<Object>(instanceID)));
    }
    static bool InMap(int32_t instanceID)
    {
        return Object::GetInstanceIDMap()->find(instanceID) != Object::GetInstanceIDMap()->end();
    }
};

TEST_F(PersistentLoading, PointerIntoAnotherFileLoadsBothAndAwakesByQueueThenIdentifier)
{
    const std::string second = Write("cross_b", {{3, kLeagueSettingsClassID, 30}});
    const std::string first =
        Write("cross_a", {{1, kPennantClassID, 10, 1, 3, 0, 5}, {5, kPennantClassID, 50}}, {second});
    // Named first, the sibling gets the smaller identifier although it is read second.
    const int32_t siblingID = IDOf(first, 5);
    const int32_t rootID = IDOf(first, 1);
    ASSERT_LT(siblingID, rootID);

    Pennant* root = Resolve<Pennant>(rootID);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->value, 10);
    const int32_t partnerID = IDOf(second, 3);
    EXPECT_EQ(root->partner.GetInstanceID(), partnerID);
    EXPECT_EQ(root->sibling.GetInstanceID(), siblingID);

    // Everything the root pulled in is read, integrated and awake before the read returns.
    ASSERT_TRUE(InMap(partnerID));
    ASSERT_TRUE(InMap(siblingID));
    EXPECT_EQ(Manager().GetIntegrationTableSize(), 0u);
    LeagueSettings* partner = Resolve<LeagueSettings>(partnerID);
    Pennant* sibling = Resolve<Pennant>(siblingID);
    EXPECT_EQ(partner->value, 30);
    EXPECT_EQ(sibling->value, 50);
    for (Object* object :
         {static_cast<Object*>(root), static_cast<Object*>(partner), static_cast<Object*>(sibling)})
        EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(root->loaderThreadCalls, 1);
    EXPECT_EQ(partner->loaderThreadCalls, 1);

    // Managers wake first; within a queue the smaller identifier wakes first.
    const std::vector<AwakeRecord> expected = {{partnerID, 3}, {siblingID, 3}, {rootID, 3}};
    EXPECT_EQ(AwakeLog(), expected);
}

TEST_F(PersistentLoading, IdentifiersStayTheSameWhenAFileIsClosedAndOpenedAgain)
{
    const std::string path = Write("reopen", {{1, kPennantClassID, 1}, {2, kPennantClassID, 2, 0, 1}});
    const core::string name(path.c_str());
    const int32_t firstID = IDOf(path, 1);
    ASSERT_NE(Resolve<Pennant>(firstID), nullptr);
    EXPECT_TRUE(Manager().IsStreamOpen(name));

    Manager().UnloadStream(name, false);
    EXPECT_FALSE(Manager().IsStreamOpen(name));
    EXPECT_EQ(IDOf(path, 1), firstID);

    // Reading the second object opens the file again; its pointer names the object already loaded.
    Pennant* second = Resolve<Pennant>(IDOf(path, 2));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Manager().IsStreamOpen(name));
    EXPECT_EQ(second->partner.GetInstanceID(), firstID);
    EXPECT_EQ(static_cast<Object*>(second->partner), Resolve<Pennant>(firstID));

    LogCapture capture;
    Manager().UnloadUnusedStreams();
    EXPECT_FALSE(Manager().IsStreamOpen(name));
    // Files of earlier tests that hold destroyed objects stay open, so only the line's form is fixed.
    const std::string line = capture.Take();
    EXPECT_EQ(line.rfind("Unloading ", 0), 0u) << line;
    EXPECT_NE(line.find(" Unused Serialized files (Serialized files now loaded: "), std::string::npos)
        << line;
    EXPECT_EQ(IDOf(path, 2), second->GetInstanceID());
}

TEST_F(PersistentLoading, DereferenceDuringAReadLogsTheRecursionErrorAndYieldsNull)
{
    const std::string path = Write("recursion", {{1, kScoutClassID, 1, 0, 2}, {2, kPennantClassID, 2}});
    LogCapture capture;
    Scout* scout = Resolve<Scout>(IDOf(path, 1));
    ASSERT_NE(scout, nullptr);
    EXPECT_TRUE(scout->dereferenced);
    EXPECT_EQ(scout->seenDuringRead, nullptr);
    EXPECT_NE(
        capture.Take().find("Recursive Serialization is not supported. You can't dereference a PPtr while "
                            "loading. (Constructors of C# classes may not load objects either. See "
                            "stacktrace.)"),
        std::string::npos);
    // The outer read went on: the partner was read and integrated with it.
    Pennant* partner = Resolve<Pennant>(scout->partner.GetInstanceID());
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->value, 2);
}

TEST_F(PersistentLoading, ClassMissingFromTheBuildIsNamedAndTheRestOfTheFileLoads)
{
    const std::string path =
        Write("stripped", {{1, kPennantClassID, 1}, {2, 21, 0}, {3, kPennantClassID, 3}});
    LogCapture capture;
    EXPECT_EQ(Manager().LoadFileCompletely(core::string(path.c_str())), 0);
    EXPECT_NE(
        capture.Take().find("Could not produce class with ID 21.\nThis could be caused by a class being "
                            "stripped from the build even though it is needed. Try disabling 'Strip Engine "
                            "Code' in Player Settings."),
        std::string::npos);
    ASSERT_NE(Resolve<Pennant>(IDOf(path, 3)), nullptr);
    EXPECT_EQ(Resolve<Pennant>(IDOf(path, 3))->value, 3);
    EXPECT_EQ(Resolve<Object>(IDOf(path, 2)), nullptr);
}

TEST_F(PersistentLoading, WholeFileLoadWithReservedBlockComputesIdentifiersFromPathIdentifiers)
{
    const std::string path =
        Write("block", {{1, kPennantClassID, 1, 0, 5}, {2, kPennantClassID, 2}, {5, kPennantClassID, 5}});
    const int32_t highestBefore = Manager().GetRemapper().GetHighestInstanceID();
    LoadProgress progress;
    int32_t instanceIDs[3] = {};
    const int64_t pathIDs[3] = {1, 2, 5};
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded(core::string(path.c_str()), pathIDs, instanceIDs, 3,
                                                   PersistentManager::kPreallocateInstanceIDs, progress),
              0);
    const int32_t first = highestBefore + 2;
    EXPECT_EQ(instanceIDs[0], first + 2);
    EXPECT_EQ(instanceIDs[1], first + 4);
    EXPECT_EQ(instanceIDs[2], first + 10);
    EXPECT_FALSE(Manager().GetRemapper().HasPreallocatedRange());
    EXPECT_EQ(Manager().GetRemapper().GetHighestInstanceID(), first + 10);

    Manager().Lock();
    Manager().IntegrateAllThreadedObjects();
    Manager().Unlock();
    Pennant* root = Resolve<Pennant>(instanceIDs[0]);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsPersistent());
    EXPECT_EQ(root->partner.GetInstanceID(), instanceIDs[2]);
    // The block is gone: the next ordinary identifier lies above it.
    EXPECT_EQ(IDOf(path + "-next", 1), first + 12);
}

// A path identifier past 32 bits would need a block larger than the identifier space: the objects
// get ordinary identifiers one by one instead, stay resolvable, and still belong to no file, so a
// scene loaded this way can be destroyed and loaded again with identifiers of its own.
TEST_F(PersistentLoading, WholeFileLoadWhoseBlockWouldNotFitHandsOutIdentifiersOneByOne)
{
    const int64_t farPathID = int64_t(1) << 40;
    const std::string path =
        Write("far_block", {{1, kPennantClassID, 1, 0, farPathID}, {farPathID, kPennantClassID, 2}});
    const int32_t highestBefore = Manager().GetRemapper().GetHighestInstanceID();
    const int64_t pathIDs[2] = {1, farPathID};
    auto load = [&](int32_t(&instanceIDs)[2])
    {
        LoadProgress progress;
        EXPECT_EQ(Manager().LoadFileCompletelyThreaded(core::string(path.c_str()), pathIDs, instanceIDs, 2,
                                                       PersistentManager::kPreallocateInstanceIDs, progress),
                  0);
        Manager().Lock();
        Manager().IntegrateAllThreadedObjects();
        Manager().Unlock();
    };
    int32_t instanceIDs[2] = {};
    load(instanceIDs);
    EXPECT_EQ(Manager().GetRemapper().GetHighestInstanceID(), highestBefore + 4);
    Pennant* first = Resolve<Pennant>(instanceIDs[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    EXPECT_EQ(first->partner.GetInstanceID(), instanceIDs[1]);
    ASSERT_NE(Resolve<Pennant>(instanceIDs[1]), nullptr);
    EXPECT_EQ(Resolve<Pennant>(instanceIDs[1])->value, 2);
    EXPECT_NE(IDOf(path, 1), instanceIDs[0]) << "the file no longer owns the loaded object";

    int32_t again[2] = {};
    load(again);
    EXPECT_NE(again[0], instanceIDs[0]);
    ASSERT_NE(Resolve<Pennant>(again[0]), nullptr);
    EXPECT_EQ(Resolve<Pennant>(again[0])->partner.GetInstanceID(), again[1]);
    EXPECT_NE(Resolve<Pennant>(instanceIDs[0]), nullptr) << "the first copy stays";
}

TEST_F(PersistentLoading, BatchLoadSkipsLoadedObjectsButAdvancesProgressForEach)
{
    const std::string path = Write("batch", {{1, kPennantClassID, 1}, {2, kPennantClassID, 2}});
    const int32_t loadedID = IDOf(path, 1);
    ASSERT_NE(Resolve<Pennant>(loadedID), nullptr);
    const int32_t ids[2] = {loadedID, IDOf(path, 2)};

    float value = -1.f;
    std::vector<Object*> reported;
    LoadProgress progress;
    progress.progress = &value;
    progress.scale = 0.9f;
    progress.total = 0.f;
    progress.callbacks.push_back({[](Object* object, void* user)
                                  { static_cast<std::vector<Object*>*>(user)->push_back(object); },
                                  &reported});
    Manager().LoadObjectsThreaded(ids, 2, progress, true);
    // A total of 0 reads as complete after every object.
    EXPECT_EQ(value, 1.f);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->GetInstanceID(), ids[1]);
    // Loaded on the loading thread's terms: waiting until the main thread integrates it.
    EXPECT_EQ(Manager().GetObjectLoadedByLoadingThread(ids[1]), reported[0]);
    EXPECT_FALSE(InMap(ids[1]));
    Manager().GetIntegrationMutex().Lock();
    EXPECT_EQ(Manager().IntegrateThreadedObject(ids[1]), reported[0]);
    EXPECT_TRUE(InMap(ids[1]));

    LoadProgress counted;
    counted.progress = &value;
    counted.total = 4.f;
    counted.scale = 1.f;
    Manager().LoadObjectsThreaded(ids, 2, counted, false);
    EXPECT_EQ(counted.done, 2.f);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(PersistentLoading, WholeFileLoadOfMissingFileFailsAndLeavesProgressAlone)
{
    float value = 0.25f;
    LoadProgress progress;
    progress.progress = &value;
    progress.total = 2.f;
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded(core::string(TestFilePath("absent").c_str()), nullptr,
                                                   nullptr, -1, 0, progress),
              1);
    EXPECT_EQ(progress.total, 2.f);
    EXPECT_EQ(progress.done, 0.f);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(PersistentLoading, DestroyedObjectIsNoLongerListedAndKeepsItsFileOpen)
{
    const std::string path = Write("destroyed", {{1, kPennantClassID, 1}, {2, kPennantClassID, 2}});
    const core::string name(path.c_str());
    Pennant* first = Resolve<Pennant>(IDOf(path, 1));
    ASSERT_NE(first, nullptr);
    const int32_t firstID = first->GetInstanceID();
    DeleteObjectInternal(first);

    dynamic_array<int64_t> listed(kMemTempAlloc);
    Manager().GetAllFileIDs(name, listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], 2);
    EXPECT_FALSE(Manager().IsObjectAvailable(firstID));
    EXPECT_EQ(Resolve<Object>(IDOf(path, 1)), nullptr);

    LogCapture capture;
    Manager().UnloadUnusedStreams();
    EXPECT_TRUE(Manager().IsStreamOpen(name));
    Manager().UnloadStream(name, true);
    dynamic_array<int64_t> again(kMemTempAlloc);
    Manager().GetAllFileIDs(name, again);
    EXPECT_EQ(again.size(), 2u);
}

// The shut-down deletes objects while it holds the registry lock, which is ordered after the
// manager's: the manager forgets their locations later, before anything looks them up, and a
// pointer to an object that is not in memory reads as null instead of starting a load.
TEST_F(PersistentLoading, ObjectDestroyedUnderTheRegistryLockIsForgottenBeforeTheNextLookUp)
{
    const std::string path = Write("destroyed_locked", {{1, kPennantClassID, 1}, {2, kPennantClassID, 2}});
    const core::string name(path.c_str());
    Pennant* first = Resolve<Pennant>(IDOf(path, 1));
    ASSERT_NE(first, nullptr);
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = IDOf(path, 2);

    LogCapture capture;
    LockObjectRegistry();
    DeleteObjectInternal(first);
    Object* loadedUnderLock = Resolve<Object>(secondID);
    UnlockObjectRegistry();
    EXPECT_EQ(loadedUnderLock, nullptr);
    EXPECT_NE(capture.Take().find("Objects cannot be loaded while the object registry is locked"),
              std::string::npos);
    EXPECT_FALSE(InMap(secondID));

    FileObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToFileObjectIdentifier(firstID, identifier));
    dynamic_array<int64_t> listed(kMemTempAlloc);
    Manager().GetAllFileIDs(name, listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], 2);
    EXPECT_EQ(Resolve<Object>(IDOf(path, 1)), nullptr);

    // Look-ups that would ask the manager answer from the registry alone while it is locked.
    LoadProgress progress;
    Manager().LoadObjectsThreaded(&secondID, 1, progress, true);
    LockObjectRegistry();
    EXPECT_FALSE(IsObjectLoadedOrAvailable(secondID));
    EXPECT_EQ(InstanceIDToObjectThreadSafe(secondID, 1), nullptr);
    UnlockObjectRegistry();
    EXPECT_TRUE(IsObjectLoadedOrAvailable(secondID));
    EXPECT_NE(InstanceIDToObjectThreadSafe(secondID, 1), nullptr);
    Pennant* second = Resolve<Pennant>(secondID);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 2);
}

TEST_F(PersistentLoading, UnknownLocalFileNumberAndPathZeroReadAsNull)
{
    const std::string other = Write("locals_other", {{7, kPennantClassID, 7}});
    const std::string path = Write(
        "locals", {{1, kPennantClassID, 1, 3, 7, 0, 0, 1, 0}, {7, kPennantClassID, 77, 0, 0, 0, 0, 1, 7}},
        {other, other + "-unused"});
    Pennant* first = Resolve<Pennant>(IDOf(path, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->partner.GetInstanceID(), 0);
    EXPECT_EQ(first->loose.GetInstanceID(), 0);
    // Local number 0 is the reading file itself; 1 is its first external file.
    Pennant* seventh = Resolve<Pennant>(IDOf(path, 7));
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->loose.GetInstanceID(), IDOf(other, 7));
}

TEST_F(PersistentLoading, PathNamesIgnoreAsciiCaseAndKeepTheFirstSpelling)
{
    // A name no other test of this process has named: the path table lives as long as the process.
    const int index = Manager().InsertPathName("Library/Pennant Archive", true);
    EXPECT_EQ(Manager().InsertPathName("library/pennant archive", false), index);
    EXPECT_EQ(Manager().InsertPathName("LIBRARY/PENNANT ARCHIVE", true), index);
    EXPECT_EQ(Manager().GetPathNameForIndex(index), core::string("Library/Pennant Archive"));
    EXPECT_EQ(Manager().InsertPathName("never named", false), -1);
    EXPECT_EQ(Manager().GetFileIdentifier(index).pathName, core::string("Library/Pennant Archive"));
}

TEST_F(PersistentLoading, RemappedBuiltInResourcesOpenWithTheBuiltInOption)
{
    const std::string real = Write("builtin", {{1, kPennantClassID, 1}});
    Manager().SetPathRemap("library/vemro editor resources", core::string(real.c_str()));
    // An existing pair stays.
    Manager().SetPathRemap("LIBRARY/vemro editor resources", "elsewhere");
    Manager().Lock();
    SerializedFile* file = Manager().GetSerializedFile("Library/Vemro Editor Resources");
    Manager().Unlock();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetOptions() & kBuiltInResourceFile, uint32_t(kBuiltInResourceFile));
    Manager().SetPathRemap("library/vemro editor resources", "");
}

TEST_F(PersistentLoading, LoadErrorsAreReportedByPathName)
{
    const core::string fresh(TestFilePath("never_opened").c_str());
    Manager().Lock();
    EXPECT_TRUE(Manager().ReportLoadError(fresh).empty());
    EXPECT_NE(Manager().InsertPathName(fresh, false), -1);
    Manager().Unlock();

    sfbuild::SerializedFileBuilder newer = MakeLinkedFile({{1, kPennantClassID, 1}}, {});
    std::vector<uint8_t> bytes = newer.Build();
    bytes[11] = 18; // the version's low byte in the big-endian header
    const std::string path = WriteTestFile("newer", bytes);
    EXPECT_EQ(Resolve<Object>(IDOf(path, 1)), nullptr);
    Manager().Lock();
    EXPECT_EQ(Manager().ReportLoadError(core::string(path.c_str())),
              core::string(("Failed to load '" + path +
                            "' because its serialized file version is higher than what this version of Vemro "
                            "supports.")
                               .c_str()));
    Manager().Unlock();
}

TEST_F(PersistentLoading, ExplicitStreamCannotBeLoadedTwice)
{
    const std::string path = Write("explicit", {{1, kPennantClassID, 1}});
    const core::string name("bundle/explicit");
    EXPECT_TRUE(Manager().LoadFileStream(name, core::string(path.c_str()), 0));
    EXPECT_TRUE(Manager().IsStreamLoaded(name));
    LogCapture capture;
    EXPECT_FALSE(Manager().LoadFileStream(name, core::string(path.c_str()), 0));
    EXPECT_NE(capture.Take().find("Tryng to load a stream which is already loaded."), std::string::npos);
    // Kept by its mark while unused files are closed.
    Manager().UnloadUnusedStreams();
    EXPECT_TRUE(Manager().IsStreamOpen(name));
    Manager().UnloadStream(name, true);
    EXPECT_FALSE(Manager().IsStreamLoaded(name));
    EXPECT_FALSE(Manager().IsStreamOpen(name));
}

// The path table ignores ASCII case, so the keep mark and the loaded set must too: a stream named
// first in one spelling (by a pointer or a caller) and loaded or unloaded in another is one file.
TEST_F(PersistentLoading, ExplicitStreamKeepsItsMarkWhateverTheLetterCaseOfItsName)
{
    const std::string path = Write("casing", {{1, kPennantClassID, 1}});
    const core::string registered("bundle/CASING");
    const core::string loaded("bundle/casing");
    Manager().GetInstanceIDFromPathAndFileID(registered, 1);
    ASSERT_TRUE(Manager().LoadFileStream(loaded, core::string(path.c_str()), 0));

    LogCapture capture;
    Manager().UnloadUnusedStreams();
    capture.Take();
    EXPECT_TRUE(Manager().IsStreamOpen(registered));
    EXPECT_TRUE(Manager().IsStreamLoaded(loaded));

    Manager().UnloadStream(registered, true);
    EXPECT_FALSE(Manager().IsStreamOpen(loaded));
    EXPECT_FALSE(Manager().IsStreamLoaded(loaded));
}

TEST_F(PersistentLoading, ForgettingAFileGivesItsObjectsNewIdentifiersNextTime)
{
    const std::string path = Write("forget", {{1, kPennantClassID, 1}});
    const int32_t before = IDOf(path, 1);
    EXPECT_TRUE(Manager().RemoveObjectsFromPath(core::string(path.c_str())));
    EXPECT_FALSE(Manager().RemoveObjectsFromPath(core::string(TestFilePath("no_index").c_str())));
    FileObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToFileObjectIdentifier(before, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_GT(IDOf(path, 1), before);
}
} // namespace

namespace
{
TEST_F(PersistentLoading, ObjectsWaitingForIntegrationAreHandedOutManagersFirst)
{
    const std::string path = Write("handout", {{1, kPennantClassID, 1}, {2, kLeagueSettingsClassID, 2}});
    const int32_t ids[2] = {IDOf(path, 1), IDOf(path, 2)};
    LoadProgress progress;
    Manager().LoadObjectsThreaded(ids, 2, progress, true);

    dynamic_array<int32_t> queue(kMemTempAlloc);
    Manager().CollectIntegrationInstanceIDs(queue);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], ids[1]);
    EXPECT_EQ(queue[1], ids[0]);
    // Collecting leaves the records; the main thread integrates them one at a time.
    for (int32_t id : queue)
    {
        ASSERT_TRUE(Manager().GetIntegrationMutex().TryLock());
        ASSERT_NE(Manager().IntegrateThreadedObject(id), nullptr);
    }
    EXPECT_TRUE(InMap(ids[0]));
    EXPECT_TRUE(InMap(ids[1]));
    const std::vector<AwakeRecord> expected = {{ids[1], 3}, {ids[0], 3}};
    EXPECT_EQ(AwakeLog(), expected);
}

// Scene loading takes over waiting objects, read or only produced; objects that later reads only
// produce are still read by the next pass.
TEST_F(PersistentLoading, ProducedObjectsAreReadByTheNextPassAfterOthersWereTakenOver)
{
    const std::string path = Write("taken_over", {{1, kPennantClassID, 1, 0, 2},
                                                  {2, kPennantClassID, 2},
                                                  {3, kPennantClassID, 3, 0, 4},
                                                  {4, kPennantClassID, 4}});
    const int32_t ids[4] = {IDOf(path, 1), IDOf(path, 2), IDOf(path, 3), IDOf(path, 4)};
    FileObjectIdentifier location;
    ASSERT_TRUE(Manager().InstanceIDToFileObjectIdentifier(ids[0], location));
    const int file = location.serializedFileIndex;
    Manager().Lock();
    ASSERT_NE(Manager().ReadObjectThreaded(ids[0], LoadItem{file, 1, ids[0]}, nullptr, true), nullptr);
    AwakeFromLoadQueue takenOver(kMemTempAlloc);
    Manager().ExtractAwakeRecords(ids, 2, takenOver);
    ASSERT_EQ(takenOver.GetItemCount(), 2u);
    ASSERT_NE(Manager().ReadObjectThreaded(ids[2], LoadItem{file, 3, ids[2]}, nullptr, true), nullptr);
    Manager().LoadRemainingProducedObjects();
    Pennant* fourth = static_cast<Pennant*>(Manager().GetObjectLoadedByLoadingThread(ids[3]));
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->value, 4);
    Manager().IntegrateAllThreadedObjects();
    Manager().Unlock();
    EXPECT_TRUE(InMap(ids[2]));
    EXPECT_TRUE(InMap(ids[3]));
    // The taken-over objects belong to the taker, which here lets them go without integrating them.
    for (int q = 0; q < AwakeFromLoadQueue::kQueueCount; ++q)
        for (const AwakeFromLoadQueue::Item& item : takenOver.GetQueue(q))
            DestroyUnregisteredObject(item.object);
}

TEST_F(PersistentLoading, ReloadFromDiskReadsTheDataAgainAndRefusesObjectsNotOnDisk)
{
    const std::string path = Write("reload", {{1, kPennantClassID, 11}});
    Pennant* object = Resolve<Pennant>(IDOf(path, 1));
    ASSERT_NE(object, nullptr);
    object->value = 99;
    AwakeLog().clear();
    EXPECT_TRUE(Manager().ReloadFromDisk(object));
    EXPECT_EQ(object->value, 11);
    EXPECT_EQ(object->loaderThreadCalls, 2);
    const std::vector<AwakeRecord> expected = {{object->GetInstanceID(), 3}};
    EXPECT_EQ(AwakeLog(), expected);

    Pennant* runtime =
        static_cast<Pennant*>(Object::Produce(&Pennant::ms_Type, 0, kMemBaseObject, kCreateOnMainThread));
    LogCapture capture;
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_NE(capture.Take().find("Trying to reload asset from disk that is not stored on disk"),
              std::string::npos);
    DeleteObjectInternal(runtime);
}
} // namespace
