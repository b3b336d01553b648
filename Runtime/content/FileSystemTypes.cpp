#include "Runtime/content/FileSystemTypes.h"

#include <strings.h>

#include <cstring>

bool IsFilteredFileEntryInfo(const FileEntryInfo& info, const char* name, uint32_t filter) noexcept
{
    if (filter == kEnumerateKeepAll)
        return false;
    if (info.isDirectory)
    {
        if ((filter & (info.isHidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipVisibleDirectories)) !=
            0)
            return true;
    }
    else if ((filter & (info.isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipVisibleFiles)) != 0)
        return true;

    const size_t length = std::strlen(name);
    if ((filter & kEnumerateSkipIgnoredNames) != 0)
    {
        if (name[0] == '.' || strcasecmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((filter & kEnumerateSkipTemporaryFiles) != 0 && !info.isDirectory)
    {
        if (length >= 4 && strcasecmp(name + length - 4, ".tmp") == 0)
            return true;
    }
    return false;
}
