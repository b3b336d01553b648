// A few million allocations of mixed managed objects with collections forced in between. The
// references live only in managed fields, on the stack and in GC handles; every object reachable
// from them must keep its contents, so a reclaimed-while-reachable object shows up as a broken
// stamp (the collector reuses and zeroes its memory).
#include <cstdint>
#include <gtest/gtest.h>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace Stress
{

class Node : public System::Object
{
    MORLAT_CLASS(Node, System::Object, "MorlatTests", "Stress", "Node")
    Node() = default;
    uint64_t stamp;
    Ref<Node> left;
    Ref<Node> right;
    Ref<System::String> label;
    Ref<Array<int32_t>> numbers;
    Ref<Array<Ref<Node>>> children;
};

} // namespace Stress

namespace
{

struct Random
{
    uint64_t state;
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

uint64_t StampFor(uint64_t id)
{
    return id * 0x9E3779B97F4A7C15ull ^ 0xA5A5A5A5u;
}

Ref<Stress::Node> MakeNode(uint64_t id, Random& random)
{
    Ref<Stress::Node> node = New<Stress::Node>();
    node->stamp = StampFor(id);
    switch (random.Next() % 4)
    {
    case 0:
        node->label = System::String::FromUtf8(std::to_string(id));
        break;
    case 1:
        node->numbers = Array<int32_t>::New(1 + static_cast<int64_t>(id % 13));
        for (int64_t i = 0; i < node->numbers->get_LongLength(); ++i)
            node->numbers[i] = static_cast<int32_t>(id + i);
        break;
    case 2:
        node->children = Array<Ref<Stress::Node>>::New(2);
        break;
    default:
        break;
    }
    return node;
}

// Checks one node's own contents; its id is recomputed from its label or array where it has one.
bool NodeIntact(const Ref<Stress::Node>& node, uint64_t id)
{
    if (node->stamp != StampFor(id))
        return false;
    if (!node->label.IsNull() && node->label->ToUtf8() != std::to_string(id))
        return false;
    if (!node->numbers.IsNull())
    {
        if (node->numbers->get_LongLength() != 1 + static_cast<int64_t>(id % 13))
            return false;
        for (int64_t i = 0; i < node->numbers->get_LongLength(); ++i)
            if (node->numbers[i] != static_cast<int32_t>(id + i))
                return false;
    }
    return true;
}

struct Slot
{
    uint64_t id;
    uint32_t handle; // 0 when the slot is held through the managed root array instead
};

TEST(CollectorStress, NothingReachableIsEverReclaimed)
{
    constexpr int kSlots = 2048;
    constexpr uint64_t kAllocations = 3'000'000;
    constexpr uint64_t kCollectEvery = 250'000;

    Random random{0x1234567};
    // Half the live set hangs off a managed array on the stack, half is held by strong handles.
    Ref<Array<Ref<Stress::Node>>> roots = Array<Ref<Stress::Node>>::New(kSlots);
    std::vector<Slot> slots(kSlots, Slot{0, 0});
    std::vector<uint64_t> childIds(kSlots * 2, 0); // ids of the left/right children per slot
    uint64_t nextId = 1;
    uint64_t broken = 0;
    uint64_t sinceCollect = 0;

    auto nodeAt = [&](int s) -> Ref<Stress::Node>
    {
        if (slots[s].handle != 0)
            return Ref<Stress::Node>(static_cast<Stress::Node*>(morlat_gchandle_get_target(slots[s].handle)));
        return roots[s];
    };
    auto check = [&](int s)
    {
        Ref<Stress::Node> node = nodeAt(s);
        if (node.IsNull())
            return;
        broken += !NodeIntact(node, slots[s].id);
        if (!node->left.IsNull())
            broken += !NodeIntact(node->left, childIds[s * 2]);
        if (!node->right.IsNull())
            broken += !NodeIntact(node->right, childIds[s * 2 + 1]);
        if (!node->children.IsNull() && !node->children[0].IsNull())
            broken += !NodeIntact(node->children[0], childIds[s * 2]);
    };

    for (uint64_t n = 0; n < kAllocations;)
    {
        int s = static_cast<int>(random.Next() % kSlots);
        check(s);
        if (slots[s].handle != 0)
            morlat_gchandle_free(slots[s].handle);
        slots[s] = Slot{nextId, 0};
        Ref<Stress::Node> node = MakeNode(nextId++, random);
        ++n;
        // Children live only in the new node's fields.
        childIds[s * 2] = nextId;
        node->left = MakeNode(nextId++, random);
        childIds[s * 2 + 1] = nextId;
        node->right = MakeNode(nextId++, random);
        n += 2;
        if (!node->children.IsNull())
            node->children[0] = node->left;
        // Garbage in between, so collections have work and memory gets reused.
        for (int g = 0; g < 3; ++g, ++n)
            MakeNode(0, random);
        sinceCollect += 6;
        if (random.Next() % 2)
        {
            roots[s] = nullptr;
            slots[s].handle = morlat_gchandle_new(node.Get(), false);
        }
        else
        {
            roots[s] = node;
        }
        if (sinceCollect >= kCollectEvery)
        {
            sinceCollect = 0;
            morlat_gc_collect(0);
            for (int c = 0; c < kSlots; ++c)
                check(c);
        }
    }
    morlat_gc_collect(0);
    for (int c = 0; c < kSlots; ++c)
        check(c);
    for (const Slot& slot : slots)
        if (slot.handle != 0)
            morlat_gchandle_free(slot.handle);
    EXPECT_EQ(broken, 0u);
}

} // namespace
