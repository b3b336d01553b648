#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemPosix.h"
#include "Runtime/content/ReadWriteLock.h"

TEST(ReadWriteLock, WritersExcludeEveryoneAndReadersShare)
{
    ReadWriteLock lock;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> overlap{false};
    std::atomic<int> maxReaders{0};
    int guarded = 0; // written only under the write lock

    auto reader = [&]()
    {
        for (int i = 0; i < 2000; ++i)
        {
            lock.ReadLock();
            const int now = readers.fetch_add(1) + 1;
            int seen = maxReaders.load();
            while (now > seen && !maxReaders.compare_exchange_weak(seen, now))
            {
            }
            if (writers.load() != 0)
                overlap = true;
            volatile int read = guarded;
            (void)read;
            readers.fetch_sub(1);
            lock.ReadUnlock();
        }
    };
    auto writer = [&]()
    {
        for (int i = 0; i < 500; ++i)
        {
            lock.WriteLock();
            if (writers.fetch_add(1) != 0 || readers.load() != 0)
                overlap = true;
            ++guarded;
            writers.fetch_sub(1);
            lock.WriteUnlock();
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(reader);
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(writer);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(guarded, 1000);
}

TEST(ReadWriteLock, ASecondReaderEntersWhileTheFirstHoldsTheLock)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> entered{false};
    std::thread second(
        [&]()
        {
            lock.ReadLock();
            entered = true;
            lock.ReadUnlock();
        });
    second.join();
    EXPECT_TRUE(entered.load());
    lock.ReadUnlock();

    // And a writer gets in once the readers are gone.
    lock.WriteLock();
    lock.WriteUnlock();
}

namespace
{
class ClaimingHandler : public LocalFileSystemPosix
{
public:
    bool HandlesPath(const char* path) noexcept override { return std::strncmp(path, "claim:", 6) == 0; }
};
} // namespace

TEST(FileSystemConcurrency, ResolutionRunsWhileHandlersAreMountedAndUnmounted)
{
    CreateFileSystem();
    FileSystem& fs = *GetFileSystem();
    ClaimingHandler handlers[4];
    std::atomic<bool> stop{false};
    std::atomic<bool> wrongAnswer{false};

    std::vector<std::thread> finders;
    for (int t = 0; t < 3; ++t)
        finders.emplace_back(
            [&]()
            {
                while (!stop.load())
                {
                    FileSystemHandler* handler = fs.FindHandler("claim:/x");
                    bool known = handler == fs.GetLocalFileSystem();
                    for (ClaimingHandler& candidate : handlers)
                        known = known || handler == &candidate;
                    if (!known || fs.FindHandler("/plain") != fs.GetLocalFileSystem())
                        wrongAnswer = true;
                }
            });
    for (int round = 0; round < 300; ++round)
    {
        for (ClaimingHandler& handler : handlers)
            fs.Mount(&handler);
        for (ClaimingHandler& handler : handlers)
            fs.Unmount(&handler);
    }
    stop = true;
    for (std::thread& finder : finders)
        finder.join();

    EXPECT_FALSE(wrongAnswer.load());
    EXPECT_EQ(fs.FindHandler("claim:/x"), fs.GetLocalFileSystem());
    DestroyFileSystem();
}

TEST(ReadWriteLock, ReadersQueuedBehindAWaitingWriterProceedTogetherAfterIt)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> writerInside{false};
    std::atomic<bool> releaseWriter{false};
    std::atomic<int> readersInside{0};
    std::atomic<int> readersSawWriter{0};
    std::atomic<int> readersMetTogether{0};
    constexpr int kReaders = 3;

    std::thread writer(
        [&]()
        {
            lock.WriteLock();
            writerInside = true;
            while (!releaseWriter.load())
                std::this_thread::yield();
            writerInside = false;
            lock.WriteUnlock();
        });
    while (lock.GetWriters() == 0)
        std::this_thread::yield();

    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back(
            [&]()
            {
                lock.ReadLock();
                if (writerInside.load())
                    ++readersSawWriter;
                ++readersInside;
                // Each reader stays until all of them are in: they were released at once.
                for (int spin = 0; spin < 20000000 && readersInside.load() < kReaders; ++spin)
                    std::this_thread::yield();
                if (readersInside.load() == kReaders)
                    ++readersMetTogether;
                lock.ReadUnlock();
            });
    while (lock.GetWaitingReaders() < static_cast<uint32_t>(kReaders))
        std::this_thread::yield();
    EXPECT_EQ(readersInside.load(), 0);

    lock.ReadUnlock(); // the writer goes first
    while (!writerInside.load())
        std::this_thread::yield();
    EXPECT_EQ(readersInside.load(), 0);
    releaseWriter = true;

    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(readersSawWriter.load(), 0);
    EXPECT_EQ(readersMetTogether.load(), kReaders);
}
