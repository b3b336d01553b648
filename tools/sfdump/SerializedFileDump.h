#pragma once
// The text that vemro-sfdump prints for a serialized file: header, stored types, objects (path
// identifier, offset, size), script types and externals, all as the engine's own reader parsed
// them. Needs the file system, the async read manager and the type registry to exist.
#include <string>

namespace sfdump
{
// Whether the file at path can be read at all, before the engine's reader is given it: the reader
// takes a missing file for an empty one and cannot tell a failed read from bytes it read. False
// with the reason in words: "not found", "not a file (a folder)", "unreadable (<system reason>)".
bool CheckReadableFile(const char* path, std::string& reason);

// Appends the dump of the file at path to out; returns the reader's result (0 when it parsed).
int DumpSerializedFile(const char* path, std::string& out);
} // namespace sfdump
