#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

#include "Platform/morlat/GCHandle.h"

using namespace morlat;

namespace
{

// A collector whose reclaiming the test decides.
class FakeCollector final : public Collector
{
public:
    void RegisterWeakLink(void** link, void* object) noexcept override { links[link] = object; }
    void UnregisterWeakLink(void** link) noexcept override { links.erase(link); }
    void* ReadWeakLink(void* const* link) noexcept override
    {
        return reinterpret_cast<const std::atomic<void*>*>(link)->load();
    }
    void AddRoots(void* begin, void* end) noexcept override { roots.emplace_back(begin, end); }
    void RemoveRoots(void* begin, void* end) noexcept override { removedRoots.emplace_back(begin, end); }
    void Collect() noexcept override {}

    // Clears the links of an object that became unreachable, as the collector does.
    void Reclaim(void* object)
    {
        for (auto& [link, target] : links)
            if (target == object)
                *link = nullptr;
        std::erase_if(links, [&](const auto& entry) { return entry.second == object; });
    }

    bool IsRoot(const void* address) const
    {
        for (auto& [begin, end] : roots)
            if (address >= begin && address < end)
                return true;
        return false;
    }

    std::map<void**, void*> links;
    std::vector<std::pair<void*, void*>> roots;
    std::vector<std::pair<void*, void*>> removedRoots;
};

System::Object* FakeObject(uintptr_t n)
{
    return reinterpret_cast<System::Object*>(0x100000 + n * 64);
}

TEST(GCHandles, WeakHandleReadsNullOnceItsObjectIsReclaimed)
{
    FakeCollector collector;
    GCHandleTable table(collector);
    uint32_t weak = table.NewWeak(FakeObject(1));
    uint32_t strong = table.NewStrong(FakeObject(1), false);
    uint32_t other = table.NewWeak(FakeObject(2));
    EXPECT_EQ(table.GetTarget(weak), FakeObject(1));
    // The weak slot holds a hidden pointer: a scan of it would not keep the object.
    EXPECT_EQ(collector.links.size(), 2u);
    for (auto& [link, target] : collector.links)
        EXPECT_NE(*link, target);

    collector.Reclaim(FakeObject(1));
    EXPECT_EQ(table.GetTarget(weak), nullptr);
    EXPECT_EQ(table.GetTarget(strong), FakeObject(1));
    EXPECT_EQ(table.GetTarget(other), FakeObject(2));
}

TEST(GCHandles, StrongHandlesLiveInRegisteredRoots)
{
    FakeCollector collector;
    {
        GCHandleTable table(collector);
        uint32_t strong = table.NewStrong(FakeObject(3), true);
        ASSERT_EQ(collector.roots.size(), 1u);
        EXPECT_TRUE(table.InStrongChunks(collector.roots[0].first));
        bool found = false;
        for (auto** p = static_cast<void**>(collector.roots[0].first);
             p < static_cast<void**>(collector.roots[0].second); ++p)
            found |= *p == FakeObject(3);
        EXPECT_TRUE(found);
        EXPECT_EQ(strong & 3u, uint32_t(kGCHandlePinned));
        // Weak slots are never roots.
        table.NewWeak(FakeObject(4));
        EXPECT_EQ(collector.roots.size(), 1u);
    }
    EXPECT_EQ(collector.removedRoots, collector.roots);
}

TEST(GCHandles, FreeingAWeakHandleUnregistersItsLinkBeforeTheSlotIsReused)
{
    FakeCollector collector;
    GCHandleTable table(collector);
    uint32_t first = table.NewWeak(FakeObject(5));
    table.Free(first);
    EXPECT_TRUE(collector.links.empty());
    uint32_t second = table.NewWeak(FakeObject(6));
    EXPECT_EQ(second >> 2, first >> 2); // the slot came back
    // Reclaiming the first object must not clear the slot's new user.
    collector.Reclaim(FakeObject(5));
    EXPECT_EQ(table.GetTarget(second), FakeObject(6));
    EXPECT_EQ(table.GetTarget(first), FakeObject(6))
        << "a stale value names the slot; callers must not keep one";
}

TEST(GCHandles, HandleValuesAreNeverNoneAndBadValuesResolveToNull)
{
    FakeCollector collector;
    GCHandleTable table(collector);
    std::set<uint32_t> seen;
    for (int i = 0; i < 3000; ++i)
    {
        uint32_t h = i % 2 ? table.NewWeak(FakeObject(i)) : table.NewStrong(FakeObject(i), false);
        EXPECT_NE(h, 0u);
        EXPECT_NE(h, 0xFFFFFFFFu);
        EXPECT_TRUE(seen.insert(h).second);
        EXPECT_EQ(table.GetTarget(h), FakeObject(i));
    }
    EXPECT_EQ(table.StrongCount() + table.WeakCount(), 3000u);
    for (uint32_t bad : {0u, 0xFFFFFFFFu, 0x7FFFFFF2u, 4u})
        EXPECT_EQ(table.GetTarget(bad), nullptr) << bad;
}

TEST(GCHandles, DoubleFreeIsIgnored)
{
    FakeCollector collector;
    GCHandleTable table(collector);
    uint32_t h = table.NewStrong(FakeObject(1), false);
    table.Free(h);
    table.Free(h);
    uint32_t a = table.NewStrong(FakeObject(2), false);
    uint32_t b = table.NewStrong(FakeObject(3), false);
    EXPECT_NE(a, b);
    EXPECT_EQ(table.GetTarget(a), FakeObject(2));
    EXPECT_EQ(table.GetTarget(b), FakeObject(3));
}

} // namespace
