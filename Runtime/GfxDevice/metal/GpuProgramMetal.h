#pragma once
// The Metal back end as the device core meets it. This machine has no Metal device, so no Metal
// device is ever created; programs of the Metal types are still made for a device that reports
// the Metal renderer, carrying the two hashes of their creation record.
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgram.h"

class GfxDevice;

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(int32_t programType, const CreateGpuProgramOutput& output) noexcept;

    int32_t GetProgramType() const noexcept { return m_ProgramType; }

private:
    int32_t m_ProgramType;
};

// A program of type 23 or 24, or null.
GpuProgram* CreateGpuProgramMetal(int32_t programType, const char* source,
                                  CreateGpuProgramOutput& output) noexcept;

// A new Metal device, or null when the platform gave no Metal device (Metal is absent by default).
GfxDevice* CreateMetalGfxDevice() noexcept;
