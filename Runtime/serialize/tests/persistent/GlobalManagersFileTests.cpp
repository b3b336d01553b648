#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/tests/persistent/PersistentTestSupport.h"
#include "tools/datafolder/DataFolderBuilder.h"

namespace
{
// The first loading step's managers (PlayerSettings, InputManager, GraphicsSettings, BuildSettings,
// QualitySettings, RuntimeInitializeOnLoadManager) as data-less objects, leaving some out.
std::string WriteManagersFile(const std::string& name, const std::vector<int>& leftOut,
                              std::vector<std::pair<int, int32_t>> replaced = {})
{
    std::vector<std::pair<int, int32_t>> slots = {{0, 129}, {1, 13}, {6, 30}, {10, 141}, {11, 47}, {19, 300}};
    std::vector<datafolder::ManagerObject> managers;
    for (const std::pair<int, int32_t>& slot : slots)
    {
        if (std::find(leftOut.begin(), leftOut.end(), slot.first) != leftOut.end())
            continue;
        datafolder::ManagerObject manager;
        manager.slot = slot.first;
        manager.classID = slot.second;
        for (const std::pair<int, int32_t>& replacement : replaced)
            if (replacement.first == slot.first)
                manager.classID = replacement.second;
        managers.push_back(manager);
    }
    datafolder::Options options;
    options.typeTrees = false;
    return WriteTestFile(name, datafolder::MakeGlobalGameManagers(managers, options).Build());
}

class GlobalManagersFile : public testing::Test
{
protected:
    void TearDown() override
    {
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            if (GameManager* manager = ManagerTableGet(i))
                DeleteObjectInternal(manager);
    }
};

TEST_F(GlobalManagersFile, CompleteFileFillsTheFirstStepSlots)
{
    const std::string path = WriteManagersFile("ggm_complete", {});
    EXPECT_EQ(LoadGlobalGameManagers(path.c_str()), core::string());
    for (int slot : {0, 1, 6, 10, 11, 19})
    {
        ASSERT_NE(ManagerTableGet(slot), nullptr) << slot;
        EXPECT_EQ(ManagerTableGet(slot)->GetType(), GetManagerTable().types[slot]) << slot;
    }
}

TEST_F(GlobalManagersFile, MissingOrWrongManagerStopsTheFirstStepNamingIt)
{
    struct Case
    {
        const char* file;
        std::vector<int> leftOut;
        std::vector<std::pair<int, int32_t>> replaced;
        const char* expected;
        std::vector<int> loaded;
        std::vector<int> empty;
    } cases[] = {
        {"ggm_no_build_settings",
         {10},
         {},
         "Failed to load BuildSettings (internal index #10).",
         {0, 1},
         {10, 6, 11, 19}},
        {"ggm_no_player_settings", {0}, {}, "Failed to load PlayerSettings (internal index #0).", {}, {0, 1}},
        // A manager of another class where GraphicsSettings belongs.
        {"ggm_wrong_graphics",
         {},
         {{6, 47}},
         "Failed to load GraphicsSettings (internal index #6).",
         {0, 1, 10},
         {11, 19}},
    };
    for (const Case& c : cases)
    {
        const std::string path = WriteManagersFile(c.file, c.leftOut, c.replaced);
        const core::string message = LoadGlobalGameManagers(path.c_str());
        EXPECT_EQ(message,
                  core::string((std::string(c.expected) +
                                "\r\nMost likely data file is corrupted, or built with mismatching\r\neditor "
                                "and platform support versions.")
                                   .c_str()))
            << c.file;
        for (int slot : c.loaded)
            EXPECT_NE(ManagerTableGet(slot), nullptr) << c.file << " slot " << slot;
        for (int slot : c.empty)
            EXPECT_EQ(ManagerTableGet(slot), nullptr) << c.file << " slot " << slot;
        TearDown();
    }
}
} // namespace
