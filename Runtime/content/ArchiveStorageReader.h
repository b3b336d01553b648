#pragma once
// Reads one archive: its header, blocks info and directory, and any range of its uncompressed
// stream, decoding blocks through a cache of decoded blocks that several threads share.
//
// Data flow: a read finds the blocks covering the range; stored (kind 0) blocks are read straight
// from the file, compressed ones through a cache record that holds either a whole decoded block
// (chunked) or a sliding 64 KiB window of a streamed block, decoded forwards only.
// Threads: any thread may read. fileMutex serialises the reads on the one file handle and the open
// count; cacheMutex guards the record list and the choice of records; a record's lock gives one
// thread the right to decode into it. cacheMutex and fileMutex are never held together.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/content/ArchiveStorageFormat.h"
#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    // Allocate with VEMRO_NEW under kMemFile; the last Release frees it.
    ArchiveStorageReader() noexcept;

    // Opens the file and reads everything up to the data: 0 read, 1 incomplete, -1 invalid. The
    // file stays open after success (balance with CloseFile); after failure the reader is only fit
    // for release. sizeIsFinal says the file is complete (not a download still arriving), so its
    // size bounds every offset.
    int Initialize(const FileEntry& entry, uint64_t offset, bool sizeIsFinal = true) noexcept;
    int Initialize(const char* path, uint64_t offset) noexcept;

    // Counted opening of the archive file; the cache is dropped when the count returns to 0.
    bool OpenFile() noexcept;
    void CloseFile() noexcept;

    // Reads the uncompressed stream. True with *count below size: the data present so far ended
    // (an archive still arriving); false: an error, or a position at or past the end.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* count) noexcept;

    bool HasStreamedCompressedBlocks() const noexcept;

    const ArchiveStorageHeader& GetHeader() const noexcept { return m_Header; }
    ArchiveFormat GetFormat() const noexcept { return m_Format; }
    const std::vector<StorageBlock>& GetBlocks() const noexcept { return m_Blocks; }
    // Empty until IsDirectoryRead.
    const std::vector<ArchiveNode>& GetNodes() const noexcept { return m_Nodes; }
    bool IsDirectoryRead() const noexcept { return m_DirectoryRead.load(std::memory_order_acquire); }
    uint32_t GetMaxBlockBufferSize() const noexcept { return m_MaxBlockBufferSize; }
    uint64_t GetUncompressedSize() const noexcept { return m_UncompressedOffsets.back(); }
    const FileEntry& GetEntry() const noexcept { return m_Entry; }
    // The position of the file reads in the source, for a caller that releases consumed input.
    uint64_t GetDataStart() const noexcept { return m_DataStart; }

    const core::string& GetMountPrefix() const noexcept { return m_MountPrefix; }
    void SetMountPrefix(const core::string& prefix) noexcept { m_MountPrefix = prefix; }
    const core::string& GetArchivePath() const noexcept { return m_ArchivePath; }
    void SetArchivePath(const core::string& path) noexcept { m_ArchivePath = path; }

    // The first input position a sequential reader still needs when it goes on at streamPosition:
    // the start of that block's stored bytes, or inside a streamed block, the position up to which
    // the file was read (the decoder holds what came before).
    uint64_t GetRetainedInputStart(uint64_t streamPosition, uint64_t filePosition) const noexcept;

    // How many times blocks were decoded; lets callers see that the cache served a read.
    uint32_t GetDecodeCount() const noexcept { return m_DecodeCount.load(std::memory_order_relaxed); }

private:
    struct CachedBlock;

    ~ArchiveStorageReader() noexcept override;

    int ReadHeader(uint64_t offset, bool sizeIsFinal) noexcept;
    void ComputeMaxBlockBufferSize() noexcept;
    bool ReadStored(uint64_t position, uint64_t size, void* buffer, uint64_t* count) noexcept;
    bool ReadFromBlock(uint32_t block, uint64_t offsetInBlock, uint64_t length, uint8_t* buffer,
                       uint64_t* count) noexcept;
    CachedBlock* FindCachedBlock(uint32_t block, uint64_t offsetInBlock) noexcept;
    CachedBlock* AcquireCachedBlock(uint32_t block, int* result) noexcept;
    void ResetCachedBlock(CachedBlock& record, uint32_t block) noexcept;
    void ReleaseCachedBlock(CachedBlock& record) noexcept;
    int DecodeWholeBlock(CachedBlock& record) noexcept;
    int DecodeNextWindow(CachedBlock& record) noexcept;
    void FreeCache() noexcept;
    IDecompressor* GetDecompressor(int kind) noexcept;
    void GatherDirectory(uint64_t position, const uint8_t* bytes, uint64_t size) noexcept;

    ArchiveStorageHeader m_Header;
    ArchiveFormat m_Format;
    uint8_t m_Hash[16];
    std::vector<StorageBlock> m_Blocks;
    std::vector<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    uint32_t m_MaxBlockBufferSize;
    std::vector<uint8_t> m_DirectoryBuffer; // the start of an old web stream until it parses
    bool m_DirectoryGatheringFailed;
    Mutex m_DirectoryMutex;
    std::atomic<bool> m_DirectoryRead;
    FileEntry m_Entry;
    FileAccessor m_File;
    uint64_t m_DataStart;
    int m_OpenCount;
    Mutex m_FileMutex;
    core::string m_MountPrefix;
    core::string m_ArchivePath;
    bool m_SkipLzmaSizeField;
    dynamic_array<CachedBlock*> m_Cache;
    Mutex m_CacheMutex;
    int m_UseCounter;
    IDecompressor* m_Decompressors[5];
    std::atomic<uint32_t> m_DecodeCount;
};
