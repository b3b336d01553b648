#include "Runtime/core/strings/AlignedByteBuffer.h"

#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"

AlignedByteBuffer::AlignedByteBuffer(MemLabelIdentifier label) noexcept
    : m_Label(label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_UserValue(0)
{
}

AlignedByteBuffer::AlignedByteBuffer(const AlignedByteBuffer& other) noexcept
    : m_Label(other.m_Label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_UserValue(0)
{
    CopyFrom(other);
}

AlignedByteBuffer& AlignedByteBuffer::operator=(const AlignedByteBuffer& other) noexcept
{
    if (this != &other)
    {
        FreeStorage();
        m_Label = other.m_Label;
        CopyFrom(other);
    }
    return *this;
}

AlignedByteBuffer::~AlignedByteBuffer() noexcept
{
    FreeStorage();
}

void AlignedByteBuffer::CopyFrom(const AlignedByteBuffer& other) noexcept
{
    m_UserValue = other.m_UserValue;
    if (other.m_Capacity == 0)
        return;
    m_Data =
        static_cast<uint8_t*>(MallocWithLabel(other.m_Capacity, m_Label, kAlignment, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    m_Capacity = other.m_Capacity;
    m_Size = other.m_Size;
    std::memcpy(m_Data, other.m_Data, m_Size);
}

bool AlignedByteBuffer::Reserve(size_t capacity) noexcept
{
    if (capacity <= m_Capacity)
        return true;
    uint8_t* fresh =
        static_cast<uint8_t*>(MallocWithLabel(capacity, m_Label, kAlignment, __FILE__, __LINE__));
    if (fresh == nullptr)
        return false;
    if (m_Data != nullptr)
    {
        std::memcpy(fresh, m_Data, m_Size);
        FreeWithLabel(m_Data, m_Label);
    }
    m_Data = fresh;
    m_Capacity = capacity;
    return true;
}

bool AlignedByteBuffer::Resize(size_t size) noexcept
{
    if (!Reserve(size))
        return false;
    m_Size = size;
    return true;
}

void AlignedByteBuffer::FreeStorage() noexcept
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}
