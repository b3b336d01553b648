#include "Runtime/content/ArchiveStorageConverter.h"

#include "Runtime/content/IFile.h"
#include "Runtime/content/MemoryFileData.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
constexpr uint64_t kConverterCopyBufferSize = 64 * 1024;
constexpr uint64_t kConverterSignatureBytes = 12;
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener,
                                                 bool threaded) noexcept
    : m_Listener(listener), m_Written(0), m_Consumed(0), m_Reader(nullptr), m_BytesNeeded(0), m_Processed(0),
      m_Total(0), m_HeaderRead(false), m_DirectoryReported(false), m_CopyFile(nullptr), m_Writer(nullptr),
      m_Buffer(kMemFile), m_ChunkSize(0), m_Threaded(threaded), m_WorkerStarted(false), m_Done(false),
      m_InputFinished(false)
{
    m_Input = VEMRO_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    m_Input->SetGrowUnlimited(true);
    m_Input->SetWaitEnabled(threaded);
    m_InputFile = VEMRO_NEW(MemoryFile, kMemFile)(kMemFile, m_Input, kFilePermissionRead);
    m_DataArrived.Create();
    m_Worker.SetName("VemroArchiveConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter() noexcept
{
    StopWorker();
    if (m_CopyFile != nullptr)
        VEMRO_DELETE(m_CopyFile, kMemFile);
    if (m_Writer != nullptr)
        VEMRO_DELETE(m_Writer, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->CloseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    VEMRO_DELETE(m_InputFile, kMemFile);
    m_Input->Release();
}

void ArchiveStorageConverter::StopWorker() noexcept
{
    if (!m_WorkerStarted)
        return;
    // The worker may wait inside a read of the ring or for more input: both waits end first, or
    // the join would wait for a worker that waits for us.
    m_Input->FinishWriting();
    m_Input->SetWaitEnabled(false);
    m_Worker.SignalQuit();
    m_DataArrived.Signal();
    m_Worker.WaitForExit(true);
    m_WorkerStarted = false;
}

intptr_t ArchiveStorageConverter::WorkerMain(void* userData) noexcept
{
    ArchiveStorageConverter& self = *static_cast<ArchiveStorageConverter*>(userData);
    while (!self.m_Worker.IsQuitSignaled())
    {
        const int result = self.ProcessPass();
        if (result < 0)
        {
            self.m_Done.store(true, std::memory_order_release);
            // A feeding thread must never wait on a full ring that nobody empties any more.
            self.m_Input->ReleaseConsumed(UINT64_MAX);
            self.m_Input->SetGrowUnlimited(true);
            break;
        }
        if (result == 0 && self.m_HeaderRead.load(std::memory_order_acquire) && self.m_InputFinished.load())
            break;
        // Out of input (or finished until more arrives): wait for the next piece.
        self.m_DataArrived.WaitForSignal();
    }
    return 0;
}

int ArchiveStorageConverter::AddData(const void* bytes, uint64_t length) noexcept
{
    if (m_Threaded && m_Done.load(std::memory_order_acquire))
        return -1;
    if (length > 0)
    {
        const uint64_t written = m_Input->Write(m_Written, length, bytes);
        m_Written += written;
        if (written < length && !(m_Threaded && m_Done.load(std::memory_order_acquire)))
            return -1;
    }
    if (!m_Threaded)
        return ProcessPass();
    if (m_Done.load(std::memory_order_acquire))
        return -1;
    if (!m_WorkerStarted)
    {
        m_WorkerStarted = true;
        m_Worker.Run(&ArchiveStorageConverter::WorkerMain, this);
    }
    m_DataArrived.Signal();
    return 0;
}

int ArchiveStorageConverter::ReadHeader() noexcept
{
    if (m_BytesNeeded == 0)
    {
        if (m_Written <= kConverterSignatureBytes)
            return kArchiveReadIncomplete;
        ArchiveStorageHeader header;
        ArchiveLayout layout;
        const char* reason = nullptr;
        MemoryFile* file = m_InputFile;
        ArchiveByteReader reader(
            [](void* source, uint64_t position, uint64_t size, void* out) -> uint64_t
            {
                uint64_t got = 0;
                static_cast<MemoryFile*>(source)->ReadAt(position, size, out, &got);
                return got;
            },
            file, 0);
        const int result = ReadArchiveHeader(reader, 0, header, layout, true, &reason);
        if (result == kArchiveReadInvalid)
            ErrorString(FormatString("Unable to read header from archive file: %s (%s)", "<stream>",
                                     reason != nullptr ? reason : "invalid data")
                            .c_str());
        if (result != kArchiveReadDone)
            return result;
        m_BytesNeeded = GetArchiveBytesNeededForBlocksInfo(header, layout.format);
        if (m_BytesNeeded == 0)
            return kArchiveReadIncomplete;
    }
    if (m_Written < m_BytesNeeded || m_Input->GetSize() < m_BytesNeeded)
        return kArchiveReadIncomplete;
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    FileEntry entry;
    MakeIFileEntry(entry, kMemFile, m_InputFile, false);
    const int result = reader->Initialize(entry, 0, false);
    if (result != kArchiveReadDone)
    {
        reader->Release();
        return result;
    }
    m_Reader = reader;
    m_Processed = 0;
    m_Total = reader->GetUncompressedSize();
    m_HeaderRead.store(true, std::memory_order_release);
    return kArchiveReadDone;
}

int ArchiveStorageConverter::ProcessPass() noexcept
{
    if (!m_HeaderRead.load(std::memory_order_acquire))
    {
        const int result = ReadHeader();
        if (result != kArchiveReadDone)
            return result;
        if (m_Listener != nullptr && !m_Listener->OnHeaderRead(*this, *m_Reader))
            return -1;
    }
    if (!m_DirectoryReported && m_Reader->IsDirectoryRead())
    {
        m_DirectoryReported = true;
        if (m_Listener != nullptr && !m_Listener->OnDirectoryRead(*this, *m_Reader))
            return -1;
    }
    if (m_CopyFile != nullptr)
        return CopyPass();
    if (m_Writer != nullptr)
        return RecompressPass();
    return -1;
}

int ArchiveStorageConverter::CopyPass() noexcept
{
    m_Buffer.resize_uninitialized(kConverterCopyBufferSize);
    // An archive that does not say its size is copied until the input ends.
    const bool sizeKnown = m_Total != 0;
    for (;;)
    {
        if (sizeKnown && m_Processed >= m_Total)
            return 0;
        uint64_t want = kConverterCopyBufferSize;
        if (sizeKnown && m_Total - m_Processed < want)
            want = m_Total - m_Processed;
        uint64_t got = 0;
        if (!m_InputFile->ReadAt(m_Processed, want, m_Buffer.data(), &got))
            return -1;
        if (got == 0)
            return sizeKnown || !m_InputFinished.load() ? kArchiveReadIncomplete : 0;
        uint64_t written = 0;
        if (!m_CopyFile->Write(got, m_Buffer.data(), &written) || written != got)
            return -1;
        m_Processed += got;
        m_Consumed = m_Processed;
        ReleaseInput();
    }
}

int ArchiveStorageConverter::RecompressPass() noexcept
{
    m_Buffer.resize_uninitialized(m_ChunkSize);
    while (m_Processed < m_Total)
    {
        uint64_t want = m_ChunkSize;
        if (m_Total - m_Processed < want)
            want = m_Total - m_Processed;
        uint64_t got = 0;
        if (!m_Reader->Read(m_Processed, want, m_Buffer.data(), &got))
            return -1;
        if (got == 0)
            return kArchiveReadIncomplete;
        if (!m_Writer->AddData(m_Buffer.data(), got))
            return -1;
        m_Processed += got;
        // Input before the block that holds the next byte is never read again; inside a streamed
        // block the decoder has taken everything up to the file position.
        if (m_Processed < m_Total)
            m_Consumed = m_Reader->GetRetainedInputStart(m_Processed, m_InputFile->Position());
        ReleaseInput();
        if (!m_DirectoryReported && m_Reader->IsDirectoryRead())
        {
            m_DirectoryReported = true;
            if (m_Listener != nullptr && !m_Listener->OnDirectoryRead(*this, *m_Reader))
                return -1;
        }
    }
    return 0;
}

void ArchiveStorageConverter::ReleaseInput() noexcept
{
    m_Input->ReleaseConsumed(m_Consumed);
}

bool ArchiveStorageConverter::NeedsRecompression(int targetKind) const noexcept
{
    for (const StorageBlock& block : m_Reader->GetBlocks())
    {
        const int kind = block.flags & kStorageBlockCompressionTypeMask;
        if ((block.flags & kStorageBlockStreamed) && kind != kCompressionNone)
            return true;
        if (kind != targetKind && !(targetKind == kCompressionLz4 && kind == kCompressionLz4HC))
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::SetOutput(const char* path, int targetKind, uint32_t chunkSize) noexcept
{
    if (m_CopyFile != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;
    if (NeedsRecompression(targetKind))
    {
        m_ChunkSize = chunkSize;
        ArchiveStorageWriter* writer = VEMRO_NEW(ArchiveStorageWriter, kMemFile)();
        const bool streamed = targetKind == kCompressionNone;
        if (!writer->Initialize(path) ||
            !writer->BeginBlock(streamed, targetKind, 1, streamed ? 0xFFFFFFFFu : chunkSize))
        {
            VEMRO_DELETE(writer, kMemFile);
            return false;
        }
        if (streamed)
            m_ChunkSize = chunkSize != 0 ? chunkSize : 0x20000;
        m_Writer = writer;
        if (m_Threaded)
        {
            uint64_t span = 3ull * m_Reader->GetMaxBlockBufferSize();
            if (span < m_ChunkSize)
                span = m_ChunkSize;
            // A block whose stored bytes outgrow its decoded size must still fit the ring whole.
            for (const StorageBlock& block : m_Reader->GetBlocks())
            {
                if (!(block.flags & kStorageBlockStreamed) && block.compressedSize > span)
                    span = block.compressedSize;
            }
            span *= 2;
            const uint64_t blocks = span / RingBufferMemoryFileData::kBlockSize + 2;
            m_Input->SetGrowUnlimited(false);
            m_Input->SetMaxBlocks(blocks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(blocks));
        }
        return true;
    }
    FileAccessor* file = VEMRO_NEW(FileAccessor, kMemFile)();
    if (!file->Open(path, kFilePermissionWrite))
    {
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", path).c_str());
        VEMRO_DELETE(file, kMemFile);
        return false;
    }
    m_CopyFile = file;
    m_Total = m_Reader->GetHeader().size;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* checksum) noexcept
{
    m_InputFinished.store(true);
    m_Input->FinishWriting();
    m_Input->SetWaitEnabled(false);
    StopWorker();
    if (m_Done.load(std::memory_order_acquire))
        return false;
    if (ProcessPass() != 0)
        return false;
    if (m_CopyFile != nullptr)
    {
        const bool closed = m_CopyFile->Close();
        VEMRO_DELETE(m_CopyFile, kMemFile);
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        if (checksum != nullptr)
            *checksum = 0;
        return true;
    }
    if (m_Writer == nullptr || !m_Reader->IsDirectoryRead())
        return false;
    for (const ArchiveNode& node : m_Reader->GetNodes())
    {
        // A refused node stays out of the written archive; its message names it.
        m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size);
    }
    const bool finalized = m_Writer->Finalize(checksum);
    VEMRO_DELETE(m_Writer, kMemFile);
    return finalized;
}

float ArchiveStorageConverter::GetProgress() const noexcept
{
    if (!m_HeaderRead.load(std::memory_order_acquire) || m_Total == 0)
        return 0.0f;
    return static_cast<float>(double(m_Processed) / double(m_Total));
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const noexcept
{
    return m_HeaderRead.load(std::memory_order_acquire) ? m_Reader->GetHeader().size : 0;
}

uint64_t ArchiveStorageConverter::GetEstimatedArchiveSize() const noexcept
{
    if (!m_HeaderRead.load(std::memory_order_acquire))
        return 0;
    uint64_t size =
        m_Total + GetArchiveHeaderLength(m_Reader->GetHeader()) + 20 + 10 * m_Reader->GetBlocks().size() + 4;
    for (const ArchiveNode& node : m_Reader->GetNodes())
        size += 21 + node.path.size();
    return size;
}

const std::vector<ArchiveNode>* ArchiveStorageConverter::GetNodes() const noexcept
{
    if (!m_HeaderRead.load(std::memory_order_acquire) || !m_Reader->IsDirectoryRead())
        return nullptr;
    return &m_Reader->GetNodes();
}

void ArchiveStorageConverter::SetThreadPriority(int priority) noexcept
{
    m_Worker.SetPriority(priority);
}
