#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <vector>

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

class AtomicStackTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Stack = CreateAtomicStack(); }
    void TearDown() override { DestroyAtomicStack(m_Stack); }

    AtomicStack* m_Stack = nullptr;
};
} // namespace

TEST_F(AtomicStackTest, IsSixteenByteAlignedAndStartsEmpty)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_Stack) % 16, 0u);
    EXPECT_TRUE(m_Stack->IsEmpty());
    EXPECT_EQ(m_Stack->GetChangeCount(), 0u);
}

TEST_F(AtomicStackTest, PopOnAnEmptyStackReturnsNullAndLeavesTheCounter)
{
    EXPECT_EQ(m_Stack->Pop(), nullptr);
    EXPECT_EQ(m_Stack->PopAll(), nullptr);
    EXPECT_EQ(m_Stack->GetChangeCount(), 0u);
}

TEST_F(AtomicStackTest, PushPopPushOfTheSameNodeCountsThreeChanges)
{
    AtomicNode a = {};
    const uint64_t before = m_Stack->GetChangeCount();
    m_Stack->Push(&a);
    EXPECT_EQ(m_Stack->Pop(), &a);
    m_Stack->Push(&a);
    EXPECT_EQ(m_Stack->GetChangeCount(), before + 3);
    EXPECT_EQ(m_Stack->Pop(), &a);
}

TEST_F(AtomicStackTest, PopsLastPushedFirstAndPushAllPutsTheChainOnTop)
{
    AtomicNode nodes[5] = {};
    m_Stack->Push(&nodes[0]);
    m_Stack->Push(&nodes[1]);
    // Chain 2 -> 3 -> 4: 2 ends up on top, 4 right above node 1.
    nodes[2].Link(&nodes[3]);
    nodes[3].Link(&nodes[4]);
    m_Stack->PushAll(&nodes[2], &nodes[4]);

    const AtomicNode* expected[] = {&nodes[2], &nodes[3], &nodes[4], &nodes[1], &nodes[0]};
    for (const AtomicNode* node : expected)
        EXPECT_EQ(m_Stack->Pop(), node);
    EXPECT_EQ(m_Stack->Pop(), nullptr);
    EXPECT_TRUE(m_Stack->IsEmpty());
}

TEST_F(AtomicStackTest, PopAllDetachesTheWholeChainStillLinked)
{
    AtomicNode nodes[3] = {};
    for (AtomicNode& node : nodes)
        m_Stack->Push(&node);
    AtomicNode* chain = m_Stack->PopAll();
    EXPECT_TRUE(m_Stack->IsEmpty());
    ASSERT_EQ(chain, &nodes[2]);
    EXPECT_EQ(chain->Next(), &nodes[1]);
    EXPECT_EQ(chain->Next()->Next(), &nodes[0]);
    EXPECT_EQ(chain->Next()->Next()->Next(), nullptr);
}

namespace
{
struct StackStress
{
    AtomicStack* stack;
    int rounds;
    std::atomic<intptr_t> pops{0};
};

// Pops a node, bumps the count it carries and pushes it back: a node handed out twice at once
// or lost by a stale swap shows in the final counts.
intptr_t CycleNodes(void* userData)
{
    StackStress* stress = static_cast<StackStress*>(userData);
    int i = 0;
    while (i < stress->rounds)
    {
        AtomicNode* node = stress->stack->Pop();
        if (node == nullptr)
        {
            Thread::Sleep(0);
            continue;
        }
        node->SetData(0, AsData(FromData(node->GetData(0)) + 1));
        // Hold on to it briefly so that others race past it.
        if ((i & 7) == 0)
        {
            AtomicNode* second = stress->stack->Pop();
            if (second != nullptr)
            {
                second->SetData(0, AsData(FromData(second->GetData(0)) + 1));
                second->Link(node);
                stress->stack->PushAll(second, node);
                i += 2;
                continue;
            }
        }
        stress->stack->Push(node);
        ++i;
    }
    stress->pops.fetch_add(i);
    return 0;
}
} // namespace

TEST_F(AtomicStackTest, ManyThreadsPushingAndPoppingNeverLoseOrDuplicateANode)
{
    const int kNodes = 16;
    const int kThreads = 6;
    std::vector<AtomicNode> nodes(kNodes);
    for (AtomicNode& node : nodes)
    {
        node = AtomicNode();
        m_Stack->Push(&node);
    }

    StackStress stress;
    stress.stack = m_Stack;
    stress.rounds = 20000;
    Thread threads[kThreads];
    for (Thread& thread : threads)
        thread.Run(CycleNodes, &stress);
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    std::set<AtomicNode*> seen;
    intptr_t total = 0;
    for (AtomicNode* node = m_Stack->PopAll(); node != nullptr; node = node->Next())
    {
        EXPECT_TRUE(seen.insert(node).second) << "node twice in the stack";
        total += FromData(node->GetData(0));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes));
    EXPECT_EQ(total, stress.pops.load());
}

TEST_F(AtomicStackTest, PopChainTakesUpToTheCountFromTheTopInOneChange)
{
    struct Case
    {
        int onStack;
        unsigned maxCount;
        unsigned expectedTaken;
    };
    const Case cases[] = {{0, 4, 0}, {5, 0, 0}, {5, 1, 1}, {5, 3, 3}, {5, 5, 5}, {5, 9, 5}};
    for (const Case& c : cases)
    {
        AtomicNode nodes[5] = {};
        for (int i = 0; i < c.onStack; ++i)
            m_Stack->Push(&nodes[i]);
        const uint64_t before = m_Stack->GetChangeCount();

        unsigned taken = 99;
        AtomicNode* chain = m_Stack->PopChain(c.maxCount, taken);
        EXPECT_EQ(taken, c.expectedTaken) << c.onStack << " on the stack, up to " << c.maxCount;
        EXPECT_EQ(m_Stack->GetChangeCount(), before + (taken > 0 ? 1 : 0));
        // The chain runs from the top down, last pushed first.
        AtomicNode* node = chain;
        for (unsigned i = 0; i < taken; ++i, node = node->Next())
            EXPECT_EQ(node, &nodes[c.onStack - 1 - int(i)]);
        if (taken == 0)
        {
            EXPECT_EQ(chain, nullptr);
        }
        // What was not taken stays on the stack in order.
        for (int i = c.onStack - 1 - int(taken); i >= 0; --i)
            EXPECT_EQ(m_Stack->Pop(), &nodes[i]);
        EXPECT_TRUE(m_Stack->IsEmpty());
    }
}

namespace
{
// Takes chains of up to five nodes, bumps the count each carries and pushes the chain back whole,
// racing with threads that pop single nodes.
intptr_t CycleChains(void* userData)
{
    StackStress* stress = static_cast<StackStress*>(userData);
    int i = 0;
    while (i < stress->rounds)
    {
        unsigned taken = 0;
        AtomicNode* first = stress->stack->PopChain(5, taken);
        if (first == nullptr)
        {
            Thread::Sleep(0);
            continue;
        }
        AtomicNode* last = first;
        for (unsigned n = 0; n < taken; ++n)
        {
            last->SetData(0, AsData(FromData(last->GetData(0)) + 1));
            if (n + 1 < taken)
                last = last->Next();
        }
        stress->stack->PushAll(first, last);
        i += int(taken);
    }
    stress->pops.fetch_add(i);
    return 0;
}
} // namespace

TEST_F(AtomicStackTest, ChainsAndSingleNodesTakenByManyThreadsAreNeverLostOrDuplicated)
{
    const int kNodes = 24;
    const int kThreads = 6;
    std::vector<AtomicNode> nodes(kNodes);
    for (AtomicNode& node : nodes)
    {
        node = AtomicNode();
        m_Stack->Push(&node);
    }

    StackStress stress;
    stress.stack = m_Stack;
    stress.rounds = 20000;
    Thread threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
        threads[i].Run(i % 2 == 0 ? CycleChains : CycleNodes, &stress);
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    std::set<AtomicNode*> seen;
    intptr_t total = 0;
    for (AtomicNode* node = m_Stack->PopAll(); node != nullptr; node = node->Next())
    {
        EXPECT_TRUE(seen.insert(node).second) << "node twice in the stack";
        total += FromData(node->GetData(0));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kNodes));
    EXPECT_EQ(total, stress.pops.load());
}
