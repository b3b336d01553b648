#pragma once
// The exceptions of System.IO that streams and readers raise.
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System::IO
{

class IOException : public SystemException
{
    MORLAT_CLASS(IOException, SystemException, "mscorlib", "System.IO", "IOException")
    IOException(); // "I/O error occurred."
    explicit IOException(morlat::Ref<String> message) noexcept : SystemException(message) {}
    IOException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner)
    {
    }
};

class EndOfStreamException : public IOException
{
    MORLAT_CLASS(EndOfStreamException, IOException, "mscorlib", "System.IO", "EndOfStreamException")
    EndOfStreamException(); // "Attempted to read past the end of the stream."
    explicit EndOfStreamException(morlat::Ref<String> message) noexcept : IOException(message) {}
    EndOfStreamException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : IOException(message, inner)
    {
    }
};

class FileNotFoundException : public IOException
{
    MORLAT_CLASS(FileNotFoundException, IOException, "mscorlib", "System.IO", "FileNotFoundException")
    FileNotFoundException(morlat::Ref<String> message, morlat::Ref<String> fileName) noexcept
        : IOException(message), _fileName(fileName)
    {
    }
    explicit FileNotFoundException(morlat::Ref<String> message) noexcept : IOException(message) {}
    FileNotFoundException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : IOException(message, inner)
    {
    }
    morlat::Ref<String> get_FileName() { return _fileName; }

    morlat::Ref<String> _fileName;
};

MORLAT_EXCEPTION_CLASS(DirectoryNotFoundException, IOException, "mscorlib", "System.IO");

} // namespace System::IO

namespace System
{

// A stream's buffer that its owner did not make visible.
MORLAT_EXCEPTION_CLASS(UnauthorizedAccessException, SystemException, "mscorlib", "System");

} // namespace System

namespace morlat::corlib
{

[[noreturn]] void RaiseIO(const char16_t* message);
// "Unable to read beyond the end of the stream."
[[noreturn]] void RaiseEndOfStream();
// "Cannot access a closed Stream." and the like, with no object name.
[[noreturn]] void RaiseObjectDisposed(const char16_t* message);
[[noreturn]] void RaiseNotSupported(const char16_t* message);

} // namespace morlat::corlib
