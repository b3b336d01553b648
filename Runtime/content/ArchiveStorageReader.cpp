#include "Runtime/content/ArchiveStorageReader.h"

#include <cfloat>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
constexpr uint64_t kStreamWindowSize = 64 * 1024;
constexpr uint64_t kStackBlocksInfoLimit = 2000;
// The start of an old web stream is gathered until its directory parses; beyond this it never will.
constexpr uint64_t kMaxGatheredDirectory = 64ull << 20;

int BlockKind(const StorageBlock& block) noexcept
{
    return block.flags & kStorageBlockCompressionTypeMask;
}

bool BlockIsStreamed(const StorageBlock& block) noexcept
{
    return (block.flags & kStorageBlockStreamed) != 0;
}

void LogArchiveHeaderRefused(const char* path, const char* reason) noexcept
{
    ErrorString(FormatString("Unable to read header from archive file: %s (%s)", path,
                             reason != nullptr ? reason : "invalid data")
                    .c_str());
}
} // namespace

struct ArchiveStorageReader::CachedBlock
{
    uint32_t block = kNoBlock;
    uint32_t windowStart = kNoBlock;
    dynamic_array<uint8_t> window{kMemFile};
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> lock{0};
    int useStamp = 0;
    void* streamState = nullptr;
    int streamKind = 0; // the kind whose decoder owns streamState
    dynamic_array<uint8_t> input{kMemFile};
    uint64_t inputPosition = 0;
    uint64_t inputRead = 0;

    bool TryLock() noexcept
    {
        int32_t expected = 0;
        return lock.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void Unlock() noexcept { lock.store(0, std::memory_order_release); }
};

ArchiveStorageReader::ArchiveStorageReader() noexcept
    : ThreadSharedObject(kMemFile), m_Format(kArchiveFormatFS), m_Hash(),
      m_UncompressedOffsets(kMemDynamicArray), m_CompressedOffsets(kMemDynamicArray), m_MaxBlockBufferSize(0),
      m_DirectoryGatheringFailed(false), m_DirectoryRead(false), m_DataStart(0), m_OpenCount(0),
      m_SkipLzmaSizeField(false), m_Cache(kMemFile), m_UseCounter(0), m_Decompressors(), m_DecodeCount(0)
{
    m_UncompressedOffsets.push_back(0);
    m_CompressedOffsets.push_back(0);
}

ArchiveStorageReader::~ArchiveStorageReader() noexcept
{
    FreeCache();
    if (m_OpenCount > 0)
        m_File.Close();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            VEMRO_DELETE(decompressor, kMemFile);
    }
}

int ArchiveStorageReader::Initialize(const char* path, uint64_t offset) noexcept
{
    return Initialize(FileEntry(path), offset, true);
}

int ArchiveStorageReader::Initialize(const FileEntry& entry, uint64_t offset, bool sizeIsFinal) noexcept
{
    m_Entry = entry;
    if (!OpenFile())
        return kArchiveReadInvalid;
    const int result = ReadHeader(offset, sizeIsFinal);
    if (result != kArchiveReadDone)
    {
        CloseFile();
        return result;
    }
    m_UncompressedOffsets.clear();
    m_CompressedOffsets.clear();
    m_UncompressedOffsets.push_back(0);
    m_CompressedOffsets.push_back(0);
    for (const StorageBlock& block : m_Blocks)
    {
        m_UncompressedOffsets.push_back(m_UncompressedOffsets.back() + block.uncompressedSize);
        m_CompressedOffsets.push_back(m_CompressedOffsets.back() + block.compressedSize);
    }
    ComputeMaxBlockBufferSize();
    return kArchiveReadDone;
}

int ArchiveStorageReader::ReadHeader(uint64_t offset, bool sizeIsFinal) noexcept
{
    const char* reason = nullptr;
    ArchiveLayout layout;
    int result;
    {
        ArchiveByteReader reader(m_File, offset);
        result = ReadArchiveHeader(reader, offset, m_Header, layout, false, &reason);
    }
    if (result == kArchiveReadDone && layout.format == kArchiveFormatFS)
    {
        const uint64_t blocksInfoOffset = GetArchiveBlocksInfoOffset(m_Header);
        if (blocksInfoOffset == UINT64_MAX)
            return kArchiveReadIncomplete;
        const uint64_t storedSize = m_Header.compressedBlocksInfoSize;
        const int kind = m_Header.flags & kArchiveCompressionTypeMask;
        uint8_t stackBuffer[kStackBlocksInfoLimit];
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        uint8_t* storedBytes = stackBuffer;
        if (storedSize >= kStackBlocksInfoLimit)
        {
            stored.resize_uninitialized(storedSize);
            storedBytes = stored.data();
        }
        uint64_t got = 0;
        {
            MutexAutoLock lock(m_FileMutex);
            if (!m_File.ReadAt(offset + blocksInfoOffset, storedSize, storedBytes, &got))
                got = 0;
        }
        if (got < storedSize)
            return kArchiveReadIncomplete;
        if (kind == kCompressionNone)
        {
            result = ParseArchiveBlocksInfo(storedBytes, storedSize, m_Header, layout, &reason);
        }
        else
        {
            IDecompressor* decompressor = GetDecompressor(kind);
            if (decompressor == nullptr)
            {
                LogArchiveHeaderRefused(m_Entry.GetPath(), "blocks-info compression not supported");
                return kArchiveReadInvalid;
            }
            const uint64_t decodedSize = m_Header.uncompressedBlocksInfoSize;
            uint8_t decodedStack[kStackBlocksInfoLimit];
            dynamic_array<uint8_t> decoded(kMemTempAlloc);
            uint8_t* decodedBytes = decodedStack;
            if (decodedSize >= kStackBlocksInfoLimit)
            {
                decoded.resize_uninitialized(decodedSize);
                decodedBytes = decoded.data();
            }
            uint64_t sourceSize = storedSize;
            uint64_t destinationSize = decodedSize;
            if (!decompressor->DecompressMemory(storedBytes, &sourceSize, decodedBytes, &destinationSize) ||
                destinationSize != decodedSize)
                return kArchiveReadIncomplete;
            result = ParseArchiveBlocksInfo(decodedBytes, decodedSize, m_Header, layout, &reason);
        }
    }
    else if (result == kArchiveReadDone && layout.format == kArchiveFormatRaw)
    {
        ArchiveByteReader reader(m_File, offset + GetArchiveDataOffset(m_Header, layout.format));
        result = ReadOldArchiveDirectory(reader, layout.nodes, &reason);
        layout.directoryRead = result == kArchiveReadDone;
    }
    if (result == kArchiveReadDone)
    {
        uint64_t knownSize = 0;
        if (sizeIsFinal)
        {
            const uint64_t fileSize = m_File.Size();
            knownSize = fileSize > offset ? fileSize - offset : 1;
        }
        result = ValidateArchiveLayout(m_Header, layout, GetArchiveDataOffset(m_Header, layout.format),
                                       knownSize, &reason);
    }
    if (result == kArchiveReadInvalid)
        LogArchiveHeaderRefused(m_Entry.GetPath(), reason);
    if (result != kArchiveReadDone)
        return result;

    m_Format = layout.format;
    std::memcpy(m_Hash, layout.hash, sizeof(m_Hash));
    m_Blocks.swap(layout.blocks);
    m_Nodes.swap(layout.nodes);
    m_DataStart = offset + GetArchiveDataOffset(m_Header, m_Format);
    if (m_Format == kArchiveFormatWebOld && !m_Blocks.empty() && m_Blocks[0].compressedSize > 8)
    {
        m_SkipLzmaSizeField = true;
        m_Blocks[0].compressedSize -= 8;
    }
    m_DirectoryRead.store(layout.directoryRead, std::memory_order_release);
    return kArchiveReadDone;
}

void ArchiveStorageReader::ComputeMaxBlockBufferSize() noexcept
{
    uint64_t largest = 65536;
    float ratio = FLT_MAX;
    for (const StorageBlock& block : m_Blocks)
    {
        if (!BlockIsStreamed(block) && block.compressedSize > largest)
            largest = block.compressedSize;
        // A block of size 0 has no ratio; dividing by it would reach the conversion below as NaN.
        if (block.uncompressedSize == 0 || block.compressedSize == 0)
            continue;
        const float blockRatio = float(block.compressedSize) / float(block.uncompressedSize);
        if (blockRatio < ratio)
            ratio = blockRatio;
    }
    const double size = double(largest) / double(ratio);
    m_MaxBlockBufferSize = size >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool ArchiveStorageReader::OpenFile() noexcept
{
    MutexAutoLock lock(m_FileMutex);
    if (m_OpenCount++ == 0)
    {
        if (!m_File.Open(m_Entry, kFilePermissionRead))
        {
            ErrorString(FormatString("Unable to open archive file: %s", m_Entry.GetPath()).c_str());
            return false;
        }
    }
    return true;
}

void ArchiveStorageReader::CloseFile() noexcept
{
    bool closed = false;
    {
        MutexAutoLock lock(m_FileMutex);
        if (m_OpenCount > 0 && --m_OpenCount == 0)
        {
            m_File.Close();
            closed = true;
        }
    }
    if (closed)
        FreeCache();
}

uint64_t ArchiveStorageReader::GetRetainedInputStart(uint64_t streamPosition,
                                                     uint64_t filePosition) const noexcept
{
    for (size_t block = 0; block < m_Blocks.size(); ++block)
    {
        if (streamPosition < m_UncompressedOffsets[block + 1])
        {
            if (BlockKind(m_Blocks[block]) == kCompressionNone)
                return m_DataStart + m_CompressedOffsets[block] +
                       (streamPosition - m_UncompressedOffsets[block]);
            if (BlockIsStreamed(m_Blocks[block]))
                return filePosition;
            return m_DataStart + m_CompressedOffsets[block];
        }
    }
    return filePosition;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const noexcept
{
    for (const StorageBlock& block : m_Blocks)
    {
        if (BlockIsStreamed(block) && BlockKind(block) != kCompressionNone)
            return true;
    }
    return false;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(int kind) noexcept
{
    if (kind <= 0 || kind >= 5)
    {
        if (kind >= 5)
            CreateDecompressor(kind, kMemFile); // logs that the kind is not supported
        return nullptr;
    }
    MutexAutoLock lock(m_CacheMutex);
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(kind, kMemFile);
    return m_Decompressors[kind];
}

bool ArchiveStorageReader::ReadStored(uint64_t position, uint64_t size, void* buffer,
                                      uint64_t* count) noexcept
{
    *count = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    MutexAutoLock lock(m_FileMutex);
    if (m_SkipLzmaSizeField && position < 5)
    {
        const uint64_t head = size < 5 - position ? size : 5 - position;
        uint64_t got = 0;
        if (!m_File.ReadAt(m_DataStart + position, head, out, &got))
            return false;
        *count = got;
        if (got < head)
            return true;
        position += head;
        size -= head;
        out += head;
    }
    if (size == 0)
        return true;
    const uint64_t filePosition = m_DataStart + position + (m_SkipLzmaSizeField ? 8 : 0);
    uint64_t got = 0;
    if (!m_File.ReadAt(filePosition, size, out, &got))
        return false;
    *count += got;
    return true;
}

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* count) noexcept
{
    *count = 0;
    const uint64_t streamSize = m_UncompressedOffsets.back();
    if (m_Blocks.empty() || position >= streamSize)
        return false;
    // The last block whose start is not above the position.
    size_t lo = 0, hi = m_Blocks.size();
    while (hi - lo > 1)
    {
        const size_t mid = (lo + hi) / 2;
        if (m_UncompressedOffsets[mid] <= position)
            lo = mid;
        else
            hi = mid;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    for (size_t block = lo; block < m_Blocks.size() && done < size; ++block)
    {
        const uint64_t offsetInBlock = block == lo ? position - m_UncompressedOffsets[block] : 0;
        const uint64_t available = m_Blocks[block].uncompressedSize - offsetInBlock;
        const uint64_t want = size - done < available ? size - done : available;
        uint64_t got = 0;
        if (!ReadFromBlock(static_cast<uint32_t>(block), offsetInBlock, want, out + done, &got))
            return false;
        done += got;
        if (got < want)
            break;
    }
    if (done > 0 && !IsDirectoryRead())
        GatherDirectory(position, out, done);
    *count = done;
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint64_t offsetInBlock, uint64_t length,
                                         uint8_t* buffer, uint64_t* count) noexcept
{
    *count = 0;
    const StorageBlock& info = m_Blocks[block];
    if (length == 0)
        return true;
    if (BlockKind(info) == kCompressionNone)
    {
        // Only stored bytes of this block are the block: a stored block that claims more than it
        // stores has no bytes beyond its end.
        if (offsetInBlock >= info.compressedSize)
            return false;
        const uint64_t stored = info.compressedSize - offsetInBlock;
        return ReadStored(m_CompressedOffsets[block] + offsetInBlock, length < stored ? length : stored,
                          buffer, count);
    }

    CachedBlock* record = FindCachedBlock(block, offsetInBlock);
    if (record == nullptr)
    {
        int result = 0;
        record = AcquireCachedBlock(block, &result);
        if (record == nullptr)
            return result == kArchiveReadIncomplete;
    }
    bool ok = true;
    uint64_t done = 0;
    for (;;)
    {
        const uint64_t at = offsetInBlock + done;
        const uint64_t windowEnd = uint64_t(record->windowStart) + record->window.size();
        if (at >= record->windowStart && at < windowEnd)
        {
            uint64_t take = windowEnd - at;
            if (take > length - done)
                take = length - done;
            std::memcpy(buffer + done, record->window.data() + (at - record->windowStart), take);
            done += take;
            if (done == length)
                break;
            continue;
        }
        const int result = DecodeNextWindow(*record);
        if (result != kArchiveReadDone)
        {
            ok = result == kArchiveReadIncomplete;
            // A window that grew before the data ran out still serves the bytes it holds.
            const uint64_t grownEnd = uint64_t(record->windowStart) + record->window.size();
            if (result == kArchiveReadIncomplete && at >= record->windowStart && at < grownEnd)
                continue;
            break;
        }
    }
    ReleaseCachedBlock(*record);
    *count = done;
    return ok;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t block,
                                                                         uint64_t offsetInBlock) noexcept
{
    const bool streamed = BlockIsStreamed(m_Blocks[block]);
    MutexAutoLock lock(m_CacheMutex);
    for (size_t i = 0; i < m_Cache.size(); ++i)
    {
        CachedBlock* record = m_Cache[i];
        if (record->block != block)
            continue;
        if (!streamed)
        {
            record->users.fetch_add(1, std::memory_order_acq_rel);
            m_CacheMutex.Unlock();
            while (record->lock.load(std::memory_order_acquire) != 0)
                Thread::Sleep(0.01);
            m_CacheMutex.Lock();
            if (record->block != block)
            {
                record->users.fetch_sub(1, std::memory_order_acq_rel);
                return nullptr;
            }
            record->useStamp = ++m_UseCounter;
            return record;
        }
        if (!record->TryLock())
            continue;
        const uint64_t windowEnd = uint64_t(record->windowStart) + record->window.size();
        if (record->windowStart != kNoBlock && record->windowStart <= offsetInBlock &&
            offsetInBlock <= windowEnd)
        {
            record->users.fetch_add(1, std::memory_order_acq_rel);
            record->useStamp = ++m_UseCounter;
            return record;
        }
        record->Unlock();
    }
    return nullptr;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t block,
                                                                            int* result) noexcept
{
    const bool streamed = BlockIsStreamed(m_Blocks[block]);
    CachedBlock* chosen = nullptr;
    {
        MutexAutoLock lock(m_CacheMutex);
        for (size_t i = 0; i < m_Cache.size(); ++i)
        {
            CachedBlock* record = m_Cache[i];
            if (record->users.load(std::memory_order_acquire) != 0 || !record->TryLock())
                continue;
            if (chosen == nullptr || record->useStamp < chosen->useStamp)
            {
                if (chosen != nullptr)
                    chosen->Unlock();
                chosen = record;
            }
            else
            {
                record->Unlock();
            }
        }
        if (chosen == nullptr)
        {
            chosen = VEMRO_NEW(CachedBlock, kMemFile)();
            chosen->lock.store(1, std::memory_order_relaxed);
            m_Cache.push_back(chosen);
        }
        ResetCachedBlock(*chosen, block);
        chosen->users.store(1, std::memory_order_release);
    }
    const int decoded = streamed ? DecodeNextWindow(*chosen) : DecodeWholeBlock(*chosen);
    if (decoded == kArchiveReadDone || (decoded == kArchiveReadIncomplete && streamed))
    {
        if (!streamed)
            chosen->Unlock();
        *result = kArchiveReadDone;
        return chosen;
    }
    {
        MutexAutoLock lock(m_CacheMutex);
        ResetCachedBlock(*chosen, kNoBlock);
        chosen->users.fetch_sub(1, std::memory_order_acq_rel);
        chosen->Unlock();
    }
    *result = decoded == kArchiveReadIncomplete ? kArchiveReadIncomplete : kArchiveReadInvalid;
    return nullptr;
}

void ArchiveStorageReader::ResetCachedBlock(CachedBlock& record, uint32_t block) noexcept
{
    const bool newStreamed = block != kNoBlock && BlockIsStreamed(m_Blocks[block]);
    const int newKind = block != kNoBlock ? BlockKind(m_Blocks[block]) : 0;
    if (record.streamState != nullptr && (!newStreamed || newKind != record.streamKind))
    {
        IDecompressor* old = m_Decompressors[record.streamKind];
        if (old != nullptr)
            old->ReleaseStreamState(record.streamState);
        record.streamState = nullptr;
    }
    record.block = block;
    record.windowStart = block == kNoBlock ? kNoBlock : 0;
    record.window.clear();
    record.input.clear();
    record.inputPosition = 0;
    record.inputRead = 0;
    record.useStamp = ++m_UseCounter;
    if (newStreamed && newKind != kCompressionNone)
    {
        IDecompressor* decompressor = GetDecompressor(newKind);
        if (decompressor != nullptr && decompressor->CreateStreamState(&record.streamState))
            record.streamKind = newKind;
    }
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock& record) noexcept
{
    const bool streamed = record.block != kNoBlock && BlockIsStreamed(m_Blocks[record.block]);
    record.users.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        record.Unlock();
}

int ArchiveStorageReader::DecodeWholeBlock(CachedBlock& record) noexcept
{
    const StorageBlock& info = m_Blocks[record.block];
    record.windowStart = 0;
    record.window.resize_uninitialized(info.uncompressedSize);
    uint64_t got = 0;
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);
    if (info.uncompressedSize == info.compressedSize)
    {
        if (!ReadStored(m_CompressedOffsets[record.block], info.compressedSize, record.window.data(), &got))
            return -2;
        return got < info.compressedSize ? kArchiveReadIncomplete : kArchiveReadDone;
    }
    IDecompressor* decompressor = GetDecompressor(BlockKind(info));
    if (decompressor == nullptr)
        return kArchiveReadInvalid;
    record.input.resize_uninitialized(info.compressedSize);
    if (!ReadStored(m_CompressedOffsets[record.block], info.compressedSize, record.input.data(), &got))
        return -2;
    if (got < info.compressedSize)
        return kArchiveReadIncomplete;
    uint64_t sourceSize = info.compressedSize;
    uint64_t destinationSize = info.uncompressedSize;
    const bool decoded = decompressor->DecompressMemory(record.input.data(), &sourceSize,
                                                        record.window.data(), &destinationSize);
    record.input.clear();
    if (!decoded || destinationSize != info.uncompressedSize)
        return kArchiveReadInvalid;
    return kArchiveReadDone;
}

int ArchiveStorageReader::DecodeNextWindow(CachedBlock& record) noexcept
{
    const StorageBlock& info = m_Blocks[record.block];
    IDecompressor* decompressor = GetDecompressor(BlockKind(info));
    if (decompressor == nullptr || record.streamState == nullptr)
        return kArchiveReadInvalid;
    const uint64_t start = uint64_t(record.windowStart) + record.window.size();
    if (start >= info.uncompressedSize)
        return kArchiveReadIncomplete;
    const uint64_t rest = info.uncompressedSize - start;
    const uint64_t windowLength = rest < kStreamWindowSize ? rest : kStreamWindowSize;
    record.windowStart = static_cast<uint32_t>(start);
    record.window.resize_uninitialized(windowLength);
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);
    uint64_t produced = 0;
    int result = kArchiveReadDone;
    while (produced < windowLength)
    {
        if (record.inputPosition == record.input.size() && record.inputRead < info.compressedSize)
        {
            const uint64_t left = info.compressedSize - record.inputRead;
            const uint64_t want = left < kStreamWindowSize ? left : kStreamWindowSize;
            record.input.resize_uninitialized(want);
            uint64_t got = 0;
            if (!ReadStored(m_CompressedOffsets[record.block] + record.inputRead, want, record.input.data(),
                            &got))
            {
                record.input.clear();
                record.inputPosition = 0;
                result = -2;
                break;
            }
            record.input.resize_uninitialized(got);
            record.inputPosition = 0;
            record.inputRead += got;
        }
        const uint64_t unused = record.input.size() - record.inputPosition;
        const bool finish =
            record.inputRead == info.compressedSize && start + windowLength == info.uncompressedSize;
        if (unused == 0 && !finish)
        {
            result = kArchiveReadIncomplete;
            break;
        }
        uint64_t sourceSize = unused;
        uint64_t destinationSize = windowLength - produced;
        if (!decompressor->DecompressStream(record.streamState, record.input.data() + record.inputPosition,
                                            &sourceSize, record.window.data() + produced, &destinationSize,
                                            finish))
        {
            result = kArchiveReadInvalid;
            break;
        }
        record.inputPosition += sourceSize;
        produced += destinationSize;
        if (sourceSize == 0 && destinationSize == 0)
        {
            result = kArchiveReadIncomplete;
            break;
        }
    }
    record.window.resize_uninitialized(produced);
    return result;
}

void ArchiveStorageReader::FreeCache() noexcept
{
    MutexAutoLock lock(m_CacheMutex);
    for (CachedBlock*& record : m_Cache)
    {
        if (record->streamState != nullptr && m_Decompressors[record->streamKind] != nullptr)
            m_Decompressors[record->streamKind]->ReleaseStreamState(record->streamState);
        VEMRO_DELETE(record, kMemFile);
    }
    m_Cache.clear();
}

void ArchiveStorageReader::GatherDirectory(uint64_t position, const uint8_t* bytes, uint64_t size) noexcept
{
    MutexAutoLock lock(m_DirectoryMutex);
    if (IsDirectoryRead() || m_DirectoryGatheringFailed)
        return;
    const char* reason = nullptr;
    std::vector<ArchiveNode> nodes;
    int result = kArchiveReadIncomplete;
    if (position == 0 && m_DirectoryBuffer.empty())
    {
        ArchiveByteReader reader(bytes, size, 0);
        result = ReadOldArchiveDirectory(reader, nodes, &reason);
    }
    if (result == kArchiveReadIncomplete)
    {
        // Reads that skip ahead of the gathered bytes cannot extend them: the directory lies at
        // the start of the stream and is read from there.
        if (position > m_DirectoryBuffer.size() || position + size <= m_DirectoryBuffer.size())
            return;
        const uint64_t skip = m_DirectoryBuffer.size() - position;
        if (m_DirectoryBuffer.size() + (size - skip) > kMaxGatheredDirectory)
        {
            m_DirectoryGatheringFailed = true;
            m_DirectoryBuffer.clear();
            return;
        }
        m_DirectoryBuffer.insert(m_DirectoryBuffer.end(), bytes + skip, bytes + size);
        ArchiveByteReader reader(m_DirectoryBuffer.data(), m_DirectoryBuffer.size(), 0);
        result = ReadOldArchiveDirectory(reader, nodes, &reason);
    }
    if (result == kArchiveReadIncomplete)
        return;
    if (result == kArchiveReadDone)
        result = ValidateArchiveNodes(nodes, m_UncompressedOffsets.back(), &reason);
    m_DirectoryBuffer.clear();
    m_DirectoryBuffer.shrink_to_fit();
    if (result != kArchiveReadDone)
    {
        m_DirectoryGatheringFailed = true;
        LogArchiveHeaderRefused(m_Entry.GetPath(), reason);
        return;
    }
    m_Nodes.swap(nodes);
    m_DirectoryRead.store(true, std::memory_order_release);
}
