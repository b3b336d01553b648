#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptApi/Texture.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace
{
using DeviceStandIns::Take;
using VemroEngine::Texture2D;

TEST(Texture2DCreation, ShortConstructorsMakeMipmappedNonLinearTexturesWithoutAHandle)
{
    Take();
    morlat::New<Texture2D>(32, 32);
    morlat::New<Texture2D>(8, 4, VemroEngine::TextureFormat::RGB24, false);
    morlat::New<Texture2D>(8, 4, VemroEngine::TextureFormat::Alpha8, false, true);
    EXPECT_EQ(Take(),
              "Create2D(32,32,4,mip,srgb,0) Create2D(8,4,3,nomip,srgb,0) Create2D(8,4,1,nomip,linear,0)");
}

// The stand-in texture is 256 x 64.
TEST(Texture2DPixels, WholeImageCallsAskForTheMipLevelsSizeNeverBelowOne)
{
    morlat::Ref<Texture2D> texture = morlat::New<Texture2D>();
    const struct
    {
        int32_t mip;
        const char* asked;
    } cases[] = {
        {0, "GetPixels(0,0,256,64,0)"},
        {7, "GetPixels(0,0,2,1,7)"},
        {9, "GetPixels(0,0,1,1,9)"},
        {32, "GetPixels(0,0,256,64,32)"}, // the shift count is taken modulo 32
    };
    for (const auto& c : cases)
    {
        Take();
        texture->GetPixels(c.mip);
        EXPECT_EQ(Take(), c.asked) << c.mip;
    }
    Take();
    texture->SetPixels(nullptr, 3);
    texture->SetPixels(nullptr);
    texture->GetPixels();
    texture->GetPixels(1, 2, 3, 4);
    EXPECT_EQ(Take(),
              "SetPixels(0,0,32,8,3) SetPixels(0,0,256,64,0) GetPixels(0,0,256,64,0) GetPixels(1,2,3,4,0)");
}

TEST(Texture2DDefaults, ShortFormsPassTheirFixedArguments)
{
    morlat::Ref<Texture2D> texture = morlat::New<Texture2D>();
    Take();
    texture->EncodeToJPG();
    texture->EncodeToJPG(75);
    texture->Apply();
    texture->ReadPixels(VemroEngine::Rect{0, 0, 16, 16}, 2, 3);
    EXPECT_EQ(Take(), "EncodeToJPG(75) EncodeToJPG(75) Apply(true,false) ReadPixels(16,2,3,true)");
}

TEST(TextureSize, SettersRaiseAndLeaveTheTextureAsItWas)
{
    morlat::Ref<Texture2D> texture = morlat::New<Texture2D>();
    const std::function<void()> setters[] = {[&] { texture->set_width(10); },
                                             [&] { texture->set_height(10); }};
    Take();
    for (const auto& set : setters)
        EXPECT_EQ(DeviceStandIns::Raised(set), "Exception");
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(texture->get_width(), 256);
    EXPECT_EQ(texture->get_height(), 64);
}

} // namespace
