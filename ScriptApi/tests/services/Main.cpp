// The managed runtime, the managed API's classes and the engine's internal calls start once, on
// the main thread, before any test; the stand-ins replace what they stand for before any wrapper
// resolves its name.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/platform/PlatformInternalCalls.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/tests/services/StandIns.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    RegisterAllInternalCalls();
    RegisterPlatformInternalCalls();
    StandIn::RegisterAll();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
