// Opens untrusted bytes as an archive (complete, and as a download still arriving) and reads its
// whole stream and every node. Nothing may crash, hang, or allocate beyond the reader's limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
// Decoding a few highly compressed blocks of the maximum size is legal but slow; a real archive of
// a few kilobytes never holds more than this.
constexpr uint64_t kMaxFuzzStreamRead = 8u << 20;

bool SilentLog(int, const char*, va_list)
{
    return true;
}

void ReadArchive(const std::vector<uint8_t>& bytes, bool sizeIsFinal)
{
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    FileEntry entry = CreateMemoryFileEntry(kMemFile, kFilePermissionRead, const_cast<uint8_t*>(bytes.data()),
                                            bytes.size(), false);
    if (reader->Initialize(entry, 0, sizeIsFinal) == kArchiveReadDone)
    {
        std::vector<uint8_t> buffer(65536);
        uint64_t total = reader->GetUncompressedSize();
        if (total > kMaxFuzzStreamRead)
            total = kMaxFuzzStreamRead;
        for (uint64_t at = 0; at < total;)
        {
            uint64_t count = 0;
            if (!reader->Read(at, buffer.size(), buffer.data(), &count) || count == 0)
                break;
            at += count;
        }
        for (const ArchiveNode& node : reader->GetNodes())
        {
            uint64_t count = 0;
            const uint64_t size = node.size < 4096 ? uint64_t(node.size) : 4096;
            reader->Read(node.offset, size, buffer.data(), &count);
        }
        reader->CloseFile();
    }
    reader->Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleLogHook(&SilentLog);
    const std::vector<uint8_t> bytes(data, data + size);
    ReadArchive(bytes, true);
    ReadArchive(bytes, false);
    return 0;
}
