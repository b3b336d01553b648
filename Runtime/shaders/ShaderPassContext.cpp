#include "Runtime/shaders/ShaderPassContext.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
ShaderPassContext* gDefaultPassContext = nullptr;
}

void ShaderPassContext::CreateDefault() noexcept
{
    if (gDefaultPassContext == nullptr)
        gDefaultPassContext = VEMRO_NEW(ShaderPassContext, kMemShader)();
}

void ShaderPassContext::DestroyDefault() noexcept
{
    VEMRO_DELETE(gDefaultPassContext, kMemShader);
}

ShaderPassContext* GetDefaultPassContext() noexcept
{
    return gDefaultPassContext;
}
