// The managed runtime starts before any test raises into managed code, on the main thread.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/platform/PlatformInternalCalls.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    RegisterPlatformInternalCalls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
