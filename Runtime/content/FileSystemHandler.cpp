#include "Runtime/content/FileSystemHandler.h"

#include "Runtime/content/FileEntry.h"

void* FileSystemHandler::QueryEntryHandle(FileEntry& entry) noexcept
{
    entry.SetError(kFileErrorNotSupported);
    return nullptr;
}
