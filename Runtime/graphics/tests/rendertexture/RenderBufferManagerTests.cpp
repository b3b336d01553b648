// The temporary pool: names, reuse by key with the oldest free texture first, sizes taken from the
// current camera, refused requests, and collection by age in frames.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
using TemporaryPool = RecordingRTFixture;

RenderTexture* Get256(RenderBufferManager& pool)
{
    return pool.GetTempBuffer(256, 256, 2, 0, 0, 0);
}

TEST_F(TemporaryPool, TexturesAreNamedInCreationOrderAndAReturnedOneIsHandedOutAgain)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* first = Get256(pool);
    RenderTexture* second = Get256(pool);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 256x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 256x256");
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_TRUE(first->IsCreated()) << "created at once without the on-demand usage";

    first->SetFilterMode(kTexFilterNearest);
    first->SetWrapMode(0);
    first->SetTexelSizeYSign(false);
    pool.ReleaseTempBuffer(first);
    EXPECT_TRUE(first->IsCreated()) << "a free texture keeps its surfaces";
    EXPECT_EQ(Get256(pool), first);
    EXPECT_EQ(first->GetSettings().m_FilterMode, kTexFilterBilinear) << "handed out with fresh settings";
    EXPECT_EQ(first->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(first->GetSettings().m_Aniso, 0);
    float texelX = 0.f, texelY = 0.f;
    first->GetTexelSize(texelX, texelY);
    EXPECT_GT(texelY, 0.f) << "and a positive texel height";
    RenderTexture* third = Get256(pool);
    EXPECT_STREQ(third->GetName(), "TempBuffer 3 256x256") << "the first is taken again";

    RenderTexture* onDemand = pool.GetTempBuffer(64, 64, 0, 0, kTempBufferCreateOnDemand, 0);
    EXPECT_FALSE(onDemand->IsCreated());
    EXPECT_EQ(Logged(), "");
}

TEST_F(TemporaryPool, OnlyTheKeyDecidesReuseAndTheOldestFreeTextureGoesFirst)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTextureDesc base;
    base.width = base.height = 128;
    struct Case
    {
        const char* what;
        void (*change)(RenderTextureDesc&);
        bool reused;
    };
    const Case cases[] = {
        {"mip maps", [](RenderTextureDesc& d) { d.flags |= kRTMipMap; }, true},
        {"shadow sampling", [](RenderTextureDesc& d) { d.shadowSamplingMode = 0; }, true},
        {"flip projection", [](RenderTextureDesc& d) { d.flags &= ~uint32_t(kRTFlipProjection); }, true},
        {"depth surface option", [](RenderTextureDesc& d) { d.flags |= kRTDepthSurfaceOption; }, false},
        {"random write", [](RenderTextureDesc& d) { d.flags |= kRTRandomWrite; }, false},
        {"anti-aliasing", [](RenderTextureDesc& d) { d.antiAliasing = 2; }, false},
        {"depth format", [](RenderTextureDesc& d) { d.depthFormat = 0; }, false},
        {"volume depth", [](RenderTextureDesc& d) { d.volumeDepth = 2; }, false},
    };
    for (const Case& c : cases)
    {
        RenderTextureDesc request = base;
        RenderTexture* released = pool.GetTempBufferFromDesc(request);
        pool.ReleaseTempBuffer(released);
        request = base;
        c.change(request);
        RenderTexture* next = pool.GetTempBufferFromDesc(request);
        EXPECT_EQ(next == released, c.reused) << c.what;
        pool.Cleanup();
    }

    RenderTextureDesc request = base;
    RenderTexture* a = pool.GetTempBufferFromDesc(request);
    RenderTexture* b = pool.GetTempBufferFromDesc(request);
    pool.ReleaseTempBuffer(a);
    pool.ReleaseTempBuffer(b);
    EXPECT_EQ(pool.GetTempBufferFromDesc(request), a) << "released first, reused first";
    EXPECT_EQ(pool.GetTempBufferFromDesc(request), b);
}

TEST_F(TemporaryPool, ZeroAndNegativeSizesComeFromTheCurrentCamera)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 0, 0, 0, 0), nullptr) << "no camera";
    SetCurrentCamera(true);
    struct Case
    {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c :
         {Case{0, 0, 640, 480}, Case{-2, -2, 320, 240}, Case{256, 0, 640, 480}, Case{-3, 100, 213, 480}})
    {
        RenderTexture* texture = pool.GetTempBuffer(c.width, c.height, 0, 0, 0, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 0, 0, kTempBufferCube, 0), nullptr) << "a cube takes no camera size";
    EXPECT_EQ(Logged(), "");
}

TEST_F(TemporaryPool, RequestsThatCannotBeMetGiveNullWithoutALogEntry)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 0, 0, 0, 0, 0, 3), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 32, 0, 0, kTempBufferCube, 0), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(48, 48, 0, 0, kTempBufferCube, 0), nullptr);
    RenderTexture* cube = pool.GetTempBuffer(64, 64, 0, 0, kTempBufferCube | kTempBuffer2DArray, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE) << "cube wins over 2D array";
    EXPECT_EQ(pool.GetCreatedCount(), 1);
    EXPECT_EQ(Logged(), "");
}

TEST_F(TemporaryPool, AReleaseSurvivesFifteenCollectionsAndGoesInTheSixteenth)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = Get256(pool);
    const int32_t id = texture->GetInstanceID();
    pool.GarbageCollect(15);
    pool.ReleaseTempBuffer(texture);
    for (int frame = 1; frame <= 15; ++frame)
    {
        pool.GarbageCollect(15);
        ASSERT_NE(Object::ResolveInstanceID(id), nullptr) << "collection " << frame;
    }
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(GetRenderTextureMemoryTotal(), 0u) << "its surfaces went with it";

    // A free texture destroyed elsewhere is never handed out and leaves when it ages out.
    RenderTexture* gone = Get256(pool);
    pool.ReleaseTempBuffer(gone);
    DestroyObjectHighLevel(gone, true);
    RenderTexture* fresh = Get256(pool);
    EXPECT_STREQ(fresh->GetName(), "TempBuffer 3 256x256");
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST_F(TemporaryPool, ThePlayerLoopCollectsEachFrameAndAFinishedSceneLoadFreesEveryReturnedTexture)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    ASSERT_NE(PlayerLoopCallbacks[119], nullptr);
    const int32_t frame = pool.GetFrameCounter();
    PlayerLoopCallbacks[119]();
    EXPECT_EQ(pool.GetFrameCounter(), frame + 1);

    RenderTexture* held = Get256(pool);
    RenderTexture* returned = Get256(pool);
    const int32_t heldID = held->GetInstanceID(), returnedID = returned->GetInstanceID();
    pool.ReleaseTempBuffer(returned);
    GetGlobalCallbacks().afterLevelLoad.Invoke();
    EXPECT_EQ(Object::ResolveInstanceID(returnedID), nullptr);
    EXPECT_NE(Object::ResolveInstanceID(heldID), nullptr) << "a texture still taken stays";

    CleanupRenderBufferManager();
    EXPECT_EQ(PlayerLoopCallbacks[119], nullptr);
    EXPECT_EQ(Object::ResolveInstanceID(heldID), nullptr)
        << "the pool's clean-up destroys what it handed out";
    GetGlobalCallbacks().afterLevelLoad.Invoke();
}

TEST_F(TemporaryPool, ReleasingWhatThePoolDidNotHandOutLogsAndChangesNothing)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    const char* const message = "Attempting to release RenderTexture that were not gotten as a temp buffer";
    RenderTexture* own = MakeTexture();
    pool.ReleaseTempBuffer(own);
    EXPECT_NE(Logged().find(message), std::string::npos);
    RenderTexture* temporary = Get256(pool);
    pool.ReleaseTempBuffer(temporary);
    EXPECT_EQ(Logged(), "");
    pool.ReleaseTempBuffer(temporary);
    EXPECT_NE(Logged().find(message), std::string::npos) << "a second release";
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(Logged(), "");

    const int32_t id = temporary->GetInstanceID();
    pool.Cleanup();
    EXPECT_EQ(Object::ResolveInstanceID(id), nullptr);
}
} // namespace
