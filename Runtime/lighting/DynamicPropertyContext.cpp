#include "Runtime/lighting/DynamicPropertyContext.h"

#include "Runtime/GfxDevice/GfxDevice.h"

DynamicPropertyContext::DynamicPropertyContext(GfxDevice& gfxDevice) noexcept
    : builtins(&gfxDevice.GetBuiltinParamValues()), device(&gfxDevice),
      sheet(DynamicPropertySheet::Create(kMemShader))
{
}

DynamicPropertyContext::~DynamicPropertyContext() noexcept
{
    sheet->Release();
}
