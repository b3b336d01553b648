#include "Runtime/core/utilities/VersionedHandleAllocator.h"

VersionedHandleAllocator::VersionedHandleAllocator(MemLabelIdentifier label) noexcept
    : m_Entries(label), m_FreeListHead(1)
{
    m_Entries.push_back(kReservedEntry);
}

void VersionedHandleAllocator::Clear() noexcept
{
    m_Entries.clear_dealloc();
    m_FreeListHead = kClearedHead;
}

uint32_t VersionedHandleAllocator::Allocate() noexcept
{
    if (m_Entries.size() == 0)
    {
        m_Entries.push_back(kReservedEntry);
        m_FreeListHead = 1;
    }
    if (m_FreeListHead == m_Entries.size())
        m_Entries.push_back((m_FreeListHead + 1) & kIndexMask);
    const uint32_t index = m_FreeListHead;
    const uint32_t entry = m_Entries[index];
    m_FreeListHead = entry & kIndexMask;
    const uint32_t version = ((entry >> kVersionShift) + 1) & 0xFFu;
    const uint32_t handle = index | (version << kVersionShift);
    m_Entries[index] = handle;
    return handle;
}

void VersionedHandleAllocator::PushFree(uint32_t index) noexcept
{
    m_Entries[index] = (m_Entries[index] & ~kIndexMask) | (m_FreeListHead & kIndexMask);
    m_FreeListHead = index;
}

void VersionedHandleAllocator::Free(uint32_t handle) noexcept
{
    if (IsValid(handle))
        PushFree(handle & kIndexMask);
}

void VersionedHandleAllocator::FreeIndex(uint32_t index) noexcept
{
    if (index != 0 && index < m_Entries.size() && (m_Entries[index] & kIndexMask) == index)
        PushFree(index);
}

bool VersionedHandleAllocator::IsValid(uint32_t handle) const noexcept
{
    const uint32_t index = handle & kIndexMask;
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}

void VersionedHandleAllocator::FreeAll() noexcept
{
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
    {
        if ((m_Entries[index] & kIndexMask) == index)
            PushFree(index);
    }
}
