#include "Runtime/content/FileCopy.h"

#include <algorithm>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
constexpr uint64_t kCopyBufferSize = 65536;

bool SameHandler(const FileEntry& a, const FileEntry& b) noexcept
{
    return a.GetHandler() == b.GetHandler() && a.GetAccessor() == b.GetAccessor();
}

bool DeleteTree(FileEntry& entry) noexcept
{
    return entry.GetHandler() != nullptr && entry.GetHandler()->Delete(entry, true);
}

void LogCleanupError(const FileEntry& from, const FileEntry& to) noexcept
{
    ErrorString(
        FormatString("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                     from.GetPath(), to.GetPath())
            .c_str());
}

void LogRollbackError(const FileEntry& from, const FileEntry& to, const FileEntry& backup) noexcept
{
    ErrorString(
        FormatString("Error while rolling data back after failed file move operation from '%s' to '%s'. "
                     "Backup is located at '%s'",
                     from.GetPath(), to.GetPath(), backup.GetPath())
            .c_str());
}

// Removes what a failed copy left at the destination. Nothing to remove is not a failure: a copy
// that failed before creating anything leaves nothing behind.
void CleanUpCopy(FileEntry& from, FileEntry& to, bool recursive) noexcept
{
    FileSystemHandler* handler = to.GetHandler();
    if (handler != nullptr && handler->Delete(to, recursive))
        return;
    if (handler != nullptr && !handler->Exists(to))
        return;
    LogCleanupError(from, to);
}

bool CopyFileContents(FileEntry& from, FileEntry& to) noexcept
{
    FileAccessor source;
    FileAccessor destination;
    if (!source.Open(from, kFilePermissionRead, 0) || !destination.Open(to, kFilePermissionWrite, 0))
        return false;
    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    const uint64_t bufferSize = std::min(size, kCopyBufferSize);
    void* buffer = VEMRO_MALLOC(kMemTempAlloc, static_cast<size_t>(bufferSize));
    uint64_t written = 0;
    bool ok = buffer != nullptr;
    while (ok && written < size)
    {
        uint64_t read = 0;
        uint64_t stored = 0;
        // A source that ends early (it shrank while copied) would otherwise loop for ever.
        ok = source.Read(bufferSize, buffer, &read) && read != 0 &&
             destination.Write(read, buffer, &stored) && stored == read;
        written += stored;
    }
    if (buffer != nullptr)
        VEMRO_FREE(kMemTempAlloc, buffer);
    return ok && destination.Close();
}
} // namespace

bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags) noexcept
{
    FileSystemHandler* handler = from.GetHandler();
    if (handler == nullptr || to.GetHandler() == nullptr)
        return false;
    if ((flags & kFileCopyReplaceDestination) != 0)
        to.GetHandler()->Delete(to, true);

    if (handler->IsDirectory(from))
    {
        dynamic_array<FileEntryInfo> children(kMemDynamicArray);
        handler->Enumerate(from, children, false, 0);
        to.GetHandler()->CreateAsDirectory(to);
        for (const FileEntryInfo& child : children)
        {
            FileEntry childFrom(child.path);
            core::string target(to.GetPath());
            target += "/";
            target += handler->GetLastPathNameComponent(child.path);
            FileEntry childTo(target.c_str());
            if (!CopyFileOrDirectory(childFrom, childTo, kFileCopyReplaceDestination))
                return false;
        }
        return true;
    }
    if (SameHandler(from, to))
        return handler->CopyFile(from, to);
    return CopyFileContents(from, to);
}

bool MoveByCopy(FileEntry& from, FileEntry& to, uint32_t flags) noexcept
{
    if (from.GetHandler() == nullptr)
        return false;
    if (!CopyFileOrDirectory(from, to, flags))
    {
        CleanUpCopy(from, to, true);
        return false;
    }

    FileSystemHandler* handler = from.GetHandler();
    if (handler->IsDirectory(from))
    {
        // Renaming the source aside first keeps a half-deleted tree off the source path.
        FileEntry temporary(AppendPathExtension(core::string(from.GetPath()), core::string("tmp")).c_str());
        if (!SameHandler(temporary, from))
        {
            from.SetError(kFileErrorCrossHandler);
            temporary = from;
        }
        else if (!handler->Move(from, temporary))
        {
            const FileError error = from.GetError();
            if (error != kFileErrorCrossHandler && error != kFileErrorNotSupported)
            {
                CleanUpCopy(from, to, true);
                return false;
            }
            temporary = from;
        }
        if (DeleteTree(temporary))
            return true;
        from.SetError(temporary.GetError());
        if (!CopyFileOrDirectory(to, from, 4))
            LogRollbackError(from, to, to);
        return false;
    }

    if (handler->Delete(from, false))
        return true;
    if (to.GetHandler() == nullptr || !to.GetHandler()->Delete(to, false))
        LogCleanupError(from, to);
    return false;
}

bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags) noexcept
{
    FileSystemHandler* handler = from.GetHandler();
    if (handler == nullptr)
        return false;
    if (SameHandler(from, to))
    {
        if (handler->Move(from, to))
            return true;
        if (from.GetError() != kFileErrorNotSupported && from.GetError() != kFileErrorCrossHandler)
            return false;
    }
    else
        from.SetError(kFileErrorCrossHandler);

    const bool keepBackup =
        (flags & 3u) == kFileMoveKeepBackup && to.GetHandler() != nullptr && to.GetHandler()->Exists(to);
    FileEntry backup;
    if (keepBackup)
    {
        backup.SetPath(AppendPathExtension(core::string(to.GetPath()), core::string("bak")).c_str());
        if (!SameHandler(backup, to))
        {
            to.SetError(kFileErrorCrossHandler);
            return false;
        }
        if (!to.GetHandler()->Move(to, backup))
            return false;
        // Attribute bits 0, 1 and 3: keep the backup out of device backups.
        backup.GetHandler()->SetAttributes(backup, 11, 3);
    }

    if (MoveByCopy(from, to, flags))
    {
        if (keepBackup && !DeleteTree(backup))
            ErrorString(FormatString("Unable to delete backup after file move operation from '%s' to '%s'.",
                                     from.GetPath(), to.GetPath())
                            .c_str());
        return true;
    }
    if (keepBackup)
    {
        if (SameHandler(backup, to))
        {
            if (to.GetHandler()->Move(backup, to))
                return false;
        }
        else
            backup.SetError(kFileErrorCrossHandler);
        LogRollbackError(from, to, backup);
    }
    return false;
}
