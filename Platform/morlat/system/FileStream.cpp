#include "Platform/morlat/system/FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/FilePathSupport.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

int FileStreamOpenFlags(FileMode mode, FileAccess access)
{
    int flags = O_CLOEXEC;
    switch (access)
    {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (mode)
    {
    case FileMode::CreateNew:
        return flags | O_CREAT | O_EXCL;
    case FileMode::Create:
        return flags | O_CREAT | O_TRUNC;
    case FileMode::Open:
        return flags;
    case FileMode::OpenOrCreate:
    case FileMode::Append:
        return flags | O_CREAT;
    case FileMode::Truncate:
        return flags | O_TRUNC;
    }
    return flags;
}

[[noreturn]] void RaiseFileStreamIO(int error)
{
    morlat::RaiseNew<IOException>(System::String::FromUtf8(std::string_view(std::strerror(error))));
}

} // namespace

FileStream::FileStream(Ref<String> path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

FileStream::FileStream(Ref<String> path, FileMode mode, FileAccess access)
{
    _fd = -1;
    std::string native = morlat::system::NativeFilePath(path, u"path");
    if (mode < FileMode::CreateNew || mode > FileMode::Append)
        morlat::corlib::RaiseArgumentOutOfRange(u"mode", u"Enum value was out of legal range.");
    if (access < FileAccess::Read || access > FileAccess::ReadWrite)
        morlat::corlib::RaiseArgumentOutOfRange(u"access", u"Enum value was out of legal range.");
    bool changesFile = mode != FileMode::Open && mode != FileMode::OpenOrCreate;
    if (access == FileAccess::Read && changesFile)
        morlat::corlib::RaiseArgument(u"Combining FileMode and FileAccess is invalid.", u"access");
    if (mode == FileMode::Append && access != FileAccess::Write)
        morlat::corlib::RaiseArgument(u"Append access can be requested only in write-only mode.", u"access");
    int fd;
    do
        fd = ::open(native.c_str(), FileStreamOpenFlags(mode, access), 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        morlat::system::RaiseFileError(errno, path, false);
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    {
        ::close(fd);
        morlat::system::RaiseFileError(EISDIR, path, false);
    }
    _fd = fd;
    _name = path;
    _canRead = access != FileAccess::Write;
    _canWrite = access != FileAccess::Read;
    if (mode == FileMode::Append)
        _appendStart = ::lseek(fd, 0, SEEK_END);
}

void FileStream::EnsureOpen()
{
    if (_fd < 0)
        morlat::corlib::RaiseObjectDisposed(u"Cannot access a closed file.");
}

int64_t FileStream::get_Length()
{
    EnsureOpen();
    struct stat info;
    if (::fstat(_fd, &info) != 0)
        RaiseFileStreamIO(errno);
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    EnsureOpen();
    return ::lseek(_fd, 0, SEEK_CUR);
}

void FileStream::set_Position(int64_t value)
{
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Non-negative number required.");
    Seek(value, SeekOrigin::Begin);
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (whence == SEEK_SET && offset < 0)
        morlat::corlib::RaiseIO(
            u"An attempt was made to move the position before the beginning of the stream.");
    int64_t before = ::lseek(_fd, 0, SEEK_CUR);
    int64_t position = ::lseek(_fd, offset, whence);
    if (position < 0)
    {
        if (errno == EINVAL)
            morlat::corlib::RaiseIO(
                u"An attempt was made to move the position before the beginning of the stream.");
        RaiseFileStreamIO(errno);
    }
    if (position < _appendStart)
    {
        ::lseek(_fd, before, SEEK_SET);
        morlat::corlib::RaiseIO(u"Unable seek backward to overwrite data that previously existed in a file "
                                u"opened in Append mode.");
    }
    return position;
}

void FileStream::SetLength(int64_t value)
{
    EnsureOpen();
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Non-negative number required.");
    if (!_canWrite)
        morlat::corlib::RaiseNotSupported(u"Stream does not support writing.");
    if (value < _appendStart)
        morlat::corlib::RaiseIO(u"Unable to truncate data that previously existed in a file opened in "
                                u"Append mode.");
    if (::ftruncate(_fd, value) != 0)
        RaiseFileStreamIO(errno);
}

void FileStream::Flush()
{
    EnsureOpen();
}

int32_t FileStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    return ReadNative(buffer->Elements() + offset, count);
}

int32_t FileStream::ReadNative(uint8_t* out, int32_t count)
{
    EnsureOpen();
    if (!_canRead)
        morlat::corlib::RaiseNotSupported(u"Stream does not support reading.");
    ssize_t got;
    do
        got = ::read(_fd, out, static_cast<size_t>(count));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        RaiseFileStreamIO(errno);
    return static_cast<int32_t>(got);
}

void FileStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    WriteNative(buffer->Elements() + offset, count);
}

void FileStream::WriteNative(const uint8_t* data, int32_t count)
{
    EnsureOpen();
    if (!_canWrite)
        morlat::corlib::RaiseNotSupported(u"Stream does not support writing.");
    // write may take less than asked (a full disk reports ENOSPC only on the next call).
    size_t left = static_cast<size_t>(count);
    while (left > 0)
    {
        ssize_t put = ::write(_fd, data, left);
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            RaiseFileStreamIO(errno);
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
}

void FileStream::Dispose(bool)
{
    if (_fd >= 0)
    {
        ::close(_fd);
        _fd = -1;
    }
}

void FileStream::Finalize()
{
    Dispose(false);
}

} // namespace System::IO
