// The managed runtime starts before any test touches managed memory, on the main thread.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
