#pragma once
// Copying and moving files and whole trees between any two handlers: within one handler through
// its own CopyFile and Move, otherwise by copying through accessors and deleting the source. A
// move can keep a backup of the destination it replaces and puts it back when the move fails.
#include <cstdint>

#include "Runtime/content/FileEntry.h"

enum FileCopyFlags : uint32_t
{
    // Copy: delete the destination (recursively) first.
    kFileCopyReplaceDestination = 1,
    // Move (with bit 1 clear): move an existing destination aside and restore it on failure.
    kFileMoveKeepBackup = 2,
};

bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags) noexcept;
// The safe move.
bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags) noexcept;
// The copy-then-delete step of a move that a rename cannot do.
bool MoveByCopy(FileEntry& from, FileEntry& to, uint32_t flags) noexcept;
