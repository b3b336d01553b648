// Downloads and forms run against stand-ins of the download's internal calls, which record what
// the managed side asks for, and of the random draw, so that boundaries are known.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/www/DownloadStandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    DownloadStandIn::RegisterAll();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
