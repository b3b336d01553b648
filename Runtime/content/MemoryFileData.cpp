#include "Runtime/content/MemoryFileData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
constexpr size_t kBlockAlignment = 16;
constexpr size_t kInitialBlockTableCapacity = 64;
} // namespace

// ---- single block ----------------------------------------------------------------------------

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* bytes, uint64_t size,
                                                     bool takeOwnership) noexcept
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    if (bytes != nullptr && size != 0)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size != 0)
    {
        GrowTo(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData() noexcept
{
    if (m_Owned && m_Bytes != nullptr)
        VEMRO_FREE(GetMemoryLabel(), m_Bytes);
}

// Makes the bytes owned (copying a caller's buffer) with at least the given capacity.
bool SingleBlockMemoryFileData::GrowTo(uint64_t capacity) noexcept
{
    if (m_Owned && capacity <= m_Capacity)
        return true;
    const uint64_t newCapacity = std::max(capacity, m_Capacity);
    uint8_t* bytes = static_cast<uint8_t*>(VEMRO_MALLOC(GetMemoryLabel(), static_cast<size_t>(newCapacity)));
    if (bytes == nullptr)
        return false;
    if (m_Size != 0)
        std::memcpy(bytes, m_Bytes, static_cast<size_t>(m_Size));
    if (m_Owned && m_Bytes != nullptr)
        VEMRO_FREE(GetMemoryLabel(), m_Bytes);
    m_Bytes = bytes;
    m_Capacity = newCapacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void** data) noexcept
{
    m_Mutex.Lock();
    *data = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*) noexcept
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    std::memcpy(destination, m_Bytes + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    if (!m_Owned && position + size > m_Capacity)
    {
        if (position >= m_Capacity)
            return 0;
        size = m_Capacity - position;
    }
    const uint64_t end = position + size;
    if (end > m_Capacity && !GrowTo(std::max(m_Capacity * 2, end)))
        return 0;
    if (position > m_Size)
        std::memset(m_Bytes + m_Size, 0, static_cast<size_t>(position - m_Size));
    std::memcpy(m_Bytes + position, source, static_cast<size_t>(size));
    m_Size = std::max(m_Size, end);
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (size > m_Capacity || (!m_Owned && size > m_Size))
    {
        if (!GrowTo(size))
            return;
    }
    if (size > m_Size)
        std::memset(m_Bytes + m_Size, 0, static_cast<size_t>(size - m_Size));
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize() noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone() noexcept
{
    MutexAutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, true);
    if (m_Size != 0)
    {
        std::memcpy(copy->m_Bytes, m_Bytes, static_cast<size_t>(m_Size));
        copy->m_Size = m_Size;
    }
    return copy;
}

// ---- multiple blocks -------------------------------------------------------------------------

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize) noexcept
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : 1), m_Blocks(label), m_DataSize(0)
{
    m_Blocks.reserve(kInitialBlockTableCapacity);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData() noexcept
{
    for (uint8_t* block : m_Blocks)
        if (block != nullptr)
            VEMRO_FREE(GetMemoryLabel(), block);
}

uint64_t MultiBlocksMemoryFileData::ReadLocked(uint64_t position, uint64_t size, void* destination) noexcept
{
    if (position >= m_DataSize)
        return 0;
    size = std::min(size, m_DataSize - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    uint64_t blockIndex = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < size && blockIndex < m_Blocks.size())
    {
        const uint64_t count = std::min(size - done, m_BlockSize - offset);
        const uint8_t* block = m_Blocks[blockIndex];
        if (block != nullptr)
            std::memcpy(out + done, block + offset, static_cast<size_t>(count));
        else
            std::memset(out + done, 0, static_cast<size_t>(count));
        done += count;
        offset = 0;
        ++blockIndex;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return ReadLocked(position, size, destination);
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    const uint64_t tableLength = (position + size) / m_BlockSize + 1;
    if (m_Blocks.size() < tableLength)
        m_Blocks.resize_initialized(static_cast<size_t>(tableLength), nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    uint64_t blockIndex = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < size)
    {
        uint8_t*& block = m_Blocks[blockIndex];
        if (block == nullptr)
        {
            block = static_cast<uint8_t*>(
                VEMRO_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(m_BlockSize), kBlockAlignment));
            std::memset(block, 0, static_cast<size_t>(m_BlockSize));
        }
        const uint64_t count = std::min(size - done, m_BlockSize - offset);
        std::memcpy(block + offset, in + done, static_cast<size_t>(count));
        done += count;
        offset = 0;
        ++blockIndex;
    }
    m_DataSize = std::max(m_DataSize, position + size);
    return size;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const uint64_t keep = size / m_BlockSize + (size % m_BlockSize != 0 ? 1 : 0);
    for (size_t i = static_cast<size_t>(keep); i < m_Blocks.size(); ++i)
        if (m_Blocks[i] != nullptr)
            VEMRO_FREE(GetMemoryLabel(), m_Blocks[i]);
    if (keep < m_Blocks.size())
    {
        m_Blocks.resize_initialized(static_cast<size_t>(keep));
        // Bytes past the new end of the last kept block must read as zero if the file grows again.
        if (keep != 0 && size % m_BlockSize != 0 && m_Blocks[keep - 1] != nullptr)
            std::memset(m_Blocks[keep - 1] + size % m_BlockSize, 0,
                        static_cast<size_t>(m_BlockSize - size % m_BlockSize));
    }
    else
        m_Blocks.resize_initialized(static_cast<size_t>(keep), nullptr);
    m_DataSize = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize() noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_DataSize;
}

bool MultiBlocksMemoryFileData::LockData(void** data) noexcept
{
    m_Mutex.Lock();
    if (m_DataSize == 0)
        *data = nullptr;
    else if (m_DataSize > m_BlockSize)
    {
        void* copy = VEMRO_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(m_DataSize), kBlockAlignment);
        ReadLocked(0, m_DataSize, copy);
        *data = copy;
    }
    else
        *data = m_Blocks.empty() ? nullptr : m_Blocks[0];
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data) noexcept
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        VEMRO_FREE(GetMemoryLabel(), data);
    m_Mutex.Unlock();
}

MemoryFileData* MultiBlocksMemoryFileData::Clone() noexcept
{
    MutexAutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = VEMRO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    copy->m_Blocks.resize_initialized(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(
            VEMRO_MALLOC_ALIGNED(kMemFile, static_cast<size_t>(m_BlockSize), kBlockAlignment));
        std::memcpy(copy->m_Blocks[i], m_Blocks[i], static_cast<size_t>(m_BlockSize));
    }
    copy->m_DataSize = m_DataSize;
    return copy;
}

// ---- ring buffer -----------------------------------------------------------------------------

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelIdentifier label) noexcept
    : MemoryFileData(label), m_BlockSize(kBlockSize), m_MaxBlocks(4), m_AllocatedBlocks(0),
      m_GrowUnlimited(true), m_WriteBlock(nullptr), m_WriteFill(0), m_Filled(label), m_StreamStart(0),
      m_FilledBytes(0), m_FreeBlocks(label), m_WriteFinished(false), m_StopFreeWait(false),
      m_StopDataWait(false), m_FreeWaitClosed(false), m_DataWaitClosed(false)
{
    m_Filled.reserve(4);
    m_FreeBlocks.reserve(4);
    m_FreeSemaphore.Create();
    m_DataSemaphore.Create();
}

RingBufferMemoryFileData::~RingBufferMemoryFileData() noexcept
{
    m_StopFreeWait = true;
    m_StopDataWait = true;
    m_FreeWaitClosed = true;
    m_DataWaitClosed = true;
    m_FreeSemaphore.Signal();
    m_DataSemaphore.Signal();
    if (m_WriteBlock != nullptr)
        VEMRO_FREE(GetMemoryLabel(), m_WriteBlock);
    for (uint8_t* block : m_Filled)
        VEMRO_FREE(GetMemoryLabel(), block);
    for (uint8_t* block : m_FreeBlocks)
        VEMRO_FREE(GetMemoryLabel(), block);
    m_FreeSemaphore.Destroy();
    m_DataSemaphore.Destroy();
}

uint8_t* RingBufferMemoryFileData::TakeBlock() noexcept
{
    m_FreeMutex.Lock();
    while (true)
    {
        if (!m_FreeBlocks.empty())
        {
            uint8_t* block = m_FreeBlocks.back();
            m_FreeBlocks.pop_back();
            m_FreeMutex.Unlock();
            return block;
        }
        if (m_GrowUnlimited.load() || m_AllocatedBlocks < m_MaxBlocks)
        {
            ++m_AllocatedBlocks;
            m_FreeMutex.Unlock();
            return static_cast<uint8_t*>(VEMRO_MALLOC(GetMemoryLabel(), static_cast<size_t>(m_BlockSize)));
        }
        m_FreeMutex.Unlock();
        if (m_StopFreeWait.load())
            return nullptr;
        m_FreeSemaphore.WaitForSignal();
        m_FreeMutex.Lock();
    }
}

void RingBufferMemoryFileData::PublishWriteBlock(uint64_t bytes) noexcept
{
    {
        MutexAutoLock lock(m_ListMutex);
        m_Filled.push_back(m_WriteBlock);
        m_FilledBytes += bytes;
    }
    m_WriteBlock = nullptr;
    m_WriteFill = 0;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* source) noexcept
{
    if (m_WriteFinished || size == 0)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        if (m_WriteBlock == nullptr)
        {
            m_WriteBlock = TakeBlock();
            if (m_WriteBlock == nullptr)
                break;
        }
        const uint64_t count = std::min(m_BlockSize - m_WriteFill, size - done);
        std::memcpy(m_WriteBlock + m_WriteFill, in + done, static_cast<size_t>(count));
        m_WriteFill += count;
        done += count;
        if (m_WriteFill == m_BlockSize)
        {
            PublishWriteBlock(m_BlockSize);
            if (!m_StopDataWait.load())
                m_DataSemaphore.Signal();
        }
    }
    return done;
}

void RingBufferMemoryFileData::FinishWriting() noexcept
{
    if (m_WriteFill > 0)
        PublishWriteBlock(m_WriteFill);
    else if (m_WriteBlock != nullptr)
    {
        // An empty write block goes back to the pool rather than being lost.
        MutexAutoLock lock(m_FreeMutex);
        m_FreeBlocks.push_back(m_WriteBlock);
        m_WriteBlock = nullptr;
    }
    m_WriteFinished = true;
    if (!m_StopDataWait.load())
        m_DataSemaphore.Signal();
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* destination) noexcept
{
    if (size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (true)
    {
        bool copied = false;
        {
            MutexAutoLock lock(m_ListMutex);
            if (position < m_StreamStart)
                return done;
            const uint64_t offset = position + done - m_StreamStart;
            const uint64_t blockIndex = offset / m_BlockSize;
            if (blockIndex < m_Filled.size() && offset < m_FilledBytes)
            {
                const uint64_t inBlock = offset % m_BlockSize;
                const uint64_t count =
                    std::min(std::min(m_BlockSize - inBlock, m_FilledBytes - offset), size - done);
                std::memcpy(out + done, m_Filled[blockIndex] + inBlock, static_cast<size_t>(count));
                done += count;
                copied = true;
            }
        }
        if (done == size)
            return size;
        if (copied)
            continue;
        if (m_StopDataWait.load())
            return done;
        m_DataSemaphore.WaitForSignal();
    }
}

uint64_t RingBufferMemoryFileData::GetSize() noexcept
{
    MutexAutoLock lock(m_ListMutex);
    return m_StreamStart + m_FilledBytes;
}

void RingBufferMemoryFileData::SetMaxBlocks(uint32_t count) noexcept
{
    MutexAutoLock lock(m_FreeMutex);
    m_MaxBlocks = std::max(m_MaxBlocks, count);
}

void RingBufferMemoryFileData::SetWaitEnabled(bool enabled) noexcept
{
    if (!enabled)
    {
        m_StopFreeWait = true;
        m_StopDataWait = true;
        m_FreeSemaphore.Signal();
        m_DataSemaphore.Signal();
        return;
    }
    m_FreeSemaphore.Reset();
    m_DataSemaphore.Reset();
    m_StopFreeWait = m_FreeWaitClosed.load();
    m_StopDataWait = m_DataWaitClosed.load();
}

void RingBufferMemoryFileData::ReleaseConsumed(uint64_t position) noexcept
{
    dynamic_array<uint8_t*> released(kMemTempAlloc);
    {
        MutexAutoLock lock(m_ListMutex);
        if (position < m_StreamStart + m_BlockSize)
            return;
        while (!m_Filled.empty())
        {
            // Only the last published block can be short (the one FinishWriting published).
            const uint64_t blockBytes = std::min(m_BlockSize, m_FilledBytes);
            if (m_StreamStart + blockBytes > position)
                break;
            released.push_back(m_Filled.front());
            m_Filled.erase(m_Filled.begin());
            m_StreamStart += blockBytes;
            m_FilledBytes -= blockBytes;
        }
    }
    if (released.empty())
        return;
    {
        MutexAutoLock lock(m_FreeMutex);
        for (uint8_t* block : released)
            m_FreeBlocks.push_back(block);
    }
    if (!m_StopFreeWait.load())
        m_FreeSemaphore.Signal();
}
