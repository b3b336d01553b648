#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"

// The collector starts first, on the main thread, before any test touches managed memory.
int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    StartObjectModelForChannelTests();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ObjectModelRuntimeCleanup();
    return result;
}
