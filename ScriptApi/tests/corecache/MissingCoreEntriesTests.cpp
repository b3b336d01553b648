#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "ScriptApi/EngineServices.h"
#include "TestSupport/LogCapture.h"

namespace
{

// What the engine's record of managed classes still misses in the managed API, one log line each.
// The list shrinks as the API grows: regenerate it on purpose with VEMRO_UPDATE_GOLDEN=1.
const char* const kGoldenPath = VEMRO_SOURCE_DIR "/ScriptApi/tests/data/missing-core-entries.txt";

std::string MissingEntryLines(const std::string& logged)
{
    std::istringstream lines(logged);
    std::string line;
    std::string missing;
    while (std::getline(lines, line))
        if (line.rfind("Unable to find ", 0) == 0)
            missing += line + "\n";
    return missing;
}

TEST(CoreScriptingClasses, TheManagedApiLacksOnlyTheListedEntries)
{
    LogCapture log;
    ReleaseCoreScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const std::string missing = MissingEntryLines(log.Take());

    // What the bridge itself stands on is there.
    EXPECT_NE(core.object, nullptr);
    EXPECT_NE(core.monoBehaviour, nullptr);
    EXPECT_NE(core.scriptableObject, nullptr);
    EXPECT_NE(core.vemroException, nullptr);
    EXPECT_FALSE(core.extractStringFromExceptionInternal.IsNull());
    EXPECT_FALSE(core.registerUECatcher.IsNull());
    EXPECT_FALSE(core.getDefaultExecutionOrderFor.IsNull());

    if (std::getenv("VEMRO_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream(kGoldenPath, std::ios::binary) << missing;
        GTEST_SKIP() << "rewrote " << kGoldenPath;
    }
    std::ifstream golden(kGoldenPath, std::ios::binary);
    ASSERT_TRUE(golden.good()) << kGoldenPath;
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ(missing, expected.str());
}

} // namespace

#include "TestSupport/ScriptApiMain.h"
