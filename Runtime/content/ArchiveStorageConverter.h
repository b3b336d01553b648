#pragma once
// Turns the bytes of an archive, as they arrive, into a readable archive file: byte for byte when
// its blocks can be read in place (copy), else decoded and recompressed through a writer. It reads
// the header and directory as soon as they are complete and tells a listener at both moments.
//
// Threads: not threaded, all work runs inside AddData on the feeding thread. Threaded, the feeding
// thread only appends to a ring of input blocks (waiting while a bounded ring is full) and a worker
// of its own parses, copies or recompresses. Finish and the destructor end the input, wake the
// worker and join it before touching the outputs. The listener is called on the thread that runs
// the pass.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/ArchiveStorageWriter.h"
#include "Runtime/content/FileAccessor.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/PlatformSemaphore.h"
#include "Runtime/core/threads/Thread.h"

class ArchiveStorageConverter;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() noexcept = default;
    // False from either makes the conversion fail.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) noexcept = 0;
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter,
                                 ArchiveStorageReader& reader) noexcept = 0;
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded) noexcept;
    // Stops the worker, drops the outputs unfinished, closes and releases the reader.
    ~ArchiveStorageConverter() noexcept;
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 accepted (or done), 1 accepted and more is needed, -1 failure.
    int AddData(const void* bytes, uint64_t length) noexcept;
    // From OnHeaderRead: where to write and in which block compression.
    bool SetOutput(const char* path, int targetKind, uint32_t chunkSize) noexcept;
    // Once the last byte was added; the checksum is 0 (none is computed while converting).
    bool Finish(uint32_t* checksum) noexcept;

    float GetProgress() const noexcept;
    uint64_t GetArchiveSize() const noexcept;
    uint64_t GetEstimatedArchiveSize() const noexcept;
    // Null until the directory is read.
    const std::vector<ArchiveNode>* GetNodes() const noexcept;
    void SetThreadPriority(int priority) noexcept;
    bool NeedsRecompression(int targetKind) const noexcept;

private:
    int ProcessPass() noexcept;
    int ReadHeader() noexcept;
    int CopyPass() noexcept;
    int RecompressPass() noexcept;
    void ReleaseInput() noexcept;
    void StopWorker() noexcept;
    static intptr_t WorkerMain(void* self) noexcept;

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input; // one reference
    std::atomic<uint64_t> m_Written;   // written by the feeding thread, read by the worker
    uint64_t m_Consumed;
    MemoryFile* m_InputFile;
    ArchiveStorageReader* m_Reader;
    uint64_t m_BytesNeeded;
    std::atomic<uint64_t> m_Processed; // written by the worker, read for the progress
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_HeaderRead;
    bool m_DirectoryReported;
    FileAccessor* m_CopyFile;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    Thread m_Worker;
    bool m_Threaded;
    bool m_WorkerStarted;
    std::atomic<bool> m_Done;
    std::atomic<bool> m_InputFinished;
    PlatformSemaphore m_DataArrived; // wakes a worker that ran out of input
};
