#include "Runtime/shaders/ShaderPassContext.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
ShaderPassContext* gDefaultPassContext = nullptr;
}

void ShaderPassContext::CreateDefault() noexcept
{
    if (gDefaultPassContext != nullptr)
        return;
    gDefaultPassContext = VEMRO_NEW(ShaderPassContext, kMemShader)();
    gDefaultPassContext->properties = ShaderPropertySheet::Create(kMemShader);
}

void ShaderPassContext::DestroyDefault() noexcept
{
    if (gDefaultPassContext == nullptr)
        return;
    if (gDefaultPassContext->properties != nullptr)
        gDefaultPassContext->properties->Release();
    VEMRO_DELETE(gDefaultPassContext, kMemShader);
}

ShaderPassContext* GetDefaultPassContext() noexcept
{
    return gDefaultPassContext;
}
