#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/player/ResourceManager.h"
#include "TestSupport/ScriptedWorld.h"

namespace ResourceScripts
{
class Glove final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Glove, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "Gear", "Glove")
    Glove() = default;
};
} // namespace ResourceScripts

void ScriptedWorld::TouchScriptClasses()
{
    ResourceScripts::Glove::StaticClass();
}

namespace
{
using LoadCall = MorlatObject* (*)(MorlatString*, MorlatObject*);
using LoadAllCall = MorlatArray* (*)(MorlatString*, MorlatObject*);
using BuiltinCall = MorlatObject* (*)(MorlatObject*, MorlatString*);

// Scripts reach these bodies only by name, so the tests do too.
template <class F>
F ResourceCall(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

MorlatObject* ResourcesLoadByScriptingType(MorlatString* path, MorlatObject* type)
{
    return ResourceCall<LoadCall>("VemroEngine.Resources::Load")(path, type);
}

MorlatArray* ResourcesLoadAllByScriptingType(MorlatString* path, MorlatObject* type)
{
    return ResourceCall<LoadAllCall>("VemroEngine.Resources::LoadAll")(path, type);
}

MorlatObject* GetBuiltinResourceByScriptingType(MorlatObject* type, MorlatString* path)
{
    return ResourceCall<BuiltinCall>("VemroEngine.Resources::GetBuiltinResource")(type, path);
}

class ScriptingResources : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
        m_Resources = static_cast<ResourceManager*>(
            Object::Produce(ResourceManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kResourceManager, m_Resources);
        GameObject& glove = Make("glove");
        m_Glove = &Attach(glove, ResourceScripts::Glove::StaticClass());
        GameObject& bat = Make("bat");
        m_Resources->AddEntry(core::string("gear/glove"), glove.GetInstanceID());
        m_Resources->AddEntry(core::string("gear/bat"), bat.GetInstanceID());
        m_Resources->AddEntry(core::string("gearbox"), bat.GetInstanceID());
        m_GloveObject = &glove;
        m_BatObject = &bat;
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kResourceManager, nullptr);
        DeleteObjectInternal(m_Resources);
        ScriptedWorldTest::TearDown();
    }

    static MorlatString* Text(const char* text) { return morlat_string_new_wrapper(text); }

    ResourceManager* m_Resources = nullptr;
    ::MonoBehaviour* m_Glove = nullptr;
    GameObject* m_GloveObject = nullptr;
    GameObject* m_BatObject = nullptr;
};

TEST_F(ScriptingResources, LoadFindsTheResourceOrItsComponentByManagedType)
{
    MorlatObject* gloveType = TypeOf(ResourceScripts::Glove::StaticClass());
    MorlatObject* gameObjectType = TypeOf(VemroEngine::GameObject::StaticClass());
    MorlatObject* engineObjectType = TypeOf(VemroEngine::Object::StaticClass());
    struct Case
    {
        const char* path;
        MorlatObject* type;
        MorlatObject* expected;
    };
    const Case cases[] = {
        {"Gear\\Glove", gameObjectType, ScriptingWrapperFor(m_GloveObject)},
        {"gear/glove", engineObjectType, ScriptingWrapperFor(m_GloveObject)},
        {"gear/glove", gloveType, m_Glove->GetInstance()}, // the script on the stored game object
        {"gear/bat", gloveType, nullptr},
        {"gear/glove.prefab", gameObjectType, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcesLoadByScriptingType(Text(c.path), c.type), c.expected) << c.path;
    EXPECT_EQ(ScriptedWorld::RaisedBy([&] { ResourcesLoadByScriptingType(Text("gear/glove"), nullptr); }),
              "NullReferenceException: (null)");
}

TEST_F(ScriptingResources, LoadAllSelectsAFolderAndLeavesASlotForAGameObjectWithoutTheComponent)
{
    MorlatObject* gloveType = TypeOf(ResourceScripts::Glove::StaticClass());
    MorlatArray* gloves = ResourcesLoadAllByScriptingType(Text("GEAR"), gloveType);
    ASSERT_NE(gloves, nullptr);
    ASSERT_EQ(morlat_array_length(gloves), 2u) << "the bat has no glove: its slot stays null";
    EXPECT_EQ(ScriptingArrayGetElementPointer(gloves, 0), nullptr);                // gear/bat
    EXPECT_EQ(ScriptingArrayGetElementPointer(gloves, 1), m_Glove->GetInstance()); // gear/glove

    struct Case
    {
        const char* path;
        std::vector<GameObject*> expected;
    };
    const Case cases[] = {
        {"gear", {m_BatObject, m_GloveObject}}, // not "gearbox": the path ends at a folder boundary
        {"Gear\\", {m_BatObject, m_GloveObject}},
        {"gea", {}},
        {"gearbox", {m_BatObject}},
        {"", {m_BatObject, m_GloveObject, m_BatObject}}, // every entry, in key order
    };
    for (const Case& c : cases)
    {
        MorlatArray* all =
            ResourcesLoadAllByScriptingType(Text(c.path), TypeOf(VemroEngine::GameObject::StaticClass()));
        ASSERT_NE(all, nullptr) << c.path;
        ASSERT_EQ(morlat_array_length(all), c.expected.size()) << c.path;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(ScriptingArrayGetElementPointer(all, i), ScriptingWrapperFor(c.expected[i])) << c.path;
    }

    EXPECT_EQ(ScriptedWorld::RaisedBy([&] { ResourcesLoadAllByScriptingType(nullptr, gloveType); }),
              "ArgumentException: Input path is null.");
    EXPECT_EQ(ScriptedWorld::RaisedBy([&] { ResourcesLoadAllByScriptingType(Text("gear"), nullptr); }),
              "NullReferenceException: (null)");
}

TEST_F(ScriptingResources, BuiltinResourcesRefuseAMissingTypeOrPathAndFindNothingUnknown)
{
    MorlatObject* gameObjectType = TypeOf(VemroEngine::GameObject::StaticClass());
    EXPECT_EQ(ScriptedWorld::RaisedBy([&] { GetBuiltinResourceByScriptingType(nullptr, Text("Cube.fbx")); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(ScriptedWorld::RaisedBy([&] { GetBuiltinResourceByScriptingType(gameObjectType, Text("")); }),
              "ArgumentException: Invalid path");
    EXPECT_EQ(GetBuiltinResourceByScriptingType(gameObjectType, Text("No Such.asset")), nullptr);
}
} // namespace
