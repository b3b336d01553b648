#include <atomic>
#include <gtest/gtest.h>
#include <new>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/AtomicQueue.h"
#include "Runtime/core/threads/AtomicStack.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
void* AsData(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

intptr_t FromData(void* value)
{
    return reinterpret_cast<intptr_t>(value);
}

// Queue nodes come from the Thread label: the queue frees its last dummy that way.
AtomicNode* NewNode(intptr_t a = 0, intptr_t b = 0, intptr_t c = 0)
{
    AtomicNode* node = new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode();
    node->SetData(0, AsData(a));
    node->SetData(1, AsData(b));
    node->SetData(2, AsData(c));
    return node;
}

void FreeNode(AtomicNode* node)
{
    FreeWithLabel(node, kMemThread);
}

class AtomicQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Queue = CreateAtomicQueue(); }
    void TearDown() override { DestroyAtomicQueue(m_Queue); }

    AtomicQueue* m_Queue = nullptr;
};
} // namespace

TEST_F(AtomicQueueTest, ANewQueueIsEmptyAndDequeuesNothing)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_Queue) % 16, 0u);
    EXPECT_TRUE(m_Queue->IsEmpty());
    EXPECT_EQ(m_Queue->Dequeue(), nullptr);
    EXPECT_EQ(m_Queue->GetChangeCount(), 0u);
}

TEST_F(AtomicQueueTest, DequeueOfTheOnlyItemReturnsTheFormerDummyCarryingItsData)
{
    AtomicNode* dummy = m_Queue->GetTail();
    AtomicNode* item = NewNode(11, 22, 33);
    m_Queue->Enqueue(item);
    EXPECT_FALSE(m_Queue->IsEmpty());

    AtomicNode* out = m_Queue->Dequeue();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, dummy);
    EXPECT_EQ(FromData(out->GetData(0)), 11);
    EXPECT_EQ(FromData(out->GetData(1)), 22);
    EXPECT_EQ(FromData(out->GetData(2)), 33);
    EXPECT_TRUE(m_Queue->IsEmpty());
    // The enqueued node stays behind as the new dummy.
    EXPECT_EQ(m_Queue->GetTail(), item);
    EXPECT_EQ(m_Queue->GetChangeCount(), 1u);
    FreeNode(out);
}

TEST_F(AtomicQueueTest, ItemsComeOutInTheOrderTheyWentInIncludingChains)
{
    m_Queue->Enqueue(NewNode(1));
    AtomicNode* first = NewNode(2);
    AtomicNode* middle = NewNode(3);
    AtomicNode* last = NewNode(4);
    first->Link(middle);
    middle->Link(last);
    m_Queue->EnqueueAll(first, last);
    m_Queue->Enqueue(NewNode(5));

    for (intptr_t expected = 1; expected <= 5; ++expected)
    {
        AtomicNode* out = m_Queue->Dequeue();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(FromData(out->GetData(0)), expected);
        FreeNode(out);
    }
    EXPECT_EQ(m_Queue->Dequeue(), nullptr);
    EXPECT_TRUE(m_Queue->IsEmpty());
}

namespace
{
const int kProducers = 4;
const int kConsumers = 4;
const int kItemsPerProducer = 10000;

struct QueueStress
{
    AtomicQueue* queue;
    std::atomic<int> producerIndex{0};
    std::atomic<int> consumed{0};
    // Per producer, how often each sequence number came out; written only by the consumer
    // that took the item, read after all threads are joined.
    std::vector<std::atomic<int>> seen = std::vector<std::atomic<int>>(kProducers * kItemsPerProducer);
    std::atomic<int> outOfOrder{0};
    std::vector<AtomicNode*> returned[kConsumers]; // each consumer's own list
    std::atomic<int> consumerIndex{0};
};

intptr_t Produce(void* userData)
{
    QueueStress* stress = static_cast<QueueStress*>(userData);
    const int producer = stress->producerIndex.fetch_add(1);
    for (int sequence = 0; sequence < kItemsPerProducer; ++sequence)
        stress->queue->Enqueue(NewNode(producer, sequence, producer * kItemsPerProducer + sequence));
    return 0;
}

intptr_t Consume(void* userData)
{
    QueueStress* stress = static_cast<QueueStress*>(userData);
    const int consumer = stress->consumerIndex.fetch_add(1);
    int lastSequence[kProducers];
    for (int& sequence : lastSequence)
        sequence = -1;
    const int total = kProducers * kItemsPerProducer;
    while (stress->consumed.load() < total)
    {
        AtomicNode* node = stress->queue->Dequeue();
        if (node == nullptr)
        {
            Thread::Sleep(0);
            continue;
        }
        const intptr_t producer = FromData(node->GetData(0));
        const intptr_t sequence = FromData(node->GetData(1));
        const intptr_t key = FromData(node->GetData(2));
        if (producer < 0 || producer >= kProducers || key != producer * kItemsPerProducer + sequence)
            stress->outOfOrder.fetch_add(1);
        else
        {
            // One producer's items leave in its order, as seen by any single consumer.
            if (sequence <= lastSequence[producer])
                stress->outOfOrder.fetch_add(1);
            lastSequence[producer] = static_cast<int>(sequence);
            stress->seen[key].fetch_add(1);
        }
        // Other consumers may still read this node's words; it is freed after everyone stops.
        stress->returned[consumer].push_back(node);
        stress->consumed.fetch_add(1);
    }
    return 0;
}
} // namespace

TEST_F(AtomicQueueTest, ManyProducersAndConsumersDeliverEveryItemExactlyOnceInProducerOrder)
{
    QueueStress stress;
    stress.queue = m_Queue;
    Thread consumers[kConsumers];
    Thread producers[kProducers];
    for (Thread& thread : consumers)
        thread.Run(Consume, &stress);
    for (Thread& thread : producers)
        thread.Run(Produce, &stress);
    for (Thread& thread : producers)
        thread.WaitForExit(false);
    for (Thread& thread : consumers)
        thread.WaitForExit(false);

    EXPECT_EQ(stress.outOfOrder.load(), 0);
    int missing = 0, duplicated = 0;
    for (const std::atomic<int>& count : stress.seen)
    {
        missing += count.load() == 0;
        duplicated += count.load() > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_TRUE(m_Queue->IsEmpty());
    for (std::vector<AtomicNode*>& nodes : stress.returned)
        for (AtomicNode* node : nodes)
            FreeNode(node);
}

namespace
{
const int kRelinkConsumers = 4;
const int kRelinkChains = 20000;

struct RelinkStress
{
    AtomicQueue* queue;
    AtomicStack* recycled; // nodes the consumers are done with, for the producer to reuse
    std::atomic<int> consumed{0};
    std::atomic<int> wrong{0};
};

intptr_t ConsumeAndRecycle(void* userData)
{
    RelinkStress* stress = static_cast<RelinkStress*>(userData);
    while (stress->consumed.load() < kRelinkChains * 2)
    {
        AtomicNode* node = stress->queue->Dequeue();
        if (node == nullptr)
        {
            Thread::Sleep(0);
            continue;
        }
        if (FromData(node->GetData(0)) != FromData(node->GetData(1)) + 1)
            stress->wrong.fetch_add(1);
        stress->recycled->Push(node);
        stress->consumed.fetch_add(1);
    }
    return 0;
}
} // namespace

// A consumer that loses the race for the head may still follow that old head's next word after
// the node went back to its producer and was linked to a freshly made node, either in a new chain
// or by another consumer pushing it onto a stack whose top was just made. What it reads there
// must be the fresh node as published, not its memory from before.
TEST_F(AtomicQueueTest, AConsumerFollowingARelinkedOldHeadSeesTheFreshNodeFullyMade)
{
    RelinkStress stress;
    stress.queue = m_Queue;
    stress.recycled = CreateAtomicStack();
    Thread consumers[kRelinkConsumers];
    for (Thread& thread : consumers)
        thread.Run(ConsumeAndRecycle, &stress);
    for (int chain = 0; chain < kRelinkChains; ++chain)
    {
        AtomicNode* reused = stress.recycled->Pop();
        if (reused == nullptr)
            reused = NewNode();
        reused->SetData(0, AsData(2 * chain + 1));
        reused->SetData(1, AsData(2 * chain));
        AtomicNode* fresh = NewNode(2 * chain + 2, 2 * chain + 1);
        reused->Link(fresh);
        m_Queue->EnqueueAll(reused, fresh);
        // A spare made here: a consumer handing back an old head may link it on top of this one.
        stress.recycled->Push(NewNode());
    }
    for (Thread& thread : consumers)
        thread.WaitForExit(false);

    EXPECT_EQ(stress.wrong.load(), 0);
    EXPECT_EQ(stress.consumed.load(), kRelinkChains * 2);
    EXPECT_TRUE(m_Queue->IsEmpty());
    while (AtomicNode* node = stress.recycled->Pop())
        FreeNode(node);
    DestroyAtomicStack(stress.recycled);
}
