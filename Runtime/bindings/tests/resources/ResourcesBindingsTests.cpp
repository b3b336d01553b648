#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/VemroScene.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/player/ResourceManager.h"
#include "TestSupport/ScriptedWorld.h"

namespace
{
using ScriptedWorld::RaisedBy;

template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

System::String* Text(const char* text)
{
    return ScriptingStringNew(text);
}

class ResourcesBindings : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
        m_Resources = VEMRO_NEW(ResourceManager, kMemManager)(kMemManager);
        SetManagerInTable(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kResourceManager, nullptr);
        VEMRO_DELETE(m_Resources, kMemManager);
        ScriptedWorldTest::TearDown();
    }
    static MorlatObject* Twin(Object& object) { return ScriptingWrapperFor(&object); }

    ResourceManager* m_Resources = nullptr;
};

TEST_F(ResourcesBindings, LoadNormalisesThePathAndAnswersTheObjectOrItsComponentOfTheType)
{
    auto load = Call<MorlatObject* (*)(System::String*, MorlatObject*)>("VemroEngine.Resources::Load");
    GameObject& prefab = Make("Pitcher");
    m_Resources->AddEntry("prefabs/pitcher", prefab.GetInstanceID());
    MorlatObject* gameObjectType = TypeOf(VemroEngine::GameObject::StaticClass());
    MorlatObject* transformType = TypeOf(VemroEngine::Transform::StaticClass());
    MorlatObject* behaviourType = TypeOf(VemroEngine::MonoBehaviour::StaticClass());

    struct Case
    {
        const char* path;
        MorlatObject* type;
        MorlatObject* expected;
    };
    const Case cases[] = {
        {"prefabs/pitcher", gameObjectType, Twin(prefab)},
        {"Prefabs\\PITCHER", gameObjectType, Twin(prefab)},
        {"PREFABS/pitcher", transformType, Twin(*prefab.QueryTransform())},
        {"prefabs/pitcher", behaviourType, nullptr},
        {"prefabs/pitch", gameObjectType, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(Text(c.path), c.type), c.expected) << c.path;
    EXPECT_EQ(RaisedBy([&] { load(Text("prefabs/pitcher"), nullptr); }), "NullReferenceException: (null)");
}

TEST_F(ResourcesBindings, LoadAllCollectsEveryEntryInTheFolderInKeyOrder)
{
    auto loadAll = Call<MorlatArray* (*)(System::String*, MorlatObject*)>("VemroEngine.Resources::LoadAll");
    GameObject& catcher = Make("Catcher");
    GameObject& batter = Make("Batter");
    GameObject& umpire = Make("Umpire");
    m_Resources->AddEntry("team/catcher", catcher.GetInstanceID());
    m_Resources->AddEntry("team/batter", batter.GetInstanceID());
    m_Resources->AddEntry("teammates/umpire", umpire.GetInstanceID());
    m_Resources->AddEntry("crowd/umpire", umpire.GetInstanceID());

    MorlatArray* found = loadAll(Text("TEAM"), TypeOf(VemroEngine::Transform::StaticClass()));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(ScriptingArraySize(found), 2u) << "\"teammates\" only begins with the folder's name";
    EXPECT_EQ(ScriptingArrayGetElementPointer(found, 0), Twin(*batter.QueryTransform()));
    EXPECT_EQ(ScriptingArrayGetElementPointer(found, 1), Twin(*catcher.QueryTransform()));
    MorlatArray* mates = loadAll(Text("TEAMMATES"), TypeOf(VemroEngine::Transform::StaticClass()));
    ASSERT_NE(mates, nullptr);
    ASSERT_EQ(ScriptingArraySize(mates), 1u);
    EXPECT_EQ(ScriptingArrayGetElementPointer(mates, 0), Twin(*umpire.QueryTransform()));

    EXPECT_EQ(RaisedBy([&] { loadAll(nullptr, TypeOf(VemroEngine::Transform::StaticClass())); }),
              "ArgumentException: Input path is null.");
    EXPECT_EQ(RaisedBy([&] { loadAll(Text("team"), nullptr); }), "NullReferenceException: (null)");
}

TEST_F(ResourcesBindings, TextStopsAtAZeroByteWhileBytesKeepThemAll)
{
    auto text = Call<System::String* (*)(MorlatObject*)>("VemroEngine.TextAsset::get_text");
    auto bytes = Call<MorlatArray* (*)(MorlatObject*)>("VemroEngine.TextAsset::get_bytes");
    auto* asset = static_cast<TextAsset*>(
        Object::Produce(TextAsset::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    asset->SetScriptText(core::string("ab\0cd", size_t(5)));
    MorlatObject* twin = CreateManagedWrapperForClass(VemroEngine::Object::StaticClass(), asset);

    EXPECT_EQ(text(twin)->ToUtf8(), "ab");
    MorlatArray* all = bytes(twin);
    ASSERT_EQ(ScriptingArraySize(all), 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(ScriptingArrayElementAddress(all, 1, 0)), 5),
              std::string("ab\0cd", 5));
    DestroyObjectImmediateChecked(asset);
    EXPECT_EQ(RaisedBy([&] { text(twin); }), "NullReferenceException: ");
}

TEST_F(ResourcesBindings, OnlyARootMovesAndOnlyIntoALoadedScene)
{
    auto move = Call<void (*)(MorlatObject*, const int32_t*)>(
        "VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene");
    auto activeScene =
        Call<void (*)(int32_t*)>("VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene");
    auto sceneName = Call<System::String* (*)(int32_t)>("VemroEngine.SceneManagement.Scene::GetNameInternal");

    VemroScene* loading = GetRuntimeSceneManager().CreateScene();
    loading->SetLoadingState(VemroScene::kLoading);
    VemroScene* loaded = GetRuntimeSceneManager().CreateScene();
    loaded->SetLoadingState(VemroScene::kLoaded);
    GameObject& root = Make("Field");
    GameObject& child = Make("Base", &root);

    struct Case
    {
        MorlatObject* gameObject;
        int32_t scene;
        const char* raised;
    };
    const Case cases[] = {
        {Twin(root), -12345, "ArgumentException: Destination scene is not valid"},
        {Twin(root), loading->GetHandle(), "ArgumentException: Destination scene is not loaded"},
        {nullptr, loaded->GetHandle(), "NullReferenceException: "},
        {Twin(child), loaded->GetHandle(), "ArgumentException: Gameobject is not a root in a scene"},
        {Twin(root), loaded->GetHandle(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy([&] { move(c.gameObject, &c.scene); }), c.raised) << c.raised;
    EXPECT_EQ(root.QueryTransform()->GetScene(), loaded);

    int32_t active = -1;
    activeScene(&active);
    EXPECT_EQ(active, GetRuntimeSceneManager().GetActiveScene()->GetHandle());
    EXPECT_EQ(sceneName(-12345), nullptr);

    auto load = Call<MorlatObject* (*)(System::String*, int32_t, bool, bool)>(
        "VemroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal");
    m_Log.Take();
    EXPECT_EQ(load(nullptr, 7, true, false), nullptr) << "a scene that is not in the build";
    EXPECT_NE(m_Log.Take().find("Scene with build index: 7 couldn't be loaded"), std::string::npos);
    EXPECT_EQ(sceneName(loaded->GetHandle())->ToUtf8(), std::string(loaded->GetName().c_str()));
}

TEST_F(ResourcesBindings, LayerNamesComeFromTheTagManagerWhenOneIsLoaded)
{
    auto nameToLayer = Call<int32_t (*)(System::String*)>("VemroEngine.LayerMask::NameToLayer");
    EXPECT_EQ(nameToLayer(Text("Default")), -1) << "no tag manager yet";
    auto* tags = static_cast<TagManager*>(
        Object::Produce(TagManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    tags->Reset();
    tags->RegisterDefaultLayer(9, "Infield");
    SetManagerInTable(ManagerContext::kTagManager, tags);
    EXPECT_EQ(nameToLayer(Text("Infield")), 9);
    EXPECT_EQ(nameToLayer(Text("infield")), -1);
    SetManagerInTable(ManagerContext::kTagManager, nullptr);
    DeleteObjectInternal(tags);
}

} // namespace
