#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/tests/transform/TransformTestSupport.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Transform.h"
#include "TestSupport/LogCapture.h"

namespace RectLayoutTests
{
std::vector<std::string> gDriven;

class DrivenListener final : public System::Object
{
    MORLAT_CLASS(DrivenListener, System::Object, "RectLayoutTests.dll", "RectLayoutTests", "DrivenListener")
    MORLAT_MEMBERS(DrivenListener);
    DrivenListener() = default;
    void Driven(morlat::Ref<VemroEngine::RectTransform> driven)
    {
        gDriven.push_back(driven.IsNull() ? "null" : driven->get_name()->ToUtf8());
    }
};
} // namespace RectLayoutTests

MORLAT_DESCRIBE(RectLayoutTests::DrivenListener, r)
{
    r.method("Driven", &DrivenListener::Driven);
}

namespace
{
using VemroEngine::RectTransformUtility;
using VemroEngine::Vector2;
using VemroEngine::Vector3;
using ManagedRect = VemroEngine::RectTransform;
using Edge = ManagedRect::Edge;
using Axis = ManagedRect::Axis;
using Corners = morlat::Array<Vector3>;

std::string Text(Vector2 v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "(%g,%g)", v.x, v.y);
    return text;
}
std::string Text(Vector3 v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g,%g,%g)", v.x, v.y, v.z);
    return text;
}
std::string Text(const Corners& corners)
{
    std::string text;
    for (int32_t i = 0; i < corners.get_Length(); ++i)
        text += (i == 0 ? "" : " ") + Text(corners[i]);
    return text;
}

template <class Action>
std::string Raised(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}

// Native rect transforms (a root of 100 by 100 around its pivot unless resized) with their
// managed twins, over the engine's own internal calls.
class RectLayout : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* root : m_Roots)
            DestroyGameObjectHierarchy(*root);
    }
    morlat::Ref<ManagedRect> Make(const char* name,
                                  const morlat::Ref<VemroEngine::Transform>& parent = nullptr)
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        auto& rect = *static_cast<UI::RectTransform*>(
            AddComponentByType(gameObject, UI::RectTransform::GetTypeStatic()));
        if (parent.IsNull())
            m_Roots.push_back(&gameObject);
        else
            rect.SetParent(static_cast<Transform*>(ScriptingObjectGetCachedPtr(parent.Get())),
                           kLocalPositionStays);
        gameObject.Activate();
        MorlatObject* twin = CreateManagedWrapperForClass(ManagedRect::StaticClass(), &rect);
        return morlat::Ref<ManagedRect>(static_cast<ManagedRect*>(twin));
    }
    morlat::Ref<VemroEngine::Transform> MakePlain(const char* name)
    {
        Transform* native = MakeTransform(name, nullptr);
        m_Roots.push_back(native->GetGameObjectPtr());
        MorlatObject* twin = CreateManagedWrapperForClass(VemroEngine::Transform::StaticClass(), native);
        return morlat::Ref<VemroEngine::Transform>(static_cast<VemroEngine::Transform*>(twin));
    }
    std::vector<GameObject*> m_Roots;
};

TEST_F(RectLayout, InsetAndSizeFromAnEdgeAnchorsToThatEdgeAndPlacesByThePivot)
{
    const struct
    {
        Edge edge;
        const char* anchorMin;
        const char* anchorMax;
        const char* sizeDelta;
        const char* anchoredPosition;
    } cases[] = {
        // Pivot (0.5, 0.25), inset 10, size 100, starting from anchors (0.2, 0.3)-(0.6, 0.7),
        // size (40, 50) and position (7, 9).
        {Edge::Right, "(1,0.3)", "(1,0.7)", "(100,50)", "(-60,9)"},
        {Edge::Left, "(0,0.3)", "(0,0.7)", "(100,50)", "(60,9)"},
        {Edge::Top, "(0.2,1)", "(0.6,1)", "(40,100)", "(7,-85)"},
        {Edge::Bottom, "(0.2,0)", "(0.6,0)", "(40,100)", "(7,35)"},
    };
    morlat::Ref<ManagedRect> parent = Make("Parent");
    for (const auto& c : cases)
    {
        morlat::Ref<ManagedRect> rect = Make("Element", parent);
        rect->set_anchorMin(Vector2(0.2f, 0.3f));
        rect->set_anchorMax(Vector2(0.6f, 0.7f));
        rect->set_sizeDelta(Vector2(40.0f, 50.0f));
        rect->set_anchoredPosition(Vector2(7.0f, 9.0f));
        rect->set_pivot(Vector2(0.5f, 0.25f));
        rect->SetInsetAndSizeFromParentEdge(c.edge, 10.0f, 100.0f);
        EXPECT_EQ(Text(rect->get_anchorMin()), c.anchorMin) << int(c.edge);
        EXPECT_EQ(Text(rect->get_anchorMax()), c.anchorMax) << int(c.edge);
        EXPECT_EQ(Text(rect->get_sizeDelta()), c.sizeDelta) << int(c.edge);
        EXPECT_EQ(Text(rect->get_anchoredPosition()), c.anchoredPosition) << int(c.edge);
    }
}

TEST_F(RectLayout, OffsetSettersMoveOneEdgeAndKeepTheOther)
{
    morlat::Ref<ManagedRect> parent = Make("Parent");
    for (Vector2 pivot : {Vector2(0.5f, 0.5f), Vector2(0.0f, 1.0f), Vector2(0.75f, 0.25f)})
    {
        morlat::Ref<ManagedRect> rect = Make("Element", parent);
        rect->set_pivot(pivot);
        rect->set_sizeDelta(Vector2(40.0f, 20.0f));
        rect->set_anchoredPosition(Vector2(8.0f, 4.0f));
        auto offsetMin = [&]
        { return rect->get_anchoredPosition() - Vector2::Scale(rect->get_sizeDelta(), rect->get_pivot()); };
        auto offsetMax = [&]
        {
            return rect->get_anchoredPosition() +
                   Vector2::Scale(rect->get_sizeDelta(), Vector2::get_one() - rect->get_pivot());
        };
        const std::string keptMax = Text(offsetMax());
        rect->set_offsetMin(Vector2(-30.0f, -10.0f));
        EXPECT_EQ(Text(offsetMin()), "(-30,-10)") << Text(pivot);
        EXPECT_EQ(Text(offsetMax()), keptMax) << Text(pivot);

        rect->set_offsetMax(Vector2(50.0f, 30.0f));
        EXPECT_EQ(Text(offsetMax()), "(50,30)") << Text(pivot);
        EXPECT_EQ(Text(offsetMin()), "(-30,-10)") << Text(pivot);
    }
}

TEST_F(RectLayout, CornerArraysTooShortOnlyLogAndLongerOnesKeepTheirTail)
{
    morlat::Ref<ManagedRect> rect = Make("Element");
    rect->set_position(Vector3(100.0f, 0.0f, 5.0f));
    const Vector3 marker(7.0f, 7.0f, 7.0f);

    LogCapture log;
    for (int32_t length : {0, 3})
    {
        morlat::Ref<Corners> shortArray = Corners::New(length);
        for (int32_t i = 0; i < length; ++i)
            (*shortArray)[i] = marker;
        rect->GetLocalCorners(shortArray);
        rect->GetWorldCorners(shortArray);
        EXPECT_EQ(Text(*shortArray), length == 0 ? "" : "(7,7,7) (7,7,7) (7,7,7)");
    }
    rect->GetLocalCorners(nullptr);
    const std::string logged = log.Take();
    size_t errors = 0;
    for (size_t at = logged.find("Calling "); at != std::string::npos; at = logged.find("Calling ", at + 1))
        ++errors;
    EXPECT_EQ(errors, 5u) << logged;
    EXPECT_NE(logged.find("Calling GetLocalCorners with an array that is null or has less than 4 elements."),
              std::string::npos);
    EXPECT_NE(logged.find("Calling GetWorldCorners with an array that is null or has less than 4 elements."),
              std::string::npos);

    morlat::Ref<Corners> corners = Corners::New(5);
    (*corners)[4] = marker;
    rect->GetLocalCorners(corners);
    EXPECT_EQ(Text(*corners), "(-50,-50,0) (-50,50,0) (50,50,0) (50,-50,0) (7,7,7)");
    rect->GetWorldCorners(corners);
    EXPECT_EQ(Text(*corners), "(50,-50,5) (50,50,5) (150,50,5) (150,-50,5) (7,7,7)");
    EXPECT_EQ(log.Take(), "");
}

TEST_F(RectLayout, SizeWithCurrentAnchorsSubtractsTheAnchoredShareOfARectParentOnly)
{
    morlat::Ref<ManagedRect> parent = Make("Parent");
    parent->set_sizeDelta(Vector2(200.0f, 80.0f));
    morlat::Ref<ManagedRect> child = Make("Child", parent);
    child->set_anchorMin(Vector2(0.0f, 0.25f));
    child->set_anchorMax(Vector2(1.0f, 0.75f));
    child->SetSizeWithCurrentAnchors(Axis::Horizontal, 150.0f);
    child->SetSizeWithCurrentAnchors(Axis::Vertical, 50.0f);
    EXPECT_EQ(Text(child->get_sizeDelta()), "(-50,10)");

    // A root, and a rect under a plain transform, have no parent size.
    morlat::Ref<ManagedRect> root = Make("Root");
    root->set_anchorMax(Vector2(1.0f, 1.0f));
    root->SetSizeWithCurrentAnchors(Axis::Horizontal, 150.0f);
    EXPECT_EQ(root->get_sizeDelta().x, 150.0f);
    morlat::Ref<ManagedRect> underPlain = Make("UnderPlain", MakePlain("Plain"));
    EXPECT_EQ(Text(underPlain->GetParentSize()), "(0,0)");
    EXPECT_EQ(Raised([&] { child->SetSizeWithCurrentAnchors(Axis(2), 1.0f); }), "IndexOutOfRangeException");
}

TEST_F(RectLayout, ScreenPointsMapIntoTheRectanglesPlaneAlongZWithoutACamera)
{
    morlat::Ref<ManagedRect> rect = Make("Element");
    rect->set_position(Vector3(10.0f, 20.0f, 5.0f));
    Vector2 local(9.0f, 9.0f);
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(15.0f, 27.0f), nullptr,
                                                                         local));
    EXPECT_EQ(Text(local), "(5,7)");
    Vector3 world;
    EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(15.0f, 27.0f), nullptr,
                                                                         world));
    EXPECT_EQ(Text(world), "(15,27,5)");
    const VemroEngine::Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(3.0f, 4.0f));
    EXPECT_EQ(Text(ray.get_origin()) + Text(ray.get_direction()), "(3,4,-100)(0,0,1)");

    // Behind the rays' start the plane is missed, and the output is zeroed.
    rect->set_position(Vector3(10.0f, 20.0f, -150.0f));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(15.0f, 27.0f),
                                                                          nullptr, local));
    EXPECT_EQ(Text(local), "(0,0)");
    EXPECT_EQ(Raised(
                  [&] {
                      RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, Vector2(0, 0),
                                                                               nullptr, local);
                  }),
              "NullReferenceException");
}

TEST_F(RectLayout, FlippingOnAnAxisFlipsChildrenWithTheirPositionsWhateverTheRootKeeps)
{
    for (bool keepPositioning : {true, false})
    {
        morlat::Ref<ManagedRect> root = Make("Root");
        morlat::Ref<ManagedRect> child = Make("Child", root);
        for (const morlat::Ref<ManagedRect>& rect : {root, child})
        {
            rect->set_anchorMin(Vector2(0.1f, 0.2f));
            rect->set_anchorMax(Vector2(0.3f, 0.4f));
            rect->set_pivot(Vector2(0.25f, 0.5f));
            rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
        }
        RectTransformUtility::FlipLayoutOnAxis(root, 0, keepPositioning, true);
        const std::string flipped = "(0.75,0.5) (-10,20) (0.7,0.2) (0.9,0.4)";
        const std::string kept = "(0.75,0.5) (10,20) (0.1,0.2) (0.3,0.4)";
        for (const morlat::Ref<ManagedRect>& rect : {root, child})
        {
            const std::string state = Text(rect->get_pivot()) + " " + Text(rect->get_anchoredPosition()) +
                                      " " + Text(rect->get_anchorMin()) + " " + Text(rect->get_anchorMax());
            EXPECT_EQ(state, rect.Get() == root.Get() && keepPositioning ? kept : flipped)
                << rect->get_name()->ToUtf8() << " keep " << keepPositioning;
        }
    }
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);
    RectTransformUtility::FlipLayoutAxes(nullptr, false, true);
}

TEST_F(RectLayout, FlippingTheAxesTransposesPivotSizeAndUnlessKeptThePlacement)
{
    for (bool keepPositioning : {true, false})
    {
        morlat::Ref<ManagedRect> root = Make("Root");
        morlat::Ref<ManagedRect> child = Make("Child", root);
        for (const morlat::Ref<ManagedRect>& rect : {root, child})
        {
            rect->set_anchorMin(Vector2(0.1f, 0.2f));
            rect->set_anchorMax(Vector2(0.3f, 0.4f));
            rect->set_pivot(Vector2(0.25f, 0.5f));
            rect->set_sizeDelta(Vector2(30.0f, 60.0f));
            rect->set_anchoredPosition(Vector2(10.0f, 20.0f));
        }
        RectTransformUtility::FlipLayoutAxes(root, keepPositioning, true);
        for (const morlat::Ref<ManagedRect>& rect : {root, child})
        {
            const bool kept = rect.Get() == root.Get() && keepPositioning;
            EXPECT_EQ(Text(rect->get_pivot()) + " " + Text(rect->get_sizeDelta()), "(0.5,0.25) (60,30)");
            EXPECT_EQ(Text(rect->get_anchoredPosition()) + " " + Text(rect->get_anchorMin()) + " " +
                          Text(rect->get_anchorMax()),
                      kept ? "(10,20) (0.1,0.2) (0.3,0.4)" : "(20,10) (0.2,0.1) (0.4,0.3)")
                << rect->get_name()->ToUtf8() << " keep " << keepPositioning;
        }
    }
}

TEST_F(RectLayout, NativeLayoutReachesTheReapplyListenersWithTheDrivenRect)
{
    morlat::Ref<ManagedRect> rect = Make("Driven");
    RectLayoutTests::gDriven.clear();
    ManagedRect::SendReapplyDrivenProperties(rect); // nobody listens: nothing happens
    auto listener = morlat::MakeDelegate<ManagedRect::ReapplyDrivenProperties>(
        morlat::New<RectLayoutTests::DrivenListener>(), "Driven");
    ManagedRect::add_reapplyDrivenProperties(listener);
    ManagedRect::SendReapplyDrivenProperties(rect);
    ManagedRect::remove_reapplyDrivenProperties(listener);
    ManagedRect::SendReapplyDrivenProperties(rect);
    EXPECT_EQ(RectLayoutTests::gDriven, std::vector<std::string>{"Driven"});
    EXPECT_TRUE(ManagedRect::reapplyDrivenProperties.IsNull());
}

} // namespace
