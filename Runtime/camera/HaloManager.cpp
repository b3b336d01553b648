#include "Runtime/camera/HaloManager.h"

#include <algorithm>

HaloManager::HaloManager() noexcept : m_Halos(kMemRenderer), m_LastHandle(0) {}

int32_t HaloManager::AddHalo() noexcept
{
    const int32_t handle = ++m_LastHandle;
    m_Halos.push_back(HaloRecord{handle, Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 0), 0u, 0.0f});
    return handle;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerBit,
                             float size) noexcept
{
    for (HaloRecord& halo : m_Halos)
        if (halo.handle == handle)
            halo = HaloRecord{handle, position, color, layerBit, size};
}

void HaloManager::DeleteHalo(int32_t handle) noexcept
{
    auto at =
        std::find_if(m_Halos.begin(), m_Halos.end(), [&](const HaloRecord& h) { return h.handle == handle; });
    if (at != m_Halos.end())
        m_Halos.erase(at);
}

const HaloRecord* HaloManager::FindHalo(int32_t handle) const noexcept
{
    for (const HaloRecord& halo : m_Halos)
        if (halo.handle == handle)
            return &halo;
    return nullptr;
}

HaloManager& GetHaloManager() noexcept
{
    static HaloManager manager;
    return manager;
}
