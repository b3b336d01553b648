#pragma once
// Writes a "VemroFS" archive in one pass: the header is reserved first, blocks are written as data
// is added, and at the end the blocks info with the directory goes after the data and the header
// is written over the reserved bytes. Used by the streaming converter to write downloaded bundles
// into the download cache or a memory folder. One thread at a time.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/content/ArchiveStorageFormat.h"
#include "Runtime/content/FileAccessor.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/utilities/Compression.h"

class ArchiveStorageWriter
{
public:
    // Block sizes are 32-bit: a streamed block is closed and another begun before it would pass this.
    static constexpr uint64_t kMaxStreamedBlockSize = 0xFFFFFFFFull;

    ArchiveStorageWriter() noexcept;
    // Closes the file without finishing it.
    ~ArchiveStorageWriter() noexcept;
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    // maxStreamedBlockSize lowers the point at which a streamed block is split (for tests).
    bool Initialize(const char* path, uint64_t maxStreamedBlockSize = kMaxStreamedBlockSize) noexcept;
    bool BeginBlock(bool streamed, int kind, int level, uint32_t chunkSize) noexcept;
    bool AddData(const void* bytes, uint64_t length) noexcept;
    bool AddNode(const char* path, uint32_t flags, int64_t offset, int64_t size) noexcept;
    // The checksum is 0: none is computed while writing.
    bool Finalize(uint32_t* checksum) noexcept;

    const std::vector<StorageBlock>& GetBlocks() const noexcept { return m_Blocks; }

private:
    bool EndBlock() noexcept;
    bool WriteChunk(const uint8_t* bytes, uint64_t length) noexcept;
    bool WriteStream(const uint8_t* bytes, uint64_t length, bool final) noexcept;
    bool WriteAll(const void* bytes, uint64_t length) noexcept;

    core::string m_Path;
    FileAccessor m_File;
    std::map<core::string, size_t> m_NodeNames;
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[16];
    std::vector<StorageBlock> m_Blocks;
    std::vector<ArchiveNode> m_Nodes;
    uint64_t m_StoredTotal;
    int m_Level;
    uint32_t m_ChunkSize;
    ICompressor* m_Compressor;
    int m_CompressorKind;
    dynamic_array<uint8_t> m_Chunk;
    dynamic_array<uint8_t> m_Compressed;
    StorageBlock m_Current;
    bool m_BlockBegun;
    uint64_t m_MaxStreamedBlockSize;
};
