#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport/JsonRoundTrip.h"

namespace
{
// Enough members for the reader's name index, a curve, a gradient and strings: the parts of a read
// or write that allocate and look things up.
struct Payload
{
    int32_t values[24] = {};
    core::string name;
    AnimationCurve curve;
    Gradient gradient;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        char member[8];
        for (int i = 0; i < 24; ++i)
        {
            std::snprintf(member, sizeof(member), "v%d", i);
            transfer.Transfer(values[i], member);
        }
        transfer.Transfer(name, "name");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
    }
};

// Readers and writers keep no shared state and take their memory from the calling thread, so
// threads that read and write at once each get exactly what one thread alone gets.
TEST(JsonOnSeveralThreads, ConcurrentReadsAndWritesGiveTheSingleThreadedText)
{
    Payload source;
    for (int i = 0; i < 24; ++i)
        source.values[i] = i * 31;
    source.name = "shared";
    source.curve.AddKey(Keyframe(0.0f, 1.0f));
    source.curve.AddKey(Keyframe(2.0f, 3.0f));
    const std::string expected = WriteJson(source);

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 200; ++round)
                {
                    Payload read;
                    if (ReadJson(expected, read) != "" || WriteJson(read) != expected)
                        ++mismatches[size_t(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}
} // namespace
