// The device core's shared state under several threads: identifiers, the declaration cache, the
// native-texture registry and the lazily made dynamic buffer. Run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
constexpr int kThreads = 8;

template <class Body>
void RunOnThreads(int count, Body body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(body, i);
    for (std::thread& thread : threads)
        thread.join();
}

// Identifiers are process-wide counters: this test is the only one that takes any, so the first
// ones are the counters' starting values.
TEST(DeviceIdentifiers, StartAtElevenAndOneAndNeverRepeatAcrossThreads)
{
    vemro_test::RecordingGfxDevice device;
    EXPECT_EQ(device.GenerateTextureID().m_ID, 11);
    EXPECT_EQ(device.GenerateComputeBufferID().m_ID, 1);
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int32_t>> taken(kThreads);
    RunOnThreads(kThreads,
                 [&](int thread)
                 {
                     for (int i = 0; i < kPerThread; ++i)
                         taken[thread].push_back(device.GenerateTextureID().m_ID);
                 });
    std::set<int32_t> all;
    for (const std::vector<int32_t>& ids : taken)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(*all.begin(), 12);
    EXPECT_EQ(*all.rbegin(), 11 + kThreads * kPerThread);
}

// Makes declarations slowly, so that threads that ask at once really overlap.
class SlowDeclarationCache : public VertexDeclarationCache
{
public:
    ~SlowDeclarationCache() noexcept override { Clear(); }
    std::atomic<int> created{0};
    using VertexDeclarationCache::GetPendingMutex;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        ++created;
        std::this_thread::yield();
        return new vemro_test::RecordingVertexDeclaration(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override { delete declaration; }
};

TEST(VertexDeclarationCacheThreads, OneNewLayoutGivesOneDeclarationAndCommittedLookupsTakeNoLock)
{
    SlowDeclarationCache cache;
    VertexChannelLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    std::vector<VertexDeclaration*> answers(kThreads);
    std::atomic<int> ready{0};
    RunOnThreads(kThreads,
                 [&](int thread)
                 {
                     ++ready;
                     while (ready.load() < kThreads)
                         std::this_thread::yield();
                     answers[thread] = cache.GetVertexDeclaration(layout);
                 });
    EXPECT_EQ(cache.created.load(), 1);
    EXPECT_TRUE(
        std::all_of(answers.begin(), answers.end(), [&](VertexDeclaration* d) { return d == answers[0]; }));

    cache.FlushPending();
    // With the pending map's lock held elsewhere, committed layouts are still served.
    cache.GetPendingMutex().Lock();
    std::vector<VertexDeclaration*> committed(kThreads);
    RunOnThreads(kThreads, [&](int thread) { committed[thread] = cache.GetVertexDeclaration(layout); });
    cache.GetPendingMutex().Unlock();
    EXPECT_TRUE(std::all_of(committed.begin(), committed.end(),
                            [&](VertexDeclaration* d) { return d == answers[0]; }));
}

TEST(NativeTextureRegistryThreads, ReadersSeeEitherNothingOrTheWrittenPointer)
{
    CreateNativeTextureRegistry();
    constexpr int32_t kTextures = 64;
    constexpr int kRounds = 200;
    // The lock lets a writer in only when no reader holds it, so readers that looked up without
    // pause could keep the writer out for as long as they run. Each reader makes a few passes
    // while a round is being written, then waits for the next round.
    constexpr int kPassesPerRound = 2;
    std::atomic<int> roundsWritten{0};
    std::atomic<int> readersStarted{0};
    std::atomic<int> inconsistent{0};
    std::thread writer(
        [&]
        {
            while (readersStarted.load() < kThreads - 1)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
            {
                for (int32_t id = 1; id <= kTextures; ++id)
                    RegisterNativeTextureInRegistry(TextureID(id), intptr_t(id) * 1000 + round % 7);
                for (int32_t id = 1; id <= kTextures; id += 2)
                    UnregisterNativeTextureFromRegistry(TextureID(id));
                roundsWritten.store(round + 1);
            }
        });
    RunOnThreads(kThreads - 1,
                 [&](int)
                 {
                     ++readersStarted;
                     for (;;)
                     {
                         const int round = roundsWritten.load();
                         for (int pass = 0; pass < kPassesPerRound; ++pass)
                             for (int32_t id = 1; id <= kTextures; ++id)
                             {
                                 // Every value written for an identifier is id * 1000 plus 0 to 6.
                                 const intptr_t found = LookupNativeTexture(TextureID(id));
                                 if (found != 0 && (found / 1000 != id || found % 1000 > 6))
                                     ++inconsistent;
                             }
                         if (round == kRounds)
                             break;
                         while (roundsWritten.load() == round)
                             std::this_thread::yield();
                     }
                 });
    writer.join();
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_EQ(GetNativeTextureRegistrySize(), uint32_t(kTextures / 2));
    DestroyNativeTextureRegistry();
}

TEST(DynamicVBOThreads, TwoThreadsAskingAtOnceGetOneBuffer)
{
    vemro_test::RecordingGfxDevice device;
    DynamicVBO* seen[2] = {};
    std::atomic<int> ready{0};
    RunOnThreads(2,
                 [&](int thread)
                 {
                     ++ready;
                     while (ready.load() < 2)
                         std::this_thread::yield();
                     seen[thread] = &device.GetDynamicVBO();
                 });
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(device.CallsNamed("CreateDynamicVBO").size(), 1u);
}
} // namespace
