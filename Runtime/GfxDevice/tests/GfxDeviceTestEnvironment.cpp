#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
const testing::Environment* const gGfxEnvironment =
    testing::AddGlobalTestEnvironment(new gfx_test::GfxRuntimeEnvironment);
}
