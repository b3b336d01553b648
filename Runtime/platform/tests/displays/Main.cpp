#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"

// The display list hands scripts a managed array: the managed runtime starts first.
int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
