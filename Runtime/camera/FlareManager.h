#pragma once
// The lens flares lights show: one slot per light with a flare, reused once freed. Drawing them is
// the camera's; the slots are kept current by the lights.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector3.h"

struct FlareSlot
{
    int32_t flareInstanceID; // the Flare asset
    Vector3f positionOrDirection;
    bool directional;
    ColorRGBAf color;
    uint32_t layerBit;
    uint32_t ignoreLayers;
    float brightness;
    float fadeSpeed;
    bool used;
};

class FlareManager
{
public:
    FlareManager() noexcept;
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first unused slot, else a new one.
    int32_t AddFlare() noexcept;
    // Fills the slot and marks it used.
    void UpdateFlare(int32_t index, int32_t flareInstanceID, const Vector3f& positionOrDirection,
                     bool directional, const ColorRGBAf& color, uint32_t layerBit, uint32_t ignoreLayers,
                     float brightness, float fadeSpeed) noexcept;
    void DeleteFlare(int32_t index) noexcept;
    const FlareSlot* GetSlot(int32_t index) const noexcept;

private:
    dynamic_array<FlareSlot> m_Slots;
};

// Made on first use.
FlareManager& GetFlareManager() noexcept;
