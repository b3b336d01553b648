// The managed runtime, the engine's managed API and every internal call start once, on the main
// thread, before any test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "ScriptApi/EngineServices.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    RegisterAllInternalCalls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
