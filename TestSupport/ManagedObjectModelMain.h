#pragma once
// The main() of test programs that bind engine objects to managed twins: the managed runtime's root
// domain and the engine's class table must both exist before the first test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ObjectModelRuntimeCleanup();
    return result;
}
