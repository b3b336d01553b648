#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/objects/TypeManager.h"

TEST(TypeRegistryConcurrency, LoaderThreadsAskingForOnePlaceholderShareOneRecord)
{
    auto array = std::make_unique<RuntimeTypeArray>();
    TypeManager manager(*array);
    constexpr int kThreads = 8;
    std::vector<TypeRTTI*> seen(kThreads * 16, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 16; ++i)
                    seen[size_t(t * 16 + i)] = manager.GetUnregisteredType(5000 + i);
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(seen[size_t(t * 16 + i)], seen[size_t(i)]);
}
