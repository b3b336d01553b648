#pragma once
// Writes a whole file for the builders' command-line tools; a failure is reported on stderr as
// "cannot write PATH: REASON", the reason in the system's words.
#include <cstdint>
#include <string>
#include <vector>

namespace sfbuild
{
// False (after the report) when the file cannot be created, written or closed.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
} // namespace sfbuild
