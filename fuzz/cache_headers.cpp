// Reads untrusted bytes as the "__info" header of a download-cache folder and of a cache entry.
// Numbers and name counts from the file must never crash or size anything beyond the lines present.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/content/CachingManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/files/PathNameUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateFileSystem();
    GetFileSystem()->MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string folder("mem:/fuzzcache");
    WriteBytesToFile(data, size, AppendPathName(folder, core::string("__info")));
    int64_t expires = 0, oldest = 0, time = 0;
    ReadCacheHeader(folder, &expires, &oldest);
    std::vector<core::string> names;
    ReadEntryInfo(folder, &time, &names);
    ReadEntryInfo(folder, &time, nullptr);
    return 0;
}
