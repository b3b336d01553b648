// Feeds untrusted bytes to the streaming archive converter in pieces, as a download would: the
// first byte picks the piece sizes and the target compression, the rest is the archive. The output
// goes to the memory file system. Nothing may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/content/ArchiveStorageConverter.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
bool SilentLog(int, const char*, va_list)
{
    return true;
}

class FuzzListener : public IArchiveStorageConverterListener
{
public:
    explicit FuzzListener(int kind) : m_Kind(kind) {}
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) noexcept override
    {
        // An output as large as the archive claims would not be made from a few bytes of input.
        if (converter.GetEstimatedArchiveSize() > (64u << 20))
            return false;
        return converter.SetOutput("mem:/fuzz/__data", m_Kind, 0x20000);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) noexcept override { return true; }

private:
    int m_Kind;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateFileSystem();
    GetFileSystem()->MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetConsoleLogHook(&SilentLog);
    const uint8_t selector = data[0];
    FuzzListener listener((selector & 0x80) ? 0 : 2);
    {
        ArchiveStorageConverter converter(&listener, false);
        uint32_t state = selector * 2654435761u + 1;
        size_t at = 1;
        bool failed = false;
        while (at < size && !failed)
        {
            state = state * 1664525u + 1013904223u;
            size_t piece = 1 + (state >> 16) % ((selector & 0x7f) * 64 + 1);
            if (piece > size - at)
                piece = size - at;
            failed = converter.AddData(data + at, piece) < 0;
            at += piece;
        }
        if (!failed)
        {
            uint32_t checksum = 0;
            converter.Finish(&checksum);
        }
    }
    GetFileSystem()->Delete("mem:/fuzz/__data", false);
    return 0;
}
