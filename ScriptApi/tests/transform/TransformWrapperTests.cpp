#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/tests/transform/TransformTestSupport.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"

namespace
{
using VemroEngine::Vector3;

class ScriptApiTransform : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_Root != nullptr)
            DestroyTree(&m_Root->GetRoot());
    }
    // A native transform under parent with its managed twin.
    morlat::Ref<VemroEngine::Transform> Make(const char* name, Transform* parent)
    {
        Transform* native = MakeTransform(name, parent);
        if (parent == nullptr)
            m_Root = native;
        MorlatObject* twin = CreateManagedWrapperForClass(VemroEngine::Transform::StaticClass(), native);
        return morlat::Ref<VemroEngine::Transform>(static_cast<VemroEngine::Transform*>(twin));
    }
    Transform* m_Root = nullptr;
};

TEST_F(ScriptApiTransform, AScriptWalksItsChildrenAndIndexingPastThemRaises)
{
    morlat::Ref<VemroEngine::Transform> root = Make("Root", nullptr);
    Make("First", m_Root);
    morlat::Ref<VemroEngine::Transform> last = Make("Last", m_Root);
    const int32_t count = root->get_childCount();
    ASSERT_EQ(count, 2);
    EXPECT_EQ(root->GetChild(count - 1).Get(), last.Get());
    EXPECT_EQ(last->get_parent().Get(), root.Get());
    for (int32_t index : {count, -1})
    {
        std::string raised;
        try
        {
            root->GetChild(index);
        }
        catch (const morlat::Thrown<VemroEngine::VemroException>& thrown)
        {
            raised = thrown.Get()->get_Message()->ToUtf8();
        }
        EXPECT_EQ(raised, "Transform child out of bounds") << index;
    }
}

TEST_F(ScriptApiTransform, PositionsCrossAsValuesAndDetachingKeepsThem)
{
    morlat::Ref<VemroEngine::Transform> root = Make("Root", nullptr);
    morlat::Ref<VemroEngine::Transform> child = Make("Child", m_Root);
    root->set_position(Vector3{1.f, 2.f, 3.f});
    child->set_localPosition(Vector3{1.f, 0.f, 0.f});
    const Vector3 world = child->get_position();
    EXPECT_EQ(world.x, 2.f);
    EXPECT_EQ(world.y, 2.f);
    EXPECT_EQ(world.z, 3.f);
    const Vector3 back = child->InverseTransformPoint(world);
    EXPECT_EQ(back.x, 0.f);
    root->DetachChildren();
    EXPECT_EQ(root->get_childCount(), 0);
    EXPECT_TRUE(child->get_parent().IsNull());
    EXPECT_EQ(child->get_position().x, 2.f);
    EXPECT_EQ(child->get_localPosition().x, 2.f);
    // The child is a root of its own now.
    DestroyTree(static_cast<Transform*>(ScriptingObjectGetCachedPtr(child.Get())));
}
} // namespace
