#pragma once
// System.IO.FileStream: a stream over a file of the local file system, for the game's own files
// under its data and cache folders (text files written by developer tools, version lists). Reads
// and writes go straight to the file; the text readers and writers above it do the buffering.
// Open failures raise FileNotFoundException, DirectoryNotFoundException,
// UnauthorizedAccessException or IOException with the path; a stream that is neither closed nor
// disposed gives its file back when the collector finalizes it. Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Stream.h"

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

    // Append writes only; every other mode reads and writes.
    FileStream(morlat::Ref<String> path, FileMode mode);
    // A mode that changes the file with read-only access, or Append with read access, raises
    // ArgumentException.
    FileStream(morlat::Ref<String> path, FileMode mode, FileAccess access);

    morlat::Ref<String> get_Name() { return _name; }
    bool get_CanRead() override { return _fd >= 0 && _canRead; }
    bool get_CanSeek() override { return _fd >= 0; }
    bool get_CanWrite() override { return _fd >= 0 && _canWrite; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;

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
    int32_t _fd; // -1 once closed
    bool _canRead;
    bool _canWrite;
    int64_t _appendStart; // Append mode: the end of the file when it was opened; no seeking before it

protected:
    void Dispose(bool disposing) override;

private:
    void EnsureOpen();
};

} // namespace System::IO
