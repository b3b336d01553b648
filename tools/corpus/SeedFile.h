#pragma once
// Seed files of the stored-object fuzz targets begin with the target's flags byte; their corpus
// tools start the object model as the targets do (StartStoredObjectModel).
#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/core/containers/dynamic_array.h"
#include "TestSupport/StoredObjectModel.h"

inline bool WriteFlaggedSeed(const std::string& path, uint8_t flags,
                             const dynamic_array<uint8_t>& bytes) noexcept
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(&flags, 1, 1, file) == 1;
    written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
