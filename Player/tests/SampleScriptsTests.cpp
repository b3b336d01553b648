#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Player/SampleScripts.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "ScriptApi/EngineServices.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace
{

std::vector<std::string> ScriptImageNamesOfTheSampleData()
{
    std::vector<std::string> names;
    for (const datafolder::ManagerObject& manager : datafolder::DefaultGlobalManagers())
    {
        if (manager.classID != 116)
            continue;
        for (const auto& [field, value] : manager.value.fields)
            if (field == "m_AssemblyNames")
                for (const sfbuild::Value& name : value.elements)
                    names.push_back(name.text);
    }
    return names;
}

// A name the data lists but the player does not register leaves the script manager a null image,
// silently; so the two must agree here.
TEST(SampleScripts, EveryImageTheSampleDataNamesIsOneThePlayerRegisters)
{
    const std::vector<std::string> names = ScriptImageNamesOfTheSampleData();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "VemroEngine.dll");
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        MorlatAssembly* assembly = morlat_domain_assembly_open(morlat_domain_get(), name.c_str());
        ASSERT_NE(assembly, nullptr);
        EXPECT_NE(morlat_assembly_get_image(assembly), nullptr);
    }

    MorlatAssembly* scripts = morlat_domain_assembly_open(morlat_domain_get(), names[1].c_str());
    ASSERT_NE(scripts, nullptr);
    MorlatClass* behaviour =
        morlat_class_from_name(morlat_assembly_get_image(scripts), "", "SampleBehaviour");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(morlat_class_is_subclass_of(behaviour, VemroEngine::MonoBehaviour::StaticClass(), false));
}

// The engine's side of the sample scripts: the object model and a script manager that opened both
// images, so that behaviours bind and their fields find their converters.
class SampleScriptEngine : public testing::Environment
{
public:
    void SetUp() override
    {
        // The behaviour's curve keeps its keys in the engine's native curve.
        RegisterAllInternalCalls();
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterMonoManagerClass();
                RegisterMonoScriptClass();
                RegisterMonoBehaviourClass();
            });
        dynamic_array<core::string> names(kMemTempAlloc);
        for (const std::string& name : ScriptImageNamesOfTheSampleData())
            names.push_back(core::string(name.c_str()));
        manager.SetAssemblyNames(names);
        SetManagerInTable(ManagerContext::kMonoManager, &manager);
        LogCapture quiet; // start-up reports the engine entries the managed API lacks
        manager.AfterLoad(0);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        StopScriptingObjectModel();
    }

    MonoManager manager{kMemBaseObject};
};

std::string Describe(const sfbuild::TreeNodes& nodes)
{
    std::string text;
    for (const sfbuild::TreeNode& node : nodes)
        text += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + " size " +
                std::to_string(node.byteSize) + " index " + std::to_string(node.index) + " array " +
                std::to_string(node.isArray) + " version " + std::to_string(node.version) + " flags " +
                std::to_string(node.metaFlags) + "\n";
    return text;
}

sfbuild::TreeNodes Generated(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    sfbuild::TreeNodes nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = it.GetNode();
        nodes.push_back({it.Type(), it.Name(), node.m_ByteSize, node.m_Index, node.m_IsArray, node.m_Version,
                         node.m_MetaFlag, node.m_Depth});
    }
    return nodes;
}

// The scene writer lays each sample behaviour's fields out by hand; when a sample script's fields
// change, the writer must follow.
TEST(SampleScripts, SceneWritersBehaviourTreesMatchTheBoundScriptsLayouts)
{
    for (const char* script : {"SampleBehaviour", "FaultyBehaviour"})
    {
        SCOPED_TRACE(script);
        MorlatAssembly* scripts =
            morlat_domain_assembly_open(morlat_domain_get(), datafolder::kSampleScriptImage);
        ASSERT_NE(scripts, nullptr);
        MorlatClass* klass = morlat_class_from_name(morlat_assembly_get_image(scripts), "", script);
        ASSERT_NE(klass, nullptr);
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        behaviour->SetClass(klass);
        EXPECT_TRUE(behaviour->IsBound());
        EXPECT_EQ(Describe(datafolder::MonoBehaviourTree(script)), Describe(Generated(*behaviour)));
        DeleteObjectInternal(behaviour);
    }
}

MonoBehaviour& BoundSampleBehaviour()
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    behaviour->SetClass(SampleBehaviour::StaticClass());
    return *behaviour;
}

// A file without type trees is read with the plain reader, which must agree with the written
// layout byte for byte: the engine reads the writer's bytes to their exact end and writes the
// same bytes back.
TEST(SampleScripts, EngineReadsAndRewritesTheSceneWritersBehaviourBytesExactly)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    for (uint8_t byte : sfbuild::WriteValue(datafolder::MonoBehaviourTree("SampleBehaviour"),
                                            datafolder::SampleScriptValues("SampleBehaviour", {}), false))
        written.push_back(byte);

    MonoBehaviour& behaviour = BoundSampleBehaviour();
    ASSERT_TRUE(behaviour.IsBound());
    {
        MemoryCacheReader source(written);
        BinaryStreamReader reader(0, source, 0, written.size());
        behaviour.TransferVirtual(reader);
        EXPECT_EQ(reader.EndReading(), written.size());
    }
    auto* script = static_cast<SampleBehaviour*>(behaviour.GetInstance());
    ASSERT_NE(script, nullptr);
    ASSERT_FALSE(script->umpire.IsNull());
    EXPECT_EQ(script->umpire->name->ToUtf8(), "Kim");
    EXPECT_EQ(script->history->get_Length(), 3);
    EXPECT_EQ(script->speeds->get_Count(), 2);
    ASSERT_FALSE(script->fatigue.IsNull());
    EXPECT_EQ(script->fatigue->get_length(), 3);
    EXPECT_EQ(script->fatigue->get_postWrapMode(), 8);

    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    {
        MemoryCacheWriter sink(rewritten);
        BinaryStreamWriter writer(0, sink);
        behaviour.TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    EXPECT_EQ(std::vector<uint8_t>(rewritten.begin(), rewritten.end()),
              std::vector<uint8_t>(written.begin(), written.end()));
    DeleteObjectInternal(&behaviour);
}

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    RegisterSampleScriptClasses();
    testing::AddGlobalTestEnvironment(new SampleScriptEngine);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
