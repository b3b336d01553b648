#include <gmock/gmock.h>

#include <cstring>

#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/tests/world/WorldTestSupport.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
using UI::RectTransform;

void ExpectRect(const Rectf& rect, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.width, width);
    EXPECT_FLOAT_EQ(rect.height, height);
}

RectTransformSpriteInfo gSprite;
RectTransformSpriteInfo TestSpriteQuery(GameObject&)
{
    return gSprite;
}

class RectTransforms : public WorldFixture
{
protected:
    void TearDown() override
    {
        SetRectTransformSpriteQuery(nullptr);
        WorldFixture::TearDown();
    }
    RectTransform& MakeRect(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        Track(gameObject);
        auto& rect =
            *static_cast<RectTransform*>(AddComponentByType(gameObject, RectTransform::GetTypeStatic()));
        if (parent != nullptr)
            rect.SetParent(parent->QueryTransform(), kLocalPositionStays);
        gameObject.Activate();
        return rect;
    }
};

TEST_F(RectTransforms, ADefaultRootIsAHundredUnitSquareAroundItsPivot)
{
    RectTransform& root = MakeRect("root");
    ExpectRect(root.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(root.GetLocalPosition().x, 0);
    EXPECT_EQ(root.GetLocalPosition().y, 0);
}

TEST_F(RectTransforms, AStretchedChildFillsItsParent)
{
    RectTransform& root = MakeRect("root");
    RectTransform& child = MakeRect("child", &root.GetGameObject());
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(child.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(child.GetLocalPosition().x, 0);
    EXPECT_EQ(child.GetLocalPosition().y, 0);

    // A change of the parent's rectangle reaches the child.
    root.SetSizeDelta(Vector2f(200, 40));
    ExpectRect(child.GetRect(), -100, -20, 200, 40);
}

TEST_F(RectTransforms, SettersIgnoreChangesWithinTenUnitsInTheLastPlace)
{
    RectTransform& root = MakeRect("root");
    root.SetSizeDelta(Vector2f(100.00001f, 100));
    EXPECT_EQ(root.GetSizeDelta().x, 100.0f);
    root.SetSizeDelta(Vector2f(100.01f, 100));
    EXPECT_EQ(root.GetSizeDelta().x, 100.01f);

    const struct
    {
        Vector2f a;
        Vector2f b;
        bool equal;
    } cases[] = {
        {{0.0f, 1.0f}, {-0.0f, 1.0f}, true},
        {{1e-45f, 0}, {-1e-45f, 0}, false},
        {{1.0f, 1.0f}, {std::nextafter(1.0f, 2.0f), 1.0f}, true},
        {{100.0f, 0}, {100.0001f, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareApproximately(c.a, c.b), c.equal) << c.a.x << " " << c.b.x;
}

TEST_F(RectTransforms, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& root = MakeRect("root");
    root.SetAnchoredPosition(Vector2f(5, 7));
    Vector3f position = root.GetLocalPosition();
    position.x += 10;
    root.SetLocalPosition(position);
    EXPECT_FLOAT_EQ(root.GetAnchoredPosition().x, 15);
    EXPECT_FLOAT_EQ(root.GetAnchoredPosition().y, 7);
    EXPECT_FLOAT_EQ(root.GetLocalPosition().x, 15);
}

struct OldRectLayout
{
    Vector2f position{12, -3};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position.x, "x");
        transfer.Transfer(position.y, "y");
    }
    static const char* GetTypeString() { return "Vector2f"; }
};

TEST_F(RectTransforms, DataStoredUnderTheOldPositionNameFillsTheAnchoredPosition)
{
    OldRectLayout old;
    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.BeginTransfer("Base", "RectTransform", nullptr, 0);
        generator.Transfer(old, "m_Position");
        generator.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    writer.Transfer(old, "m_Position");
    ASSERT_TRUE(writer.CompleteWriting());

    RectTransform& rect = MakeRect("loaded");
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    static_cast<Object&>(rect).TransferVirtual(reader);
    EXPECT_EQ(rect.GetAnchoredPosition().x, 12);
    EXPECT_EQ(rect.GetAnchoredPosition().y, -3);
    // Reading leaves the rectangle to be recomputed.
    EXPECT_FLOAT_EQ(rect.GetRect().width, 100);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 12);
}

TEST_F(RectTransforms, TheBindingAnimatesOnlyTheLocalZ)
{
    RectTransformPropertyBinding binding;
    RectTransform& rect = MakeRect("animated");
    rect.SetAnchoredPosition(Vector2f(3, 4));
    const char* const rejected[] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition",
                                    "m_AnchoredPosition.x"};
    for (const char* path : rejected)
    {
        GenericBinding generic;
        EXPECT_FALSE(binding.GenerateBinding(path, false, generic)) << path;
    }
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_LocalPosition.z", true, generic));
    ASSERT_TRUE(binding.GenerateBinding("m_LocalPosition.z", false, generic));
    const char z[] = "m_LocalPosition.z";
    EXPECT_EQ(generic.attribute, Crc32End(Crc32Update(Crc32Begin(), z, sizeof(z) - 1)));
    EXPECT_EQ(binding.GetValueType(generic, nullptr), &NonObjectType::Float);
    GenericBinding other;
    other.attribute = generic.attribute + 1;
    EXPECT_EQ(binding.GetValueType(other, nullptr), nullptr);
    EXPECT_STREQ(binding.SerializedPropertyPathToCurveAttribute("m_LocalPosition.z"), "m_LocalPosition.z");
    EXPECT_STREQ(binding.SerializedPropertyPathToCurveAttribute("m_LocalPosition.x"), "");

    BoundCurve bound;
    bound.targetObject = &rect;
    binding.SetFloatValue(bound, 9.5f);
    EXPECT_EQ(rect.GetLocalPosition().z, 9.5f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 3);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().y, 4);
    EXPECT_EQ(binding.GetFloatValue(bound), 9.5f);

    // Targets that are not rect transforms are ignored.
    GameObject& plain = Make("plain");
    bound.targetObject = plain.QueryTransform();
    binding.SetFloatValue(bound, 2.0f);
    EXPECT_EQ(plain.QueryTransform()->GetLocalPosition().z, 0);
    EXPECT_EQ(binding.GetFloatValue(bound), 0);
}

TEST_F(RectTransforms, ResetInContextSizesTheRectangleFromTheSprite)
{
    SetRectTransformSpriteQuery(&TestSpriteQuery);
    const struct
    {
        const char* name;
        RectTransformSpriteInfo sprite;
        Vector2f sizeDelta;
        Vector2f pivot;
    } cases[] = {
        {"no sprite renderer", {}, {100, 100}, {0.5f, 0.5f}},
        {"a renderer without a sprite", {true, false}, {1, 1}, {0.5f, 0.5f}},
        {"a sprite", {true, true, {64, 32}, 32, {0.5f, 0}, {1, 0.5f}}, {2, 1}, {0.25f, 0.5f}},
        {"a sprite without a scale", {true, true, {64, 32}, 0, {0, 0}, {1, 1}}, {100, 100}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gSprite = c.sprite;
        RectTransform& rect = MakeRect("sprite");
        rect.ResetInContext();
        EXPECT_FLOAT_EQ(rect.GetSizeDelta().x, c.sizeDelta.x);
        EXPECT_FLOAT_EQ(rect.GetSizeDelta().y, c.sizeDelta.y);
        EXPECT_FLOAT_EQ(rect.GetPivot().x, c.pivot.x);
        EXPECT_FLOAT_EQ(rect.GetPivot().y, c.pivot.y);
    }
}
TEST_F(RectTransforms, ReparentingWithTheWorldPositionKeptKeepsPositionAndSize)
{
    RectTransform& canvas = MakeRect("canvas");
    canvas.SetSizeDelta(Vector2f(400, 300));
    RectTransform& panel = MakeRect("panel", &canvas.GetGameObject());
    panel.SetAnchorMin(Vector2f(0, 0));
    panel.SetAnchorMax(Vector2f(1, 1));
    panel.SetSizeDelta(Vector2f(-20, -40));
    panel.SetAnchoredPosition(Vector2f(15, 5));
    RectTransform& other = MakeRect("other");
    other.SetSizeDelta(Vector2f(80, 60));
    other.SetPosition(Vector3f(100, -30, 0));

    const Vector3f world = panel.GetPosition();
    const Rectf before = panel.GetRect();
    ASSERT_TRUE(panel.SetParent(&other, kWorldPositionStays));
    EXPECT_NEAR(panel.GetPosition().x, world.x, 1e-3f);
    EXPECT_NEAR(panel.GetPosition().y, world.y, 1e-3f);
    EXPECT_NEAR(panel.GetRect().width, before.width, 1e-3f);
    EXPECT_NEAR(panel.GetRect().height, before.height, 1e-3f);

    // Without it the layout values stay and the rectangle follows the new father.
    const Vector2f anchored = panel.GetAnchoredPosition();
    ASSERT_TRUE(panel.SetParent(&canvas, kLocalPositionStays));
    EXPECT_EQ(panel.GetAnchoredPosition().x, anchored.x);
    EXPECT_NEAR(panel.GetRect().width, 400 + panel.GetSizeDelta().x, 1e-3f);
}
} // namespace
