#pragma once
// The text that vemro-sfdump prints for a serialized file: header, stored types, objects (path
// identifier, offset, size), script types and externals, all as the engine's own reader parsed
// them. Needs the file system, the async read manager and the type registry to exist.
#include <string>

namespace sfdump
{
// Appends the dump of the file at path to out; returns the reader's result (0 when it parsed).
int DumpSerializedFile(const char* path, std::string& out);
} // namespace sfdump
