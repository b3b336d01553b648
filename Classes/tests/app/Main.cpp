#include <gtest/gtest.h>

#include "Classes/tests/app/RunningApp.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new app_test::RunningApp);
    return RUN_ALL_TESTS();
}
