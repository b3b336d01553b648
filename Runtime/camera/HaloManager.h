#pragma once
// The halos lights draw around themselves: one record per light with a halo, by handle. Drawing
// them is the camera's; the records are kept current by the lights.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector3.h"

struct HaloRecord
{
    int32_t handle;
    Vector3f position;
    ColorRGBA32 color;
    uint32_t layerBit;
    float size;
};

class HaloManager
{
public:
    HaloManager() noexcept;
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // A new record's handle: one more than the last handed out, 1 for the first.
    int32_t AddHalo() noexcept;
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerBit,
                    float size) noexcept;
    void DeleteHalo(int32_t handle) noexcept;
    // The record of the handle, or null.
    const HaloRecord* FindHalo(int32_t handle) const noexcept;
    size_t GetHaloCount() const noexcept { return m_Halos.size(); }

private:
    dynamic_array<HaloRecord> m_Halos;
    int32_t m_LastHandle;
};

HaloManager& GetHaloManager() noexcept;
