#pragma once
// What File, Directory and FileStream share on the way to POSIX: a managed path checked and turned
// into the bytes the kernel takes, and an errno turned into the exception the library documents
// for that path. A path is never cut short: an embedded NUL would make the kernel see another
// path than the caller named, so it is refused.
#include <string>

#include "Platform/morlat/String.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace morlat::system
{

// ArgumentNullException for null (named `paramName`), ArgumentException for an empty path or
// one with a NUL; otherwise the path as UTF-8.
std::string NativeFilePath(const Ref<System::String>& path, const char16_t* paramName);

// FileNotFoundException or DirectoryNotFoundException for ENOENT and ENOTDIR (a file whose
// folder is missing is the latter), UnauthorizedAccessException for EACCES, EPERM and EISDIR,
// IOException with the system's text otherwise.
[[noreturn]] void RaiseFileError(int error, const Ref<System::String>& path, bool pathIsDirectory);

} // namespace morlat::system
