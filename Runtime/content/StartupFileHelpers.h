#pragma once
// Directory and file creation for the start-up paths (persistent and temporary data folders, the
// download caches, the online services). Everything goes through the virtual file system: the
// path is resolved and its handler asked; a path without a handler answers false.
#include "Runtime/core/strings/String.h"

// An existing path answers whether it is a directory; else creates it, with its missing parents
// when recursive.
bool CreateDirectoryAt(const core::string& path, bool recursive) noexcept;
// Creates the missing directories of the path from the top down; ends for every input, also
// relative paths whose first component is missing.
bool CreateDirectoryRecursive(const core::string& path) noexcept;
// An existing path answers whether it is not a directory; else creates an empty file.
bool CreateEmptyFileIfMissing(const core::string& path) noexcept;
// False when nothing exists at the path.
bool DeleteIfExists(const core::string& path, bool recursive) noexcept;
// The file system's application contents path (the bundle folder).
core::string GetApplicationContentsPath() noexcept;
// base followed by a new GUID in 32 hexadecimal characters, created as a directory; tries at
// most attempts names and answers "" when none could be created.
core::string CreateTemporaryCacheDirectory(const core::string& base, int attempts) noexcept;
