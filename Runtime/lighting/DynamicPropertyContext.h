#pragma once
// A sheet for values that change from pass to pass (the skybox's faces, real-time global
// illumination passes), with the device whose built-in values those passes read beside it.
//
// The thread that draws owns it.
#include "Runtime/shaders/ShaderPropertySheet.h"

class GfxDevice;
struct BuiltinShaderParamValues;

struct DynamicPropertyContext
{
    explicit DynamicPropertyContext(GfxDevice& device) noexcept;
    ~DynamicPropertyContext() noexcept;
    DynamicPropertyContext(const DynamicPropertyContext&) = delete;
    DynamicPropertyContext& operator=(const DynamicPropertyContext&) = delete;

    BuiltinShaderParamValues* builtins;
    GfxDevice* device;
    DynamicPropertySheet* sheet; // one reference, released with the context
};
