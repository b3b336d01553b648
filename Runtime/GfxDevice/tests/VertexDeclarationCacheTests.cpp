#include <gtest/gtest.h>

#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// Counts what the cache creates and destroys.
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    ~CountingDeclarationCache() noexcept override { Clear(); }
    int created = 0;
    int destroyed = 0;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        ++created;
        return new vemro_test::RecordingVertexDeclaration(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override
    {
        ++destroyed;
        delete declaration;
    }
};

VertexChannelLayout LayoutWithLastByte(uint8_t last)
{
    VertexChannelLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[7].dimension = last;
    return layout;
}

TEST(VertexDeclarationCache, MakesOneDeclarationPerLayoutPendingUntilFlushed)
{
    CountingDeclarationCache cache;
    VertexDeclaration* first = cache.GetVertexDeclaration(LayoutWithLastByte(4));
    EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithLastByte(4)), first);
    EXPECT_EQ(cache.GetPendingCount(), 1u);
    EXPECT_EQ(cache.GetCommittedCount(), 0u);
    cache.FlushPending();
    EXPECT_EQ(cache.GetPendingCount(), 0u);
    EXPECT_EQ(cache.GetCommittedCount(), 1u);
    EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithLastByte(4)), first);
    EXPECT_NE(cache.GetVertexDeclaration(LayoutWithLastByte(3)), first) << "the last byte counts";
    EXPECT_EQ(cache.created, 2);

    cache.Clear();
    EXPECT_EQ(cache.destroyed, 2) << "pending declarations are destroyed too";
    EXPECT_EQ(cache.GetCommittedCount() + cache.GetPendingCount(), 0u);
}

TEST(ThreadedVertexDeclarationCache, PlaceholdersNeverDestroyTheirRealDeclaration)
{
    vemro_test::RecordingGfxDevice real;
    VertexDeclaration* realDeclaration = real.GetVertexDeclaration(LayoutWithLastByte(2));
    {
        ThreadedVertexDeclarationCache cache;
        auto* placeholder =
            static_cast<ThreadedVertexDeclaration*>(cache.GetVertexDeclaration(LayoutWithLastByte(2)));
        EXPECT_EQ(placeholder->realDeclaration, nullptr);
        EXPECT_TRUE(placeholder->layout == LayoutWithLastByte(2));
        placeholder->realDeclaration = realDeclaration;
    }
    EXPECT_EQ(real.GetVertexDeclaration(LayoutWithLastByte(2)), realDeclaration);
    EXPECT_EQ(real.declarations.created, 1);
}
} // namespace
