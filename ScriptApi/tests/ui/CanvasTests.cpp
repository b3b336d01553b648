#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CanvasGroup.h"
#include "ScriptApi/CanvasRenderer.h"
#include "ScriptApi/CharacterInfo.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/Material.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/tests/ui/UiListener.h"
#include "ScriptApi/tests/ui/UiStandIns.h"

namespace
{
using namespace UiStandIns;
using UiTests::Listener;
using UiTests::TakeHeard;
using VemroEngine::Canvas;
using VemroEngine::CanvasRenderer;
using VemroEngine::CharacterInfo;
using VemroEngine::Vector2;

std::string Text2(Vector2 v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "(%g,%g)", v.x, v.y);
    return text;
}

TEST(CharacterInfoRecord, AFlippedGlyphSwapsTheBottomRightAndTopLeftTextureCornersOnly)
{
    CharacterInfo glyph{};
    glyph.uv = VemroEngine::Rect(0.5f, 0.25f, 0.125f, 0.0625f);
    const struct
    {
        bool flipped;
        const char* corners; // bottom left, bottom right, top right, top left
    } cases[] = {
        {false, "(0.5,0.25) (0.625,0.25) (0.625,0.3125) (0.5,0.3125)"},
        {true, "(0.5,0.25) (0.5,0.3125) (0.625,0.3125) (0.625,0.25)"},
    };
    for (const auto& c : cases)
    {
        glyph.flipped = c.flipped;
        EXPECT_EQ(Text2(glyph.get_uvBottomLeft()) + " " + Text2(glyph.get_uvBottomRight()) + " " +
                      Text2(glyph.get_uvTopRight()) + " " + Text2(glyph.get_uvTopLeft()),
                  c.corners)
            << c.flipped;
    }
}

TEST(CharacterInfoRecord, MetricsTruncateTowardZeroAndReadTheQuadUpsideDown)
{
    CharacterInfo glyph{};
    glyph.width = 7.9f;
    glyph.vert = VemroEngine::Rect(-1.5f, 10.0f, 5.0f, -12.5f);
    EXPECT_EQ(glyph.get_advance(), 7);
    EXPECT_EQ(glyph.get_minX(), -1);
    EXPECT_EQ(glyph.get_maxX(), 3);
    EXPECT_EQ(glyph.get_minY(), -2);
    EXPECT_EQ(glyph.get_maxY(), 10);
    glyph.width = -7.9f;
    EXPECT_EQ(glyph.get_advance(), -7);
}

TEST(CanvasRendererMaterials, SettingMaterialAndTextureMakesRoomForOneMaterialButNeverShrinks)
{
    morlat::Ref<CanvasRenderer> renderer = morlat::New<CanvasRenderer>();
    morlat::Ref<VemroEngine::Material> material = morlat::New<VemroEngine::Material>();
    morlat::Ref<VemroEngine::Texture> texture = morlat::New<VemroEngine::Texture2D>();
    const struct
    {
        int32_t before;
        const char* calls;
    } cases[] = {
        {0, "set_materialCount(1) SetMaterial(material,0) SetTexture(texture)"},
        {1, "set_materialCount(1) SetMaterial(material,0) SetTexture(texture)"},
        {3, "set_materialCount(3) SetMaterial(material,0) SetTexture(texture)"},
    };
    for (const auto& c : cases)
    {
        gMaterialCount = c.before;
        Take();
        renderer->SetMaterial(material, texture);
        EXPECT_EQ(Take(), c.calls) << c.before;
    }
}

TEST(CanvasRendererMesh, SetMeshIsCallableByNameAndReachesItsNativeSide)
{
    morlat::Ref<CanvasRenderer> renderer = morlat::New<CanvasRenderer>();
    MorlatMethod* method = morlat_class_get_method_from_name(CanvasRenderer::StaticClass(), "SetMesh", 1);
    ASSERT_NE(method, nullptr);
    void* args[] = {nullptr};
    MorlatException* exception = nullptr;
    Take();
    morlat_runtime_invoke(method, renderer.Get(), args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Take(), "SetMesh(null)");
}

TEST(CanvasRendererStreams, EachStreamOperationReachesItsNativeConversionsInOrder)
{
    using namespace System::Collections::Generic;
    auto verts = morlat::New<List<VemroEngine::UIVertex>>();
    Take();
    CanvasRenderer::SplitUIVertexStreams(verts, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
    EXPECT_EQ(Take(), "SplitUIVertexStreamsInternal SplitIndiciesStreamsInternal");
    CanvasRenderer::AddUIVertexStream(verts, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Take(), "SplitUIVertexStreamsInternal");
    CanvasRenderer::CreateUIVertexStream(verts, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
    EXPECT_EQ(Take(), "CreateUIVertexStreamInternal");
}

TEST(CanvasRendererColour, TheColourCrossesAsACopyAndComesBackThroughAZeroedLocal)
{
    morlat::Ref<CanvasRenderer> renderer = morlat::New<CanvasRenderer>();
    Take();
    renderer->SetColor(VemroEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    const VemroEngine::Color back = renderer->GetColor();
    EXPECT_EQ(Take(), "SetColor GetColor(zeroed)");
    EXPECT_EQ(back.g, 0.5f);
    EXPECT_EQ(back.a, 1.0f);
}

TEST(CanvasGroupRaycasts, OnlyWhetherTheGroupBlocksRaycastsDecidesWherever)
{
    morlat::Ref<VemroEngine::CanvasGroup> group = morlat::New<VemroEngine::CanvasGroup>();
    for (bool blocks : {true, false})
    {
        gBlocksRaycasts = blocks;
        Take();
        EXPECT_EQ(group->IsRaycastLocationValid(Vector2(-1e9f, 1e9f), nullptr), blocks);
        EXPECT_EQ(Take(), "get_blocksRaycasts");
    }
}

struct Adder
{
    int32_t firstTag;
    std::atomic<int>* ready;
};

void AddRenderListeners(void* userData)
{
    Adder& adder = *static_cast<Adder*>(userData);
    adder.ready->fetch_add(1);
    while (adder.ready->load() < 4)
    {
    }
    for (int32_t i = 0; i < 100; ++i)
        Canvas::add_willRenderCanvases(morlat::MakeDelegate<Canvas::WillRenderCanvases>(
            morlat::New<Listener>(adder.firstTag + i), "Render"));
}

TEST(CanvasEvents, WillRenderCanvasesListenersAddedFromFourThreadsAreAllKept)
{
    TakeHeard();
    std::atomic<int> ready{0};
    Adder adders[4];
    pthread_t threads[4];
    for (int t = 0; t < 4; ++t)
    {
        adders[t] = Adder{t * 1000, &ready};
        ASSERT_TRUE(
            morlat::StartManagedThread(&threads[t], "CanvasListenerAdder", &AddRenderListeners, &adders[t]));
    }
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);

    Canvas::SendWillRenderCanvases();
    std::vector<std::string> heard = TakeHeard();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(std::unique(heard.begin(), heard.end()), heard.end());
    EXPECT_EQ(heard.size(), 400u);
    VemroEngine::StoreEventField(Canvas::willRenderCanvases, {});
}

TEST(CanvasEvents, ForcingAnUpdateRaisesTheEventAndARemovedListenerIsNotCalled)
{
    Canvas::ForceUpdateCanvases(); // nobody listens: nothing happens
    auto first = morlat::MakeDelegate<Canvas::WillRenderCanvases>(morlat::New<Listener>(1), "Render");
    auto second = morlat::MakeDelegate<Canvas::WillRenderCanvases>(morlat::New<Listener>(2), "Render");
    Canvas::add_willRenderCanvases(first);
    Canvas::add_willRenderCanvases(second);
    TakeHeard();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"1:render", "2:render"}));
    Canvas::remove_willRenderCanvases(first);
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"2:render"}));
    Canvas::remove_willRenderCanvases(second);
    EXPECT_TRUE(Canvas::willRenderCanvases.IsNull());
}

} // namespace
