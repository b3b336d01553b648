#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/platform/MessageQueue.h"
#include "TestSupport/LogCapture.h"

namespace
{
enum
{
    kThreads = 4,
    kMessagesPerThread = 1000,
};

// Each record names an object that does not exist, "t<thread>-<sequence>", so delivery prints one
// line per record in the order it delivers them.
void CheckDeliveredLines(const std::string& log)
{
    std::vector<int> next(kThreads, 0);
    std::istringstream lines(log);
    std::string line;
    int total = 0;
    while (std::getline(lines, line))
    {
        int thread = -1;
        int sequence = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "SendMessage: object t%d-%d not found!", &thread, &sequence), 2)
            << line;
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, int(kThreads));
        EXPECT_EQ(sequence, next[thread]) << "thread " << thread << " out of order";
        next[thread] = sequence + 1;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kMessagesPerThread);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], int(kMessagesPerThread)) << "thread " << t;
}

void SendAll(int thread)
{
    char name[32];
    for (int i = 0; i < kMessagesPerThread; ++i)
    {
        std::snprintf(name, sizeof(name), "t%d-%d", thread, i);
        VemroSendMessage(name, "OnMessage", "payload");
    }
}

TEST(MessageChannelThreads, FourSendersAreAllDeliveredInEachThreadsOrderOnlyByTheDeliveryStep)
{
    LogCapture capture;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back(SendAll, t);
    for (std::thread& sender : senders)
        sender.join();

    EXPECT_EQ(capture.Take(), "") << "nothing is delivered before the step runs";
    {
        MutexAutoLock lock(GetMessageQueue().GetMutex());
        EXPECT_EQ(GetMessageQueue().GetCount(), size_t(kThreads * kMessagesPerThread));
    }
    DeliverQueuedMessages(GetMessageQueue());
    CheckDeliveredLines(capture.Take());
    EXPECT_EQ(GetMessageQueue().GetCount(), 0u);
}

TEST(MessageChannelThreads, SendersRacingRepeatedDeliveriesLoseNothingAndKeepTheirOrder)
{
    LogCapture capture;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back(
            [t, &running]
            {
                SendAll(t);
                running.fetch_sub(1);
            });
    // The main thread keeps delivering while the senders append: each pass holds the queue's lock.
    while (running.load() != 0)
        DeliverQueuedMessages(GetMessageQueue());
    for (std::thread& sender : senders)
        sender.join();
    DeliverQueuedMessages(GetMessageQueue());
    CheckDeliveredLines(capture.Take());
}
} // namespace
