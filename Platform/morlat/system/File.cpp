#include "Platform/morlat/system/File.h"

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/FilePathSupport.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

// Closes a stream on every way out, so an exception while writing leaves no descriptor open.
class FileStreamCloser
{
public:
    explicit FileStreamCloser(Ref<FileStream> stream) : stream_(stream) {}
    ~FileStreamCloser() { stream_->Close(); }
    FileStreamCloser(const FileStreamCloser&) = delete;
    FileStreamCloser& operator=(const FileStreamCloser&) = delete;

private:
    Ref<FileStream> stream_;
};

Ref<StreamWriter> FileTextWriter(Ref<String> path, FileMode mode)
{
    Ref<FileStream> stream = morlat::New<FileStream>(path, mode, FileAccess::Write);
    return morlat::New<StreamWriter>(stream, morlat::New<Text::UTF8Encoding>());
}

void WriteFileText(Ref<String> path, Ref<String> contents, FileMode mode)
{
    Ref<StreamWriter> writer = FileTextWriter(path, mode);
    try
    {
        if (!contents.IsNull())
            writer->Write(contents);
        writer->Close();
    }
    catch (...)
    {
        writer->get_BaseStream()->Close();
        throw;
    }
}

} // namespace

bool File::Exists(Ref<String> path)
{
    if (path.IsNull() || path->get_Length() == 0 || path->View().find(u'\0') != std::u16string_view::npos)
        return false;
    struct stat info;
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void File::Delete(Ref<String> path)
{
    std::string native = morlat::system::NativeFilePath(path, u"path");
    if (::unlink(native.c_str()) == 0)
        return;
    int error = errno;
    if (error == ENOENT)
    {
        // Only the file itself may be missing; a missing folder is the caller's mistake.
        size_t slash = native.find_last_of('/');
        struct stat info;
        if (slash == std::string::npos || slash == 0 ||
            (::stat(native.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            return;
    }
    morlat::system::RaiseFileError(error, path, false);
}

Ref<Array<uint8_t>> File::ReadAllBytes(Ref<String> path)
{
    Ref<FileStream> stream = morlat::New<FileStream>(path, FileMode::Open, FileAccess::Read);
    FileStreamCloser closer(stream);
    int64_t length = stream->get_Length();
    if (length > std::numeric_limits<int32_t>::max())
        morlat::corlib::RaiseIO(u"The file is too long. This operation is currently limited to supporting "
                                u"files less than 2 gigabytes in size.");
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
    int32_t done = 0;
    while (done < length)
    {
        int32_t got = stream->ReadNative(bytes->Elements() + done, static_cast<int32_t>(length) - done);
        if (got == 0)
            break; // the file shrank while it was read
        done += got;
    }
    if (done == length)
        return bytes;
    Ref<Array<uint8_t>> shorter = Array<uint8_t>::New(done);
    std::copy(bytes->Elements(), bytes->Elements() + done, shorter->Elements());
    return shorter;
}

void File::WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    Ref<FileStream> stream = morlat::New<FileStream>(path, FileMode::Create, FileAccess::Write);
    FileStreamCloser closer(stream);
    stream->WriteNative(bytes->Elements(), bytes->get_Length());
}

Ref<String> File::ReadAllText(Ref<String> path)
{
    Ref<StreamReader> reader = OpenText(path);
    try
    {
        Ref<String> text = reader->ReadToEnd();
        reader->Close();
        return text;
    }
    catch (...)
    {
        reader->Close();
        throw;
    }
}

void File::WriteAllText(Ref<String> path, Ref<String> contents)
{
    WriteFileText(path, contents, FileMode::Create);
}

void File::AppendAllText(Ref<String> path, Ref<String> contents)
{
    WriteFileText(path, contents, FileMode::Append);
}

Ref<FileStream> File::Create(Ref<String> path)
{
    return morlat::New<FileStream>(path, FileMode::Create, FileAccess::ReadWrite);
}

Ref<StreamReader> File::OpenText(Ref<String> path)
{
    Ref<FileStream> stream = morlat::New<FileStream>(path, FileMode::Open, FileAccess::Read);
    return morlat::New<StreamReader>(stream);
}

Ref<StreamWriter> File::CreateText(Ref<String> path)
{
    return FileTextWriter(path, FileMode::Create);
}

Ref<StreamWriter> File::AppendText(Ref<String> path)
{
    return FileTextWriter(path, FileMode::Append);
}

} // namespace System::IO
