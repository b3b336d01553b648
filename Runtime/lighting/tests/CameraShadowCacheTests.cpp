#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/lighting/CameraShadowCache.h"

namespace
{
// Records what comes back to the pool. Render textures are never touched through these pointers.
class RecordingPool : public RenderBufferManager
{
public:
    RecordingPool() noexcept { SetRenderBufferManager(this); }
    ~RecordingPool() noexcept override { SetRenderBufferManager(nullptr); }
    void ReleaseTempBuffer(RenderTexture* texture) noexcept override { released.push_back(texture); }
    std::vector<RenderTexture*> released;
};

RenderTexture* FakeTexture(uintptr_t n)
{
    return reinterpret_cast<RenderTexture*>(n * 64);
}

CachedShadowMap Entry(RenderTexture* map, int32_t cascades)
{
    CachedShadowMap entry{};
    entry.shadowMap = map;
    entry.cascadeCount = cascades;
    return entry;
}
} // namespace

TEST(CameraShadowCache, KeepsTheFirstMapOfALightAndReturnsEveryMapOnClear)
{
    RecordingPool pool;
    CameraShadowCache* cache = CameraShadowCache::Create();
    cache->Clear();
    EXPECT_TRUE(pool.released.empty()) << "an empty cache returns nothing";

    cache->Insert(7, Entry(FakeTexture(1), 4));
    cache->Insert(7, Entry(FakeTexture(2), 2));
    cache->Insert(9, Entry(nullptr, 1));
    ASSERT_NE(cache->Find(7), nullptr);
    EXPECT_EQ(cache->Find(7)->shadowMap, FakeTexture(1));
    EXPECT_EQ(cache->Find(7)->cascadeCount, 4);
    EXPECT_EQ(cache->Find(8), nullptr);
    EXPECT_EQ(cache->GetEntryCount(), 2u);

    cache->Clear();
    // The dropped second map goes back too; the entry without a map returns nothing.
    EXPECT_EQ(pool.released, (std::vector<RenderTexture*>{FakeTexture(1), FakeTexture(2)}));
    EXPECT_EQ(cache->Find(7), nullptr);
    EXPECT_EQ(cache->Find(9), nullptr);

    cache->Insert(7, Entry(FakeTexture(3), 1));
    pool.released.clear();
    CameraShadowCache::Destroy(cache);
    EXPECT_TRUE(pool.released.empty()) << "destruction leaves textures to their owner";
    CameraShadowCache::Destroy(nullptr);
}
