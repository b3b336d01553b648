// The managed API over recording stand-ins of its internal calls, registered before any wrapper
// resolves: what the managed side itself decides (identity, argument checks, overload defaults)
// shows in what the stand-ins receive.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/standins/StandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    StandIns::Register();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
