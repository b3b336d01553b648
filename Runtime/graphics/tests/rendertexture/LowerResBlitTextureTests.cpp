// The screen's lower-resolution blit texture: one instance made on request, surfaces bound to its
// ID with the texel size each API samples by, and the binding gone with the texture.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/platform/ScreenManager.h"

namespace
{
class LowerResBlitTextureTest : public RecordingRTFixture
{
};

TEST_F(LowerResBlitTextureTest, TheScreenManagerMakesOneHiddenInstanceAndRemakesOnlyADestroyedOne)
{
    LowerResBlitTexture* first = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), first);
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_NE(first->GetInstanceID(), 0);
    EXPECT_NE(first->GetTextureID().m_ID, 0);
    EXPECT_EQ(first->GetDimension(), int32_t(kTexDim2D));

    // Something else destroying it leaves the manager nothing dangling: it makes a new one.
    const int32_t firstID = first->GetInstanceID();
    DeleteObjectByInstanceID(firstID);
    LowerResBlitTexture* second = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetInstanceID(), firstID);
    EXPECT_EQ(GetScreenManager().GetLowerResBlitTexture(), second);
}

TEST_F(LowerResBlitTextureTest, SurfacesBindToTheIDWithTheTexelSizeOfTheirAPI)
{
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    struct Case
    {
        int32_t api;
        intptr_t surface;
        int32_t width, height;
        float texelX, texelY;
    };
    const Case cases[] = {
        {4, 0x1000, 1280, 720, 1.f / 1280.f, -1.f / 720.f}, // Metal samples upside down
        {2, 0x2000, 960, 540, 1.f / 960.f, 1.f / 540.f},
        {2, 0x3000, 0, 0, 0.f, 0.f}, // no size yet: no infinities
    };
    for (const Case& c : cases)
    {
        blit->SetSurface(c.api, c.surface, c.width, c.height);
        float x = -1.f, y = -1.f;
        blit->GetTexelSize(x, y);
        EXPECT_FLOAT_EQ(x, c.texelX) << c.api << " " << c.width;
        EXPECT_FLOAT_EQ(y, c.texelY) << c.api << " " << c.width;
        EXPECT_EQ(blit->GetDataWidth(), c.width);
        EXPECT_EQ(blit->GetDataHeight(), c.height);
        EXPECT_EQ(LookupNativeTexture(blit->GetTextureID()), c.surface);
    }
}

TEST_F(LowerResBlitTextureTest, DestroyingTheTextureTakesItsIDOutOfTheMap)
{
    LowerResBlitTexture* blit = GetScreenManager().GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    const TextureID id = blit->GetTextureID();
    blit->SetSurface(4, 0x4000, 64, 64);
    ASSERT_EQ(LookupNativeTexture(id), 0x4000);
    DeleteObjectByInstanceID(blit->GetInstanceID());
    EXPECT_EQ(LookupNativeTexture(id), 0);
}
} // namespace
