#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Delegate.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/tests/ui/UiListener.h"
#include "ScriptApi/tests/ui/UiStandIns.h"

namespace
{
using namespace UiStandIns;
using UiTests::Listener;
using UiTests::TakeHeard;
using VemroEngine::Font;
using Heard = std::vector<std::string>;

morlat::Ref<Font::TextureRebuiltHandler> RebuiltBy(int32_t tag)
{
    return morlat::MakeDelegate<Font::TextureRebuiltHandler>(morlat::New<Listener>(tag), "Rebuilt");
}

class FontRebuilt : public ::testing::Test
{
protected:
    void SetUp() override { TakeHeard(); }
    void TearDown() override { VemroEngine::StoreEventField(Font::textureRebuilt, {}); }
};

TEST_F(FontRebuilt, StaticListenersRunInTheOrderAddedThenTheFontsOwnCallback)
{
    morlat::Ref<Font> font = morlat::New<Font>();
    font->m_FontTextureRebuildCallback =
        morlat::MakeDelegate<Font::FontTextureRebuildCallback>(morlat::New<Listener>(9), "Own");
    auto first = RebuiltBy(1);
    Font::add_textureRebuilt(first);
    Font::add_textureRebuilt(RebuiltBy(2));
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(TakeHeard(), (Heard{"1:rebuilt", "2:rebuilt", "9:own"}));

    Font::remove_textureRebuilt(first);
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(TakeHeard(), (Heard{"2:rebuilt", "9:own"}));
}

TEST_F(FontRebuilt, AFontWithoutStaticListenersStillCallsItsOwnCallbackAndOneWithoutEitherDoesNothing)
{
    morlat::Ref<Font> font = morlat::New<Font>();
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_TRUE(TakeHeard().empty());
    font->m_FontTextureRebuildCallback =
        morlat::MakeDelegate<Font::FontTextureRebuildCallback>(morlat::New<Listener>(9), "Own");
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(TakeHeard(), (Heard{"9:own"}));
}

TEST_F(FontRebuilt, ANullFontReachesTheListenersFirstThenRaises)
{
    Font::add_textureRebuilt(RebuiltBy(1));
    EXPECT_EQ(Raised([] { Font::InvokeTextureRebuilt_Internal(nullptr); }), "NullReferenceException");
    EXPECT_EQ(TakeHeard(), (Heard{"1:rebuilt null"}));
}

TEST_F(FontRebuilt, AListenerOfAnotherDelegateClassIsRefusedAndTheEventKeepsItsListeners)
{
    auto wrong = morlat::MakeDelegate<Font::FontTextureRebuildCallback>(morlat::New<Listener>(2), "Own");
    auto addWrong = [&]
    {
        Font::add_textureRebuilt(morlat::Ref<Font::TextureRebuiltHandler>(
            reinterpret_cast<Font::TextureRebuiltHandler*>(wrong.Get())));
    };
    // Alone it comes back from the combination unchanged and the cast refuses it; beside a
    // listener the combination itself refuses it.
    EXPECT_EQ(Raised(addWrong), "InvalidCastException");
    EXPECT_TRUE(Font::textureRebuilt.IsNull());
    Font::add_textureRebuilt(RebuiltBy(1));
    EXPECT_EQ(Raised(addWrong), "ArgumentException");
    Font::InvokeTextureRebuilt_Internal(morlat::New<Font>());
    EXPECT_EQ(TakeHeard(), (Heard{"1:rebuilt"}));
}

TEST(FontGlyphs, AGlyphRecordComesBackWholeThroughTheByReferenceArgument)
{
    morlat::Ref<Font> font = morlat::New<Font>();
    VemroEngine::CharacterInfo info{};
    Take();
    ASSERT_TRUE(font->GetCharacterInfo(u'A', info, 14, VemroEngine::FontStyle::Bold));
    EXPECT_EQ(Take(), "GetCharacterInfo(65,14,1)");
    EXPECT_EQ(info.index, 65);
    EXPECT_EQ(info.size, 14);
    EXPECT_EQ(info.style, VemroEngine::FontStyle::Bold);
    EXPECT_TRUE(info.flipped);
    EXPECT_EQ(info.get_advance(), 7);
    EXPECT_EQ(info.get_minY(), -2);
    EXPECT_FALSE(font->GetCharacterInfo(u'B', info, 0, VemroEngine::FontStyle::Normal));
}

TEST(LightColour, TheColourIsReadIntoAZeroedLocalAndWrittenFromACopy)
{
    morlat::Ref<VemroEngine::Light> light = morlat::New<VemroEngine::Light>();
    Take();
    const VemroEngine::Color colour = light->get_color();
    light->set_color(VemroEngine::Color(0.5f, 0.0f, 0.0f, 0.25f));
    EXPECT_EQ(Take(), "Light.get_color(zeroed) Light.set_color(0.5,0.25)");
    EXPECT_EQ(colour.b, 0.75f);
}

} // namespace
