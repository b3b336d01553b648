#pragma once
// System.IO.Path: path text on this system, where '/' is the only separator and a path is rooted
// when it starts with one. Nothing here touches the disk.
#include "Platform/morlat/String.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::IO
{

struct Path
{
    static constexpr char16_t DirectorySeparatorChar = u'/';

    // path2 when it is rooted or path1 is empty; path1 when path2 is empty; else the two joined
    // by one separator unless path1 already ends with one. Null raises ArgumentNullException.
    static morlat::Ref<String> Combine(morlat::Ref<String> path1, morlat::Ref<String> path2);
    static bool IsPathRooted(morlat::Ref<String> path);
    // The part after the last separator; null for null.
    static morlat::Ref<String> GetFileName(morlat::Ref<String> path);
    // The part before the last separator ("/" for a file in the root); null for null, for the
    // root itself and for a name without a folder.
    static morlat::Ref<String> GetDirectoryName(morlat::Ref<String> path);
};

} // namespace System::IO
