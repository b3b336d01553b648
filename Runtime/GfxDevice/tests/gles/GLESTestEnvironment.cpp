// The OpenGL ES tests share one EGL display and one context per process; shader caching is off so
// that every run compiles what it draws.
#include "TestSupport/GLESDrawHarness.h"

namespace
{
const testing::Environment* const gGLESEnvironment =
    testing::AddGlobalTestEnvironment(new vemro_test::GLESDrawEnvironment(3));
} // namespace
