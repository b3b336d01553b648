#include "Runtime/core/utilities/UniqueIDGenerator.h"

namespace
{
constexpr uint32_t kLargestID = 0xFFFFFFu;
}

uint32_t UniqueIDGenerator::CreateID() noexcept
{
    if (!m_Free.empty())
    {
        const uint32_t id = m_Free.back();
        m_Free.pop_back();
        return id;
    }
    if (m_Next > kLargestID)
        return 0;
    return m_Next++;
}

void UniqueIDGenerator::DestroyID(uint32_t id) noexcept
{
    if (id == 0 || id >= m_Next)
        return;
    m_Free.push_back(id);
}

void UniqueIDGenerator::ReleaseIfAllFree() noexcept
{
    if (m_Free.size() != m_Next - 1)
        return;
    m_Free.clear_dealloc();
    m_Next = 1;
}
