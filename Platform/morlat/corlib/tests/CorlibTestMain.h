#pragma once
// The main() of the class library's test executables: the collector starts on the main thread,
// before any test touches managed memory.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The collector scans real thread stacks only; locals moved to the sanitizer's fake frames would
// be invisible to it.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}
#endif
#endif

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
