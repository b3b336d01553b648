#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Player/SampleScripts.h"
#include "ScriptApi/EngineServices.h"
#include "tools/datafolder/DataFolderBuilder.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    RegisterSampleScriptClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
