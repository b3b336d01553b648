#include "Runtime/serialize/FileCacherRead.h"

#include <algorithm>

#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

FileCacherRead::FileCacherRead(const char* path, size_t blockSize) noexcept : m_BlockSize(blockSize)
{
    m_Path = GetFileSystem() != nullptr ? GetFileSystem()->ResolvePath(path) : core::string(path);
    FileEntry entry(m_Path.c_str());
    m_FileLength = size_t(entry.Size());
    for (CacheSlot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(VEMRO_MALLOC_ALIGNED(kMemFile, blockSize, 16));
        slot.block = -1;
        slot.locked = -1;
    }
}

FileCacherRead::~FileCacherRead() noexcept
{
    for (CacheSlot& slot : m_Slots)
    {
        AsyncReadSyncRequest(slot.request);
        VEMRO_FREE(kMemFile, slot.buffer);
    }
    AsyncReadCloseCachedFileSync(m_Path);
}

void FileCacherRead::RequestBlock(CacheSlot& slot, size_t block) noexcept
{
    const size_t offset = block * m_BlockSize;
    if (offset >= m_FileLength)
        return;
    slot.request.path = m_Path;
    slot.request.buffer = slot.buffer;
    slot.request.size = std::min(m_BlockSize, m_FileLength - offset);
    slot.request.offset = offset;
    slot.block = int32_t(block);
    AsyncReadRequest(slot.request);
}

int FileCacherRead::FindSlot(size_t block) noexcept
{
    for (int i = 0; i < 2; ++i)
        if (m_Slots[i].block == int32_t(block))
            return i;
    int chosen = -1;
    for (int i = 1; i >= 0 && chosen < 0; --i)
        if (!InFlight(m_Slots[i].request))
            chosen = i;
    if (chosen < 0)
    {
        AsyncReadSyncRequest(m_Slots[0].request);
        chosen = 0;
    }
    RequestBlock(m_Slots[chosen], block);
    return chosen;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept
{
    const int chosen = FindSlot(block);
    CacheSlot& slot = m_Slots[chosen];
    CacheSlot& other = m_Slots[1 - chosen];
    if (!InFlight(other.request) && other.block != int32_t(block + 1))
        RequestBlock(other, block + 1);
    AsyncReadSyncRequest(slot.request);
    slot.locked = 1;
    if (slot.block != int32_t(block))
    {
        // A block past the end of the file: an empty block.
        *start = *end = nullptr;
        return;
    }
    *start = slot.buffer;
    *end = slot.buffer + (slot.request.status.load() == kAsyncReadDone ? slot.request.size : 0);
}

void FileCacherRead::UnlockCacheBlock(size_t block) noexcept
{
    for (CacheSlot& slot : m_Slots)
        if (slot.block == int32_t(block) && slot.locked == 1)
        {
            slot.locked = 0;
            return;
        }
}

bool FileCacherRead::DirectRead(void* destination, size_t position, size_t size) noexcept
{
    if (position > m_FileLength || m_FileLength - position < size)
        ErrorString("m_FileSize - position < size");
    m_DirectRequest.path = m_Path;
    m_DirectRequest.buffer = destination;
    m_DirectRequest.size = size;
    m_DirectRequest.offset = position;
    AsyncReadRequest(m_DirectRequest);
    AsyncReadSyncRequest(m_DirectRequest);
    return m_DirectRequest.status.load() == kAsyncReadDone;
}
