// The renderer component on game objects: scene membership with the enabled switch, the
// visibility messages, sort keys, subsets and the copy-on-write property block. The object model
// and the renderer scene are process-wide, so these cases have a process of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class TestRenderer : public Renderer
{
public:
    explicit TestRenderer(MemLabelIdentifier label) noexcept : Renderer(label, kRendererMeshType) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(TestRenderer, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    void Share(ShaderPropertySheet* sheet) noexcept { SharePropertyBlock(sheet); }
    static TypeRTTI ms_Type;
};
TypeRTTI TestRenderer::ms_Type = TYPE_RTTI_UNREGISTERED;

void HearMessage(void*, int messageIndex, MessageData*)
{
    Heard().push_back(MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex).messageName);
}

class RendererEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        RegisterRendererClass();
        // The stored material slots name the Material class.
        RegisterMaterialClass();
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {Renderer::GetTypeStorage(), &TestRenderer::Factory, "TestRenderer", "", 9301,
             int32_t(sizeof(TestRenderer)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<TestRenderer>(&TestRenderer::ms_Type),
            {}});
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        for (const MessageIdentifier* message : {&kBecameVisible, &kBecameInvisible})
            MessageHandler::Get().RegisterMessageCallback(TestRenderer::GetTypeStatic(), *message,
                                                          &HearMessage, nullptr);
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
    }
    void TearDown() override
    {
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gRendererEnvironment =
    testing::AddGlobalTestEnvironment(new RendererEnvironment);

class RendererTest : public testing::Test
{
protected:
    void SetUp() override { Heard().clear(); }
    void TearDown() override
    {
        if (m_Owner != nullptr)
            DestroyGameObjectHierarchy(*m_Owner);
    }
    TestRenderer& MakeRenderer()
    {
        m_Owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Owner->Reset();
        m_Owner->SetName("Rendered");
        AddComponentByType(*m_Owner, Transform::GetTypeStatic());
        auto* renderer =
            static_cast<TestRenderer*>(AddComponentByType(*m_Owner, TestRenderer::GetTypeStatic()));
        m_Owner->Activate();
        renderer->UpdateSceneMembership();
        return *renderer;
    }
    GameObject* m_Owner = nullptr;
};

TEST_F(RendererTest, DisablingAVisibleRendererLeavesTheSceneAndSaysInvisibleOnce)
{
    TestRenderer& renderer = MakeRenderer();
    ASSERT_TRUE(renderer.IsInScene());
    const int before = GetRendererScene().GetRendererCount();
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetRendererCount(), before - 1);
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleFlagSet()) << "visibility comes back from culling, not from enabling";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
}

TEST_F(RendererTest, SortKeysSubsetsAndLayerIdentifiers)
{
    TestRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    renderer.SetSortingOrder(-1);
    EXPECT_EQ(renderer.GetSortingKey(), 0x80007FFFu);
    EXPECT_EQ(MakeRendererSortingKey(-1, -1), 0x7FFF7FFFu);
    EXPECT_EQ(MakeRendererSortingKey(32767, 32767), 0xFFFFFFFFu);

    {
        LogCapture log;
        renderer.SetSortingLayerID(0);
        EXPECT_EQ(log.Take(), "");
        renderer.SetSortingLayerID(123456);
        EXPECT_NE(log.Take().find("Invalid layer id. Please use the unique id of the layer"),
                  std::string::npos);
        EXPECT_EQ(renderer.GetSortingLayer(), 0);
    }

    struct Case
    {
        uint16_t first, count;
        int expected[4];
    };
    const Case cases[] = {{4, 2, {4, 5, 5, 5}}, {4, 0, {4, 5, 6, 7}}};
    for (const Case& c : cases)
    {
        renderer.SetStaticBatchInfo(c.first, c.count);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(renderer.GetSubsetIndex(slot), c.expected[slot]) << c.count << " slot " << slot;
    }
    renderer.SetMaterialCount(3);
    renderer.SetStaticBatchInfo(0, 3);
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 1) << "shrinking the list clamps the batch range";
}

TEST_F(RendererTest, ASharedPropertyBlockIsCopiedOnTheFirstWrite)
{
    TestRenderer& renderer = MakeRenderer();
    ShaderPropertySheet* shared = ShaderPropertySheet::Create(kMemRenderer);
    shared->SetFloat(5, 1.f);
    renderer.Share(shared);
    ShaderPropertySheet* writable = renderer.GetWritablePropertyBlock();
    EXPECT_NE(writable, shared);
    EXPECT_EQ(writable->FindPropertyIndex(5, kShaderPropFloat), 0) << "the copy keeps the values";
    EXPECT_EQ(renderer.GetWritablePropertyBlock(), writable) << "the second write uses the same copy";
    writable->SetFloat(5, 2.f);
    EXPECT_EQ(shared->GetFloat(0), 1.f) << "the other holder's block is untouched";
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}

TEST_F(RendererTest, ARendererInALodGroupLeavesItWhenDestroyed)
{
    TestRenderer& renderer = MakeRenderer();
    LODGroup group;
    group.SetLODCount(2);
    TestRenderer other(kMemBaseObject);
    group.AddRenderer(0, &renderer);
    group.AddRenderer(0, &other);
    group.AddRenderer(1, &renderer);
    renderer.SetLODGroup(&group);
    renderer.PrepareDestroy();
    ASSERT_EQ(group.GetRenderers(0).size(), 1u);
    EXPECT_EQ(group.GetRenderers(0)[0], &other);
    EXPECT_TRUE(group.GetRenderers(1).empty());
}
} // namespace
