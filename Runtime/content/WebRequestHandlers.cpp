#include "Runtime/content/WebRequestHandlers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"

size_t DownloadHandlerBuffer::ReceiveData(const void* bytes, size_t length)
{
    if (length == 0)
        return 0;
    const size_t old = m_Data.size();
    // Doubling keeps a body of unannounced length at linear cost.
    if (old + length > m_Data.capacity())
    {
        if (!m_Data.reserve(std::max(old + length, m_Data.capacity() * 2)))
            return 0;
        m_Reserved.store(m_Data.capacity(), std::memory_order_relaxed);
    }
    m_Data.resize_uninitialized(old + length);
    std::memcpy(m_Data.data() + old, bytes, length);
    m_BytesReceived.fetch_add(length, std::memory_order_acq_rel);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    if (length == 0)
        return;
    if (length > m_ExpectedLength.load(std::memory_order_relaxed))
        m_ExpectedLength.store(length, std::memory_order_relaxed);
    const uint64_t reserve = std::min(length, kMaxReserveBytes);
    if (reserve > m_Data.capacity() && m_Data.reserve(static_cast<size_t>(reserve)))
        m_Reserved.store(m_Data.capacity(), std::memory_order_relaxed);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    // The announced length counts even beyond what was reserved for it.
    const uint64_t whole = std::max(m_ExpectedLength.load(std::memory_order_relaxed),
                                    m_Reserved.load(std::memory_order_relaxed));
    if (whole == 0)
        return 0.0f;
    const uint64_t received = GetBytesReceived();
    return std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(whole)));
}

UploadHandlerRaw::UploadHandlerRaw(const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return;
    m_Data = static_cast<uint8_t*>(MallocWithLabel(size, kMemWebRequest, 16, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    std::memcpy(m_Data, data, size);
    m_Size = size;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemWebRequest);
}

size_t UploadHandlerRaw::ReadData(void* destination, size_t elementSize, size_t count)
{
    if (m_Data == nullptr)
        return kNoData;
    const size_t remaining = GetRemainingBytes();
    const size_t wanted = elementSize * count;
    const size_t n = std::min(wanted, remaining);
    if (n == 0)
        return 0;
    std::memcpy(destination, m_Data + m_Position.load(std::memory_order_relaxed), n);
    m_Position.fetch_add(n, std::memory_order_relaxed);
    return n;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Size == 0)
        return 1.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(GetPosition()) / static_cast<double>(m_Size)));
}
