// Loading threads register the keywords of the shaders they read at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/shaders/ShaderKeywords.h"

namespace
{
TEST(ShaderKeywordRegistry, ThreadsRegisteringOverlappingNamesAgreeOnEveryIndex)
{
    ShaderKeyword::InitializeTable();
    constexpr int kThreads = 6;
    constexpr int kNames = 40;
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kNames, -2));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                // Each thread walks the names from another starting point.
                for (int i = 0; i < kNames; ++i)
                {
                    const int n = (i + t * 7) % kNames;
                    seen[size_t(t)][size_t(n)] =
                        ShaderKeyword::Create(("RACED_" + std::to_string(n)).c_str());
                    (void)ShaderKeyword::GetName(seen[size_t(t)][size_t(n)]);
                }
            });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();

    std::set<int32_t> indices;
    for (int n = 0; n < kNames; ++n)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[size_t(t)][size_t(n)], seen[0][size_t(n)]) << n;
        indices.insert(seen[0][size_t(n)]);
        EXPECT_EQ(ShaderKeyword::GetName(seen[0][size_t(n)]), "RACED_" + std::to_string(n));
    }
    // Dense, after the built-in names.
    EXPECT_EQ(indices.size(), size_t(kNames));
    EXPECT_EQ(*indices.begin(), kBuiltinShaderKeywordCount);
    EXPECT_EQ(*indices.rbegin(), kBuiltinShaderKeywordCount + kNames - 1);
    ShaderKeyword::InitializeTable(); // the built-in names only, for whatever runs next
}
} // namespace
