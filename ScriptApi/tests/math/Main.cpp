// The managed runtime starts once, on the main thread, before any test; the engine calls the
// maths reaches are stood in for by each test.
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
