// The managed API's device, display and rendering classes over recording stand-ins of their
// internal calls, registered before any wrapper resolves: what the managed side decides
// (defaults, packing, caching, checks) shows in what the stand-ins receive.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    DeviceStandIns::Register();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
