#include "Runtime/camera/FlareManager.h"

FlareManager::FlareManager() noexcept : m_Slots(kMemRenderer) {}

int32_t FlareManager::AddFlare() noexcept
{
    // The slot counts as used once it is updated, which its light does right away.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (!m_Slots[i].used)
            return int32_t(i);
    m_Slots.push_back(FlareSlot{});
    return int32_t(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int32_t index, int32_t flareInstanceID, const Vector3f& positionOrDirection,
                               bool directional, const ColorRGBAf& color, uint32_t layerBit,
                               uint32_t ignoreLayers, float brightness, float fadeSpeed) noexcept
{
    if (index < 0 || size_t(index) >= m_Slots.size())
        return;
    m_Slots[index] = FlareSlot{flareInstanceID, positionOrDirection, directional, color, layerBit,
                               ignoreLayers,    brightness,          fadeSpeed,   true};
}

void FlareManager::DeleteFlare(int32_t index) noexcept
{
    if (index >= 0 && size_t(index) < m_Slots.size())
        m_Slots[index].used = false;
}

const FlareSlot* FlareManager::GetSlot(int32_t index) const noexcept
{
    return index >= 0 && size_t(index) < m_Slots.size() ? &m_Slots[index] : nullptr;
}

FlareManager& GetFlareManager() noexcept
{
    static FlareManager manager;
    return manager;
}
