#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
const testing::Environment* const gGfxConcurrencyEnvironment =
    testing::AddGlobalTestEnvironment(new gfx_test::GfxRuntimeEnvironment);
}
