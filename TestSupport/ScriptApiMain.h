#pragma once
// The main() of test programs on the managed API: the managed runtime's root domain and the API's
// classes must exist, on the main thread, before the first test.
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
