#pragma once
// Taking paths apart and putting them together. Paths use '/' as separator; every result is a
// new engine string (label String). Pure text functions, safe on any thread.
#include <cstddef>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

// a when b is empty, b when a is empty; else one '/' between them. Only one slash on each side
// is looked at: "a/" and "/b" give "a/b", while "a//" and "b" give "a//b".
core::string AppendPathName(const core::string& a, const core::string& b) noexcept;
void AppendPathNameTo(const core::string& a, const core::string& b, core::string& out) noexcept;
// path + "." + extension; the path unchanged when the extension is empty.
core::string AppendPathExtension(const core::string& path, const core::string& extension) noexcept;
// The text after the last '.', unless a '/' follows that '.'.
core::string GetPathNameExtension(const core::string& path) noexcept;
// The path cut at its last '.', unless there is none or a '/' follows it.
core::string DeletePathNameExtension(const core::string& path) noexcept;
// The text after the last '/'; the whole path when there is none.
core::string GetLastPathNameComponent(const core::string& path) noexcept;
// The path without its last component and the separators around it: "a/b/" gives "a", "/a"
// gives "/", "a" gives "".
core::string DeleteLastPathNameComponent(const core::string& path, const char* separators = "/") noexcept;
// The text after the first '/'; empty when there is none.
core::string DeleteFirstPathNameComponent(const core::string& path) noexcept;
// Drops one leading '/' from a longer path, but not the first of "//".
core::string RemoveLeadingSlash(const core::string& path) noexcept;
// In place.
void ConvertBackslashesToSlashes(char* path) noexcept;
// With prefixOnlyAtStart: just after the prefix when the path starts with it, else the path;
// without: just after the prefix's first occurrence anywhere (the path when absent). Then past
// any '/' characters.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength,
                           bool prefixOnlyAtStart) noexcept;
// Replaces the first length-of-oldRoot characters of path with newRoot (all three with '\\' read
// as '/').
core::string RebasePath(const core::string& path, const core::string& oldRoot,
                        const core::string& newRoot) noexcept;
// The non-empty pieces between separators.
dynamic_array<core::string> SplitBySeparator(const char* text, size_t length, char separator) noexcept;

// Searches backwards from start (npos: the last character) for a character in, or not in, the
// set; npos (-1) when none.
size_t FindLastOf(const core::string& text, const char* characters,
                  size_t start = core::string::npos) noexcept;
size_t FindLastNotOf(const core::string& text, const char* characters,
                     size_t start = core::string::npos) noexcept;
// Forwards; npos when start is past the end or every character is in the set.
size_t FindFirstNotOf(const core::string& text, const char* characters, size_t start = 0) noexcept;
