// The managed runtime and the managed API's classes start once, on the main thread, before any
// test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
