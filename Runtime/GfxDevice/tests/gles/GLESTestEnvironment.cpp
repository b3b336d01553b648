// The OpenGL ES tests share one EGL display and one context per process; shader caching is off so
// that every run compiles what it draws.
#include <cstdlib>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
class GLESTestEnvironment : public gfx_test::GfxRuntimeEnvironment
{
public:
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        gfx_test::GfxRuntimeEnvironment::SetUp();
        CreateNativeTextureRegistry();
    }
    void TearDown() override
    {
        DestroyNativeTextureRegistry();
        gfx_test::GfxRuntimeEnvironment::TearDown();
    }
};

const testing::Environment* const gGLESEnvironment =
    testing::AddGlobalTestEnvironment(new GLESTestEnvironment);
} // namespace
