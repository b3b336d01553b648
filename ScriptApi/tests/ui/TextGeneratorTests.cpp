#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/tests/ui/UiStandIns.h"

namespace
{
using namespace UiStandIns;
using VemroEngine::FontStyle;
using VemroEngine::TextGenerationSettings;
using VemroEngine::TextGenerator;

morlat::Ref<VemroEngine::Font> LiveFont()
{
    morlat::Ref<VemroEngine::Font> font = morlat::New<VemroEngine::Font>();
    font->m_CachedPtr = font.Get();
    return font;
}

TextGenerationSettings Settings(morlat::Ref<VemroEngine::Font> font)
{
    TextGenerationSettings settings{};
    settings.font = font;
    settings.color = VemroEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.generationExtents = VemroEngine::Vector2(200.0f, 50.0f);
    settings.pivot = VemroEngine::Vector2(0.5f, 0.5f);
    return settings;
}

class TextGeneration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gFontDynamic = true;
        generator = morlat::New<TextGenerator>();
        Take();
        gGenerations = 0;
    }
    morlat::Ref<TextGenerator> generator;
};

TEST_F(TextGeneration, OnlyAChangeBeyondTheApproximateComparisonOrOfACheckedFieldRegenerates)
{
    using Change = std::function<void(TextGenerationSettings&, morlat::Ref<System::String>&)>;
    const struct
    {
        const char* name;
        Change change;
        int generations;
    } cases[] = {
        {"nothing", [](auto&, auto&) {}, 0},
        {"generateOutOfBounds", [](auto& s, auto&) { s.generateOutOfBounds = !s.generateOutOfBounds; }, 0},
        {"colour by 1e-7", [](auto& s, auto&) { s.color.r += 1e-7f; }, 0},
        {"colour by 0.01", [](auto& s, auto&) { s.color.r += 0.01f; }, 1},
        {"font size", [](auto& s, auto&) { s.fontSize = 12; }, 1},
        {"extents", [](auto& s, auto&) { s.generationExtents.y += 1.0f; }, 1},
        {"pivot", [](auto& s, auto&) { s.pivot.x = 0.0f; }, 1},
        {"anchor", [](auto& s, auto&) { s.textAnchor = VemroEngine::TextAnchor::LowerRight; }, 1},
        {"another live font", [](auto& s, auto&) { s.font = LiveFont(); }, 1},
        {"equal text in a new string", [](auto&, auto& str) { str = Text("Strike"); }, 0},
        {"other text", [](auto&, auto& str) { str = Text("Ball"); }, 1},
        {"no text", [](auto&, auto& str) { str = nullptr; }, 1},
    };
    for (const auto& c : cases)
    {
        TextGenerationSettings settings = Settings(LiveFont());
        morlat::Ref<System::String> str = Text("Strike");
        ASSERT_TRUE(generator->Populate(str, settings));
        gGenerations = 0;
        c.change(settings, str);
        EXPECT_TRUE(generator->Populate(str, settings));
        EXPECT_EQ(gGenerations, c.generations) << c.name;
    }
}

TEST_F(TextGeneration, InvalidateForcesTheNextGenerationAndTwoNullStringsAreEqual)
{
    TextGenerationSettings settings = Settings(LiveFont());
    generator->Populate(nullptr, settings);
    generator->Populate(nullptr, settings);
    EXPECT_EQ(gGenerations, 1);
    generator->Invalidate();
    generator->Populate(nullptr, settings);
    EXPECT_EQ(gGenerations, 2);
}

TEST_F(TextGeneration, ANonDynamicFontDropsSizeStyleAndBestFitWithTwoWarnings)
{
    gFontDynamic = false;
    const struct
    {
        int32_t fontSize;
        FontStyle fontStyle;
    } cases[] = {{14, FontStyle::Normal}, {0, FontStyle::Italic}, {14, FontStyle::BoldAndItalic}};
    for (const auto& c : cases)
    {
        TextGenerationSettings settings = Settings(LiveFont());
        settings.fontSize = c.fontSize;
        settings.fontStyle = c.fontStyle;
        settings.resizeTextForBestFit = true;
        EXPECT_TRUE(generator->PopulateWithErrors(Text("Out"), settings, nullptr));
        const std::string calls = Take();
        EXPECT_EQ(
            calls.substr(0, calls.find(" Populate(")),
            "Log(2:Font size and style overrides are only supported for dynamic fonts. Font 'Pixel' is not "
            "dynamic.) Log(2:Best fit is only supported for dynamic fonts. Font 'Pixel' is not dynamic.)")
            << c.fontSize;
        EXPECT_NE(calls.find("Populate(size=0,style=0,bestFit=0,"), std::string::npos) << calls;
        // The caller's settings are what the next call compares with, so the same request is no
        // new generation and warns no more.
        generator->Populate(Text("Out"), settings);
        EXPECT_EQ(Take(), "");
    }
}

TEST_F(TextGeneration, ErrorsTheNativeGeneratorReportsAreLoggedOnePerFlag)
{
    const struct
    {
        uint32_t flags;
        const char* logged;
    } cases[] = {
        {0, ""},
        {1, "Log(0:Font 'Pixel (VemroEngine.Font)' is not dynamic, which is required to override its size)"},
        {2, "Log(0:Font 'Pixel (VemroEngine.Font)' is not dynamic, which is required to override its style)"},
        {3, "Log(0:Font 'Pixel (VemroEngine.Font)' is not dynamic, which is required to override its size) "
            "Log(0:Font 'Pixel (VemroEngine.Font)' is not dynamic, which is required to override its style)"},
    };
    for (const auto& c : cases)
    {
        gGenerationFlags = c.flags;
        generator->Invalidate();
        const bool populated = generator->PopulateWithErrors(Text("Out"), Settings(LiveFont()), nullptr);
        gGenerationFlags = 0;
        EXPECT_EQ(populated, c.flags == 0);
        const std::string calls = Take();
        EXPECT_EQ(calls.substr(calls.find(')') + 1 + (c.flags == 0 ? 0 : 1)), c.logged) << calls;
    }
}

TEST_F(TextGeneration, ANonDynamicFontWithoutOverridesGeneratesSilently)
{
    gFontDynamic = false;
    generator->Populate(Text("Out"), Settings(LiveFont()));
    EXPECT_EQ(Take().rfind("Populate(size=0,style=0,bestFit=0,", 0), 0u);
}

TEST_F(TextGeneration, TheValidatedFieldsReachTheNativeGeneratorInItsOrder)
{
    TextGenerationSettings settings = Settings(LiveFont());
    settings.fontSize = 18;
    settings.fontStyle = FontStyle::Bold;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    settings.horizontalOverflow = 1;
    settings.richText = true;
    settings.alignByGeometry = true;
    settings.textAnchor = VemroEngine::TextAnchor::MiddleCenter;
    settings.scaleFactor = 2.0f;
    settings.lineSpacing = 1.5f;
    generator->Populate(Text("Out"), settings);
    EXPECT_EQ(Take(), "Populate(size=18,style=1,bestFit=0,min=10,max=40,overflow=10,bounds=0,extents=200x50,"
                      "pivot=0.5x0.5,outOfBounds=0,geometry=1,r=0.5,scale=2,spacing=1.5,rich=1,anchor=4)");
}

TEST_F(TextGeneration, NoFontFailsWithoutANativeCallAndLeavesTheListsToBeRefilled)
{
    TextGenerationSettings settings = Settings(LiveFont());
    generator->Populate(Text("Home"), settings);
    EXPECT_EQ(generator->get_verts()->get_Count(), 16);
    Take();

    settings.font = nullptr;
    EXPECT_EQ(generator->PopulateWithError(Text("Home"), settings), VemroEngine::kTextGenerationNoFont);
    EXPECT_FALSE(generator->Populate(Text("Home"), settings));
    EXPECT_EQ(Take(), "");
    generator->get_verts();
    EXPECT_EQ(Take(), "GetVerticesInternal");
    // A destroyed font counts as none.
    settings.font = morlat::New<VemroEngine::Font>();
    EXPECT_EQ(generator->PopulateWithError(Text("Home"), settings), VemroEngine::kTextGenerationNoFont);
    EXPECT_EQ(gGenerations, 1);
}

TEST_F(TextGeneration, ResultListsAreCopiedOncePerGenerationAndRefilledInPlace)
{
    TextGenerationSettings settings = Settings(LiveFont());
    generator->Populate(Text("Run"), settings);
    auto verts = generator->get_verts();
    EXPECT_EQ(generator->get_verts().Get(), verts.Get());
    EXPECT_EQ(generator->get_characters()->get_Count(), 3);
    EXPECT_EQ(generator->get_lines()->get_Count(), 1);
    generator->get_characters();
    generator->get_lines();
    EXPECT_EQ(Take(), "Populate(size=0,style=0,bestFit=0,min=0,max=0,overflow=00,bounds=0,extents=200x50,"
                      "pivot=0.5x0.5,outOfBounds=0,geometry=0,r=0.5,scale=1,spacing=1,rich=0,anchor=0) "
                      "GetVerticesInternal GetCharactersInternal GetLinesInternal");
    EXPECT_EQ(verts->get_Count(), 12);
    EXPECT_EQ(verts->get_Item(5).position.x, 20.0f);
    EXPECT_EQ(verts->get_Item(0).tangent.w, -1.0f);

    generator->Populate(Text("A"), settings);
    EXPECT_EQ(generator->get_verts().Get(), verts.Get());
    EXPECT_EQ(verts->get_Count(), 4);
    EXPECT_EQ(generator->get_characterCountVisible(), 0);
}

TEST_F(TextGeneration, AnEmptyGenerationHasMinusOneVisibleCharacters)
{
    generator->Populate(Text(""), Settings(LiveFont()));
    EXPECT_EQ(generator->get_characterCount(), 0);
    EXPECT_EQ(generator->get_characterCountVisible(), -1);
}

TEST_F(TextGeneration, PreferredSizesLetTheTextOverflowTheBoxOnTheirAxes)
{
    TextGenerationSettings settings = Settings(LiveFont());
    EXPECT_EQ(generator->GetPreferredWidth(Text("Inning"), settings), 60.0f);
    EXPECT_NE(Take().find("overflow=11,bounds=1,"), std::string::npos);
    EXPECT_EQ(generator->GetPreferredHeight(Text("Inning"), settings), 20.0f);
    EXPECT_NE(Take().find("overflow=01,bounds=1,"), std::string::npos);
}

TEST_F(TextGeneration, ANullResultListIsRefusedByTheNativeSide)
{
    generator->Populate(Text("Out"), Settings(LiveFont()));
    EXPECT_EQ(Raised([&] { generator->GetVertices(nullptr); }), "ArgumentException");
    EXPECT_EQ(Raised([&] { generator->GetLines(nullptr); }), "ArgumentException");
}

TEST(TextGeneratorLifetime, TheListsStartWithTheirCapacitiesAndTheNativeGeneratorLivesUntilDispose)
{
    Take();
    morlat::Ref<TextGenerator> generator = morlat::New<TextGenerator>(9);
    EXPECT_EQ(generator->m_Verts->get_Capacity(), 40);
    EXPECT_EQ(generator->m_Characters->get_Capacity(), 10);
    EXPECT_EQ(generator->m_Lines->get_Capacity(), 20);
    EXPECT_EQ(morlat::New<TextGenerator>()->m_Verts->get_Capacity(), 204);
    generator->Dispose();
    EXPECT_EQ(Take(), "TextGenerator.Init TextGenerator.Init TextGenerator.Dispose_cpp");

    // The finalizer thread only posts the release; the main thread runs it.
    morlat_run_main_thread_posts();
    generator->Finalize();
    EXPECT_EQ(Take(), "");
    morlat_run_main_thread_posts();
    EXPECT_EQ(Take(), "TextGenerator.Dispose_cpp");
}

} // namespace
