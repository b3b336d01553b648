#pragma once
// What the corpus tools of the stored-object fuzz targets share: the object model started as the
// player starts it, so the writer lays objects out with the real type tree, and seed files that
// begin with the target's flags byte.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"

inline void StartCorpusObjectModel(void (*registerClasses)()) noexcept
{
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(registerClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
}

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
