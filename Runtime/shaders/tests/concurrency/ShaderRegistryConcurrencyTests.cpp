// Registries that loading and job threads share: property names and shader tags registered from
// many threads at once. Run under the thread sanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderTags.h"

namespace
{
class ShaderRegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override { ExecuteRuntimeInitializers(); }
    void TearDown() override { ExecuteRuntimeCleanups(); }
};
const testing::Environment* const gShaderRegistryEnvironment =
    testing::AddGlobalTestEnvironment(new ShaderRegistryEnvironment);

TEST(ShaderPropertyNames, ConcurrentRegistrationOfOneNameGivesOneIdentifier)
{
    const int32_t before = ShaderPropertyName::GetID("_BeforeRace");
    std::vector<int32_t> seen(8, -2);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                seen[t] = ShaderPropertyName::GetID("_RacedName");
            });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t id : seen)
        EXPECT_EQ(id, before + 1);
    EXPECT_EQ(ShaderPropertyName::GetID("_AfterRace"), before + 2) << "the counter advanced once";
}
TEST(ShaderTagRegistry, ThreadsRegisteringTheSameTextsAgreeOnTheirIdentifiers)
{
    std::vector<std::vector<ShaderTagID>> seen(4);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i)
                {
                    const std::string text = "RacedTag" + std::to_string(i);
                    seen[t].push_back(GetShaderTagID(text.c_str()));
                    (void)GetShaderTagName(seen[t].back());
                }
            });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(GetShaderTagName(seen[0][49]), "RacedTag49");
}
} // namespace
