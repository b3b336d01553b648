#pragma once
// System.IO.Directory: folders on POSIX. A listing names the folder's files (not its folders)
// as the folder path combined with each name, in ordinal order of the names, so two runs over
// the same folder list it the same way.
#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::IO
{

struct Directory
{
    static bool Exists(morlat::Ref<String> path);
    // Creates the folder and every missing folder above it; an existing folder is no error, an
    // existing file in the way is IOException.
    static void CreateDirectory(morlat::Ref<String> path);
    static morlat::Ref<morlat::Array<morlat::Ref<String>>> GetFiles(morlat::Ref<String> path);
    // `searchPattern` matches whole names: '*' any run of characters, '?' exactly one, every
    // other character itself ("*.dat" does not match "a.data"). A pattern with a separator would
    // reach outside the folder and raises ArgumentException.
    static morlat::Ref<morlat::Array<morlat::Ref<String>>> GetFiles(morlat::Ref<String> path,
                                                                    morlat::Ref<String> searchPattern);
};

} // namespace System::IO
