#pragma once
// The base of the back-end devices: what a device needs so that a render thread can drive it. A
// back end binds the programs and prepared parameter values of all six shader stages in one call;
// the main-thread form of that call is not for it.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelIdentifier label) noexcept : GfxDevice(label) {}

    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const ShaderPropertySheet* properties) noexcept override;

    // Told which thread now owns the device: false on the creating thread, true on the render thread.
    virtual void NotifyOwnerThread(bool onRenderThread) noexcept {}
    // Binds the programs of the six stages with their parameter values for the next draw.
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuProgramParameters* const parameters[kShaderTypeCount],
                                      const uint8_t* const parameterBuffers[kShaderTypeCount]) noexcept = 0;
    // Back-end initialisation after construction; false when the device cannot be used.
    virtual bool Init() noexcept = 0;
};
