// The asynchronous read manager: reads on its own thread, the open-file cache, waiting, ordering,
// and the end of the manager while commands are still queued or waited for.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemPosix.h"
#include "Runtime/core/log/LogAssert.h"
#include "TestSupport/LogCapture.h"

namespace
{

const char kGatePrefix[] = "/asyncread-gate/";

// Files under kGatePrefix that exist only in memory. Every read is recorded; a read of a path that
// contains "block" announces itself and waits until the test releases it, so the reader thread can
// be held inside a command.
class GateFileSystem : public LocalFileSystemPosix
{
public:
    bool HandlesPath(const char* path) noexcept override
    {
        return std::strncmp(path, kGatePrefix, sizeof(kGatePrefix) - 1) == 0;
    }
    bool Open(FileEntry& entry, FilePermission, uint32_t) noexcept override
    {
        entry.SetHandler(this);
        entry.SetAccessor(this);
        entry.SetData(this);
        entry.SetError(kFileErrorNone);
        return true;
    }
    bool Close(FileEntry& entry) noexcept override
    {
        entry.SetData(nullptr);
        return true;
    }
    bool ReadAt(FileEntry& entry, uint64_t, uint64_t size, void* buffer,
                uint64_t* bytesRead) noexcept override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Reads.push_back(entry.GetPath());
        }
        if (std::strstr(entry.GetPath(), "block") != nullptr)
        {
            entered.Signal();
            release.WaitForSignal();
        }
        std::memset(buffer, 'g', size);
        *bytesRead = size;
        return true;
    }
    uint64_t Size(FileEntry&) noexcept override { return UINT64_MAX; }

    std::vector<std::string> Reads()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Reads;
    }

    Semaphore entered; // a blocking read has started
    Semaphore release; // lets one blocking read finish

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Reads;
};

std::string GatePath(const std::string& name)
{
    return std::string(kGatePrefix) + name;
}

class AsyncReadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        char pattern[] = "/tmp/asyncreadXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        char real[PATH_MAX];
        ASSERT_NE(nullptr, realpath(pattern, real));
        m_Dir = real;
        ASSERT_TRUE(GetFileSystem()->Mount(&m_Gate));
    }
    void TearDown() override
    {
        GetFileSystem()->Unmount(&m_Gate);
        for (const std::string& path : m_Created)
            unlink(path.c_str());
        rmdir(m_Dir.c_str());
    }

    // A file of the given length whose byte i is (i * 7 + seed) & 0xFF.
    std::string MakeFile(const std::string& name, size_t length, int seed = 0)
    {
        const std::string path = m_Dir + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        for (size_t i = 0; i < length; ++i)
            fputc(int((i * 7 + size_t(seed)) & 0xFF), f);
        fclose(f);
        m_Created.push_back(path);
        return path;
    }

    static bool HoldsExpectedBytes(const std::vector<uint8_t>& bytes, uint64_t offset, int seed = 0)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != uint8_t(((offset + i) * 7 + uint64_t(seed)) & 0xFF))
                return false;
        return true;
    }

    // How many descriptors of this process are open on the path.
    static int OpenDescriptorsOn(const std::string& path)
    {
        int count = 0;
        DIR* dir = opendir("/proc/self/fd");
        if (dir == nullptr)
            return -1;
        while (dirent* entry = readdir(dir))
        {
            char link[PATH_MAX];
            const std::string fd = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t length = readlink(fd.c_str(), link, sizeof(link) - 1);
            if (length > 0 && path == std::string(link, size_t(length)))
                ++count;
        }
        closedir(dir);
        return count;
    }

    static void Prepare(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t offset,
                        uint64_t size)
    {
        command.path = path.c_str();
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
        command.kind = kAsyncReadFile;
    }

    // Submits and waits; returns the final status.
    static int ReadNow(AsyncReadManager& manager, const std::string& path, void* buffer, uint64_t offset,
                       uint64_t size)
    {
        AsyncReadCommand command;
        Prepare(command, path, buffer, offset, size);
        manager.Request(command);
        manager.SyncRequest(command);
        return command.status.load();
    }

    static int RunKind(AsyncReadManager& manager, int kind, const std::string& path)
    {
        AsyncReadCommand command;
        command.kind = kind;
        command.path = path.c_str();
        manager.Request(command);
        manager.SyncRequest(command);
        return command.status.load();
    }

    std::string m_Dir;
    std::vector<std::string> m_Created;
    GateFileSystem m_Gate;
};

} // namespace

TEST_F(AsyncReadManagerTest, NewCommandIsUnsubmittedReadThatNobodyWaitsFor)
{
    AsyncReadCommand command;
    EXPECT_EQ(kAsyncReadNotStarted, command.status.load());
    EXPECT_EQ(kAsyncReadFile, command.kind);
    EXPECT_FALSE(command.waiting);
    EXPECT_EQ(nullptr, command.buffer);
}

TEST_F(AsyncReadManagerTest, ReadSucceedsOnlyWhenExactlySizeBytesAreThere)
{
    const std::string path = MakeFile("data.bin", 1000, 3);
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        int status;
    };
    const Case cases[] = {
        {0, 1000, kAsyncReadDone},    // the whole file
        {17, 100, kAsyncReadDone},    // inside
        {900, 100, kAsyncReadDone},   // up to the last byte
        {940, 100, kAsyncReadFailed}, // only 60 bytes remain
        {1000, 1, kAsyncReadFailed},  // at the end
        {5000, 10, kAsyncReadFailed}, // beyond the end
        {0, 0, kAsyncReadDone},       // nothing to read
    };
    AsyncReadManager manager;
    LogCapture log;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer(c.size + 1, 0xCD);
        EXPECT_EQ(c.status, ReadNow(manager, path, buffer.data(), c.offset, c.size))
            << "offset " << c.offset << " size " << c.size;
        if (c.status == kAsyncReadDone)
        {
            EXPECT_TRUE(
                HoldsExpectedBytes(std::vector<uint8_t>(buffer.begin(), buffer.end() - 1), c.offset, 3));
            EXPECT_EQ(0xCD, buffer.back()) << "wrote past the requested size";
        }
    }
    EXPECT_EQ("", log.Take()) << "short reads fail without a log";
}

TEST_F(AsyncReadManagerTest, MissingFileFailsAndLogsThatItCouldNotBeOpened)
{
    const std::string missing = m_Dir + "/missing.bin";
    AsyncReadManager manager;
    LogCapture log;
    char buffer[4];
    EXPECT_EQ(kAsyncReadFailed, ReadNow(manager, missing, buffer, 0, 4));
    EXPECT_NE(std::string::npos, log.Take().find("Could not open file " + missing + " for read"));

    // The failed slot does not keep the path from opening once the file exists.
    MakeFile("missing.bin", 4);
    EXPECT_EQ(kAsyncReadDone, ReadNow(manager, missing, buffer, 0, 4));
}

TEST_F(AsyncReadManagerTest, CommandKindsFinishWithTheirStatus)
{
    const std::string path = MakeFile("a.bin", 16);
    struct Case
    {
        int kind;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {kAsyncReadCloseCachedFile, m_Dir + "/never-opened.bin", kAsyncReadDone},
        {kAsyncReadCloseCachedFile, path, kAsyncReadDone},
        {kAsyncReadCloseAllCachedFiles, "", kAsyncReadDone},
        {7, path, kAsyncReadFailed},
        {-1, path, kAsyncReadFailed},
    };
    AsyncReadManager manager;
    for (const Case& c : cases)
        EXPECT_EQ(c.status, RunKind(manager, c.kind, c.path)) << "kind " << c.kind;
}

TEST_F(AsyncReadManagerTest, SyncRequestReturnsAtOnceForCommandsNotInProgress)
{
    AsyncReadManager manager;
    AsyncReadCommand unsubmitted;
    manager.SyncRequest(unsubmitted);
    EXPECT_EQ(kAsyncReadNotStarted, unsubmitted.status.load());
    EXPECT_FALSE(unsubmitted.waiting);

    const std::string path = MakeFile("a.bin", 8);
    char buffer[8];
    AsyncReadCommand command;
    Prepare(command, path, buffer, 0, 8);
    manager.Request(command);
    manager.SyncRequest(command);
    ASSERT_EQ(kAsyncReadDone, command.status.load());
    manager.SyncRequest(command); // finished: nothing to wait for, and no signal left behind
    EXPECT_FALSE(command.waiting);

    // A finished command may be submitted again.
    command.offset = 4;
    command.size = 4;
    manager.Request(command);
    manager.SyncRequest(command);
    EXPECT_EQ(kAsyncReadDone, command.status.load());
}

TEST_F(AsyncReadManagerTest, CloseCachedFileSyncReleasesThePath)
{
    const std::string a = MakeFile("a.bin", 8);
    const std::string b = MakeFile("b.bin", 8);
    AsyncReadManager manager;
    char buffer[8];
    ASSERT_EQ(kAsyncReadDone, ReadNow(manager, a, buffer, 0, 8));
    ASSERT_EQ(kAsyncReadDone, ReadNow(manager, b, buffer, 0, 8));
    EXPECT_EQ(1, OpenDescriptorsOn(a));

    manager.CloseCachedFileSync(a.c_str());
    EXPECT_EQ(0, OpenDescriptorsOn(a));
    EXPECT_EQ(1, OpenDescriptorsOn(b)) << "only the named path is closed";

    EXPECT_EQ(kAsyncReadDone, RunKind(manager, kAsyncReadCloseAllCachedFiles, ""));
    EXPECT_EQ(0, OpenDescriptorsOn(b));
}

TEST_F(AsyncReadManagerTest, DestroyingTheManagerClosesItsCachedFiles)
{
    const std::string a = MakeFile("a.bin", 8);
    {
        AsyncReadManager manager;
        char buffer[8];
        ASSERT_EQ(kAsyncReadDone, ReadNow(manager, a, buffer, 0, 8));
        EXPECT_EQ(1, OpenDescriptorsOn(a));
    }
    EXPECT_EQ(0, OpenDescriptorsOn(a));
}

// The cache is driven directly here: it belongs to whichever thread uses it.
TEST_F(AsyncReadManagerTest, FileCacheReusesOpenFilesAndClosesTheLeastRecentlyUsed)
{
    std::vector<std::string> paths;
    for (int i = 0; i <= AsyncReadFileCache::kCacheSize; ++i)
        paths.push_back(MakeFile("f" + std::to_string(i) + ".bin", 4));

    AsyncReadFileCache cache(kMemFile);
    File* first = cache.Get(paths[0].c_str());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache.Get(paths[0].c_str())) << "a cached path is not opened again";
    EXPECT_EQ(1, OpenDescriptorsOn(paths[0]));

    // Fill the cache, then touch file 0 again so file 1 becomes the oldest.
    for (int i = 1; i < AsyncReadFileCache::kCacheSize; ++i)
        ASSERT_NE(nullptr, cache.Get(paths[size_t(i)].c_str()));
    ASSERT_NE(nullptr, cache.Get(paths[0].c_str()));
    ASSERT_NE(nullptr, cache.Get(paths[AsyncReadFileCache::kCacheSize].c_str()));

    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(i == 1 ? 0 : 1, OpenDescriptorsOn(paths[i])) << paths[i];

    // Reading the 11 files in turn always evicts the one read longest ago.
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_NE(nullptr, cache.Get(paths[i].c_str()));
    EXPECT_EQ(0, OpenDescriptorsOn(paths[0]));
    for (size_t i = 1; i < paths.size(); ++i)
        EXPECT_EQ(1, OpenDescriptorsOn(paths[i])) << paths[i];

    cache.Close(paths[5].c_str());
    EXPECT_EQ(0, OpenDescriptorsOn(paths[5]));
    cache.CloseAll();
    for (const std::string& path : paths)
        EXPECT_EQ(0, OpenDescriptorsOn(path));
}

TEST_F(AsyncReadManagerTest, CommandsRunInSubmissionOrder)
{
    AsyncReadManager manager;
    const int count = 40;
    std::deque<AsyncReadCommand> commands(count);
    std::vector<char> buffers(count);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i)
    {
        expected.push_back(GatePath(std::to_string(i)));
        Prepare(commands[size_t(i)], expected.back(), &buffers[size_t(i)], 0, 1);
        manager.Request(commands[size_t(i)]);
    }
    for (AsyncReadCommand& command : commands)
        manager.SyncRequest(command);
    EXPECT_EQ(expected, m_Gate.Reads());
    for (AsyncReadCommand& command : commands)
        EXPECT_EQ(kAsyncReadDone, command.status.load());
}

TEST_F(AsyncReadManagerTest, SyncRequestOnQueuedCommandReturnsAfterTheReaderFinishedIt)
{
    const std::string path = MakeFile("a.bin", 64, 5);
    AsyncReadManager manager;

    char held[4];
    AsyncReadCommand blocker;
    Prepare(blocker, GatePath("block"), held, 0, 4);
    manager.Request(blocker);
    m_Gate.entered.WaitForSignal();

    std::vector<uint8_t> buffer(32);
    AsyncReadCommand queued;
    Prepare(queued, path, buffer.data(), 8, 32);
    manager.Request(queued);

    std::atomic<bool> returned{false};
    std::thread waiter(
        [&]
        {
            manager.SyncRequest(queued);
            returned = true;
        });
    // The reader is held inside the command before it, so this one cannot have run.
    EXPECT_EQ(kAsyncReadInProgress, queued.status.load());
    EXPECT_FALSE(returned.load());

    m_Gate.release.Signal();
    waiter.join();
    EXPECT_EQ(kAsyncReadDone, queued.status.load());
    EXPECT_TRUE(HoldsExpectedBytes(buffer, 8, 5));
    manager.SyncRequest(blocker);
    EXPECT_EQ(kAsyncReadDone, blocker.status.load());
}

TEST_F(AsyncReadManagerTest, ManyThreadsSubmitAndWaitAtOnce)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 14; ++i) // more files than the cache holds
        paths.push_back(MakeFile("t" + std::to_string(i) + ".bin", 512, i));

    AsyncReadManager manager;
    const int threads = 4;
    const int readsPerThread = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                std::vector<uint8_t> buffer(64);
                for (int i = 0; i < readsPerThread; ++i)
                {
                    const int file = (t * 5 + i) % int(paths.size());
                    const uint64_t offset = uint64_t((i * 37 + t) % 448);
                    AsyncReadCommand command;
                    Prepare(command, paths[size_t(file)], buffer.data(), offset, buffer.size());
                    manager.Request(command);
                    if (i % 2 == 0)
                        manager.SyncRequest(command);
                    else
                        while (command.status.load(std::memory_order_acquire) == kAsyncReadInProgress)
                            sched_yield(); // polling is the other way to wait
                    if (command.status.load() != kAsyncReadDone || !HoldsExpectedBytes(buffer, offset, file))
                        ++failures;
                }
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(0, failures.load());
}

TEST_F(AsyncReadManagerTest, ProcessManagerFailsCommandsItCanNoLongerRun)
{
    // No manager yet: a submission fails at once instead of waiting for a reader that never comes.
    AsyncReadCommand early;
    char buffer[4];
    Prepare(early, GatePath("x"), buffer, 0, 4);
    AsyncReadRequest(early);
    EXPECT_EQ(kAsyncReadFailed, early.status.load());
    AsyncReadSyncRequest(early);

    CreateAsyncReadManager();
    AsyncReadManager* manager = GetAsyncReadManager();
    ASSERT_NE(nullptr, manager);

    // Through the global forms while the manager lives.
    AsyncReadCommand normal;
    Prepare(normal, GatePath("normal"), buffer, 0, 4);
    AsyncReadRequest(normal);
    AsyncReadSyncRequest(normal);
    EXPECT_EQ(kAsyncReadDone, normal.status.load());

    // Hold the reader inside one command, queue two more behind it and wait for one of them.
    char held[4];
    AsyncReadCommand blocker;
    Prepare(blocker, GatePath("block"), held, 0, 4);
    AsyncReadRequest(blocker);
    m_Gate.entered.WaitForSignal();

    AsyncReadCommand queued[2];
    char queuedBuffers[2][4];
    for (int i = 0; i < 2; ++i)
    {
        Prepare(queued[i], GatePath("queued" + std::to_string(i)), queuedBuffers[i], 0, 4);
        AsyncReadRequest(queued[i]);
    }
    std::atomic<bool> waiterReturned{false};
    std::thread waiter(
        [&]
        {
            AsyncReadSyncRequest(queued[0]);
            waiterReturned = true;
        });

    std::thread destroyer([] { DestroyAsyncReadManager(); });

    // Once a submission to the manager fails, shut-down has begun and the reader has been told to
    // quit. Probes that got in before that are queued and share the fate of the others.
    std::deque<AsyncReadCommand> probes;
    for (;;)
    {
        probes.emplace_back();
        probes.back().kind = kAsyncReadCloseCachedFile;
        probes.back().path = "probe";
        manager->Request(probes.back());
        if (probes.back().status.load() == kAsyncReadFailed)
            break;
        sched_yield();
    }
    m_Gate.release.Signal();
    destroyer.join();
    waiter.join();

    EXPECT_TRUE(waiterReturned.load());
    EXPECT_EQ(kAsyncReadDone, blocker.status.load()) << "the batch in hand is finished";
    for (AsyncReadCommand& command : queued)
        EXPECT_EQ(kAsyncReadFailed, command.status.load());
    for (AsyncReadCommand& probe : probes)
        EXPECT_EQ(kAsyncReadFailed, probe.status.load());
    const std::vector<std::string> reads = m_Gate.Reads();
    EXPECT_EQ(GatePath("block"), reads.back()) << "nothing queued behind the held command was read";
    EXPECT_EQ(nullptr, GetAsyncReadManager());

    // After the manager is gone a submission fails at once and a wait returns.
    AsyncReadCommand late;
    Prepare(late, GatePath("late"), buffer, 0, 4);
    AsyncReadRequest(late);
    EXPECT_EQ(kAsyncReadFailed, late.status.load());
    AsyncReadSyncRequest(late);
    AsyncReadCloseCachedFileSync("late");
    EXPECT_EQ(reads, m_Gate.Reads());
}
