#include "Platform/morlat/corlib/FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

Ref<String> PathMessage(const char16_t* before, const Ref<String>& path, const char16_t* after)
{
    morlat::corlib::TextBuffer text;
    text.Append(std::u16string_view(before));
    text.Append(path.Get());
    text.Append(std::u16string_view(after));
    return text.ToManaged();
}

bool ParentFolderExists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    struct stat info
    {
    };
    return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void RaiseOpenFailure(int error, const Ref<String>& path, const std::string& native)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        if (ParentFolderExists(native))
            morlat::RaiseNew<FileNotFoundException>(PathMessage(u"Could not find file \"", path, u"\"."));
        morlat::RaiseNew<DirectoryNotFoundException>(
            PathMessage(u"Could not find a part of the path \"", path, u"\"."));
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        morlat::RaiseNew<UnauthorizedAccessException>(
            PathMessage(u"Access to the path \"", path, u"\" is denied."));
    case EEXIST:
        morlat::RaiseNew<IOException>(PathMessage(u"The file '", path, u"' already exists."));
    default:
        morlat::RaiseNew<IOException>(PathMessage(u"Could not open the file \"", path, u"\"."));
    }
}

[[noreturn]] void RaiseFileError(int error)
{
    morlat::corlib::RaiseIO(error == ENOSPC ? u"Disk full." : u"I/O error occurred.");
}

} // namespace

FileStream::FileStream(Ref<String> path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

FileStream::FileStream(Ref<String> path, FileMode mode, FileAccess access)
{
    _fd = -1;
    if (path.IsNull())
        morlat::corlib::RaiseArgumentNull(u"path");
    if (path->get_Length() == 0)
        morlat::corlib::RaiseArgument(u"Empty path name is not legal.", u"path");
    if (path->View().find(u'\0') != std::u16string_view::npos)
        morlat::corlib::RaiseArgument(u"Illegal characters in path.", u"path");
    if (mode < FileMode::CreateNew || mode > FileMode::Append)
        morlat::corlib::RaiseArgumentOutOfRange(u"mode", u"Enum value was out of legal range.");
    if (access < FileAccess::Read || access > FileAccess::ReadWrite)
        morlat::corlib::RaiseArgumentOutOfRange(u"access", u"Enum value was out of legal range.");
    const bool changesFile = mode == FileMode::CreateNew || mode == FileMode::Create ||
                             mode == FileMode::Truncate || mode == FileMode::Append;
    if (access == FileAccess::Read && changesFile)
        morlat::corlib::RaiseArgument(u"Combining FileMode and FileAccess in this way is invalid.",
                                      u"access");
    if (mode == FileMode::Append && access != FileAccess::Write)
        morlat::corlib::RaiseArgument(u"Append access can be requested only in write-only mode.", u"access");

    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : (access == FileAccess::Write ? O_WRONLY : O_RDWR);
    switch (mode)
    {
    case FileMode::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileMode::Open:
        break;
    case FileMode::OpenOrCreate:
    case FileMode::Append:
        flags |= O_CREAT;
        break;
    case FileMode::Truncate:
        flags |= O_TRUNC;
        break;
    }
    const std::string native = path->ToUtf8();
    int fd;
    do
        fd = open(native.c_str(), flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseOpenFailure(errno, path, native);
    struct stat info
    {
    };
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(fd);
        RaiseOpenFailure(EISDIR, path, native);
    }
    _fd = fd;
    _name = path;
    _canRead = access != FileAccess::Write;
    _canWrite = access != FileAccess::Read;
    if (mode == FileMode::Append)
        _appendStart = lseek(fd, 0, SEEK_END);
}

void FileStream::EnsureOpen()
{
    if (_fd < 0)
        morlat::corlib::RaiseObjectDisposed(u"Cannot access a closed file.");
}

int64_t FileStream::get_Length()
{
    EnsureOpen();
    struct stat info
    {
    };
    if (fstat(_fd, &info) != 0)
        RaiseFileError(errno);
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    EnsureOpen();
    const off_t at = lseek(_fd, 0, SEEK_CUR);
    if (at < 0)
        RaiseFileError(errno);
    return at;
}

void FileStream::set_Position(int64_t value)
{
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Non-negative number required.");
    Seek(value, SeekOrigin::Begin);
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
    if (count <= 0)
        return 0;
    ssize_t read;
    do
        read = ::read(_fd, out, static_cast<size_t>(count));
    while (read < 0 && errno == EINTR);
    if (read < 0)
        RaiseFileError(errno);
    return static_cast<int32_t>(read);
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
    size_t done = 0;
    while (count > 0 && done < static_cast<size_t>(count))
    {
        const ssize_t written = ::write(_fd, data + done, static_cast<size_t>(count) - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            RaiseFileError(errno);
        }
        done += static_cast<size_t>(written);
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    int whence;
    switch (origin)
    {
    case SeekOrigin::Begin:
        whence = SEEK_SET;
        break;
    case SeekOrigin::Current:
        whence = SEEK_CUR;
        break;
    case SeekOrigin::End:
        whence = SEEK_END;
        break;
    default:
        morlat::corlib::RaiseArgument(u"Invalid seek origin.", u"origin");
    }
    const off_t before = lseek(_fd, 0, SEEK_CUR);
    const off_t at = lseek(_fd, static_cast<off_t>(offset), whence);
    if (at < 0 || at < _appendStart)
    {
        if (at >= 0)
            lseek(_fd, before, SEEK_SET);
        morlat::corlib::RaiseIO(
            at < 0 ? u"An attempt was made to move the position before the beginning of the stream."
                   : u"Unable seek backward to overwrite data that previously existed in a file "
                     u"opened in Append mode.");
    }
    return at;
}

void FileStream::SetLength(int64_t value)
{
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Non-negative number required.");
    EnsureOpen();
    if (!_canWrite)
        morlat::corlib::RaiseNotSupported(u"Stream does not support writing.");
    if (value < _appendStart)
        morlat::corlib::RaiseIO(
            u"Unable to truncate data that previously existed in a file opened in Append mode.");
    if (ftruncate(_fd, static_cast<off_t>(value)) != 0)
        RaiseFileError(errno);
    if (get_Position() > value)
        lseek(_fd, static_cast<off_t>(value), SEEK_SET);
}

void FileStream::Flush()
{
    EnsureOpen();
}

void FileStream::Dispose(bool)
{
    if (_fd >= 0)
    {
        close(_fd);
        _fd = -1;
    }
}

void FileStream::Finalize()
{
    Dispose(false);
}

} // namespace System::IO
