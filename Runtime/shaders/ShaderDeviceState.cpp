#include "Runtime/shaders/ShaderDeviceState.h"

void CleanupShaderDeviceState() noexcept {}
