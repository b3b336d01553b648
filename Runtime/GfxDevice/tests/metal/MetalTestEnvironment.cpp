#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
const testing::Environment* const gMetalEnvironment =
    testing::AddGlobalTestEnvironment(new gfx_test::GfxRuntimeEnvironment);
}
