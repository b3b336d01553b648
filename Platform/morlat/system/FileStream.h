#pragma once
// System.IO.FileStream: a stream over an open file descriptor. Reads and writes go straight to
// the descriptor (the text readers and writers above it buffer), so the file on disk is current
// after every Write and Flush has nothing to hold back. The descriptor is closed by Close,
// Dispose or, for a stream nobody closed, the finalizer. A stream is used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::IO
{

enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};

enum class FileAccess : int32_t
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

} // namespace System::IO

MORLAT_ENUM(System::IO::FileMode, "mscorlib", "System.IO", "FileMode");
MORLAT_ENUM(System::IO::FileAccess, "mscorlib", "System.IO", "FileAccess");

namespace System::IO
{

class FileStream final : public Stream
{
    MORLAT_CLASS(FileStream, Stream, "mscorlib", "System.IO", "FileStream")

    // Append opens for writing only; every other mode for reading and writing. Missing files and
    // folders, refused access and the like raise the library's file exceptions.
    FileStream(morlat::Ref<String> path, FileMode mode);
    // Append with read access, or a mode that changes the file with read-only access, raises
    // ArgumentException.
    FileStream(morlat::Ref<String> path, FileMode mode, FileAccess access);

    bool get_CanRead() override { return _fd >= 0 && _canRead; }
    bool get_CanSeek() override { return _fd >= 0; }
    bool get_CanWrite() override { return _fd >= 0 && _canWrite; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;
    morlat::Ref<String> get_Name() { return _name; }

    int32_t Read(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    void Write(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t value) override;
    void Flush() override;
    using Stream::Dispose;

    int32_t ReadNative(uint8_t* out, int32_t count) override;
    void WriteNative(const uint8_t* data, int32_t count) override;

    void Finalize() override;

    morlat::Ref<String> _name;
    int64_t _appendStart; // an appending stream may not seek before the old end
    int32_t _fd;          // -1 once closed
    bool _canRead;
    bool _canWrite;

protected:
    void Dispose(bool disposing) override;

private:
    void EnsureOpen();
};

} // namespace System::IO
