#include "Runtime/serialize/ResourceImage.h"

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

ResourceImage::ResourceImage(const char* path) noexcept
{
    const core::string resolved =
        GetFileSystem() != nullptr ? GetFileSystem()->ResolvePath(path) : core::string(path);
    FileEntry entry(resolved.c_str());
    size = size_t(entry.Size());
    data = static_cast<uint8_t*>(VEMRO_MALLOC_ALIGNED(kMemResource, size > 0 ? size : 1, 16));
    FileAccessor file;
    uint64_t read = 0;
    if (!file.Open(entry, kFilePermissionRead) || !file.ReadAt(0, size, data, &read) || read != size)
        ErrorString("Resource image couldn't be loaded completely");
    file.Close();
}

ResourceImage::~ResourceImage() noexcept
{
    VEMRO_FREE(kMemResource, data);
}
