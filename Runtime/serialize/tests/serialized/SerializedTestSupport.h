#pragma once
// Opening builder output with the engine's reader, for the serialized-file tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/SerializedFile.h"

// A file opened over bytes in memory; the bytes live as long as the file.
struct OpenedFile
{
    OpenedFile() : bytes(kMemTempAlloc) {}
    ~OpenedFile()
    {
        if (file != nullptr)
            file->Release();
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    dynamic_array<uint8_t> bytes;
    SerializedFile* file = nullptr;
    int result = 0;
};

std::unique_ptr<OpenedFile> OpenBytes(const std::vector<uint8_t>& bytes, uint32_t options = 0,
                                      uint64_t startOffset = 0, int64_t maximumSize = -1);

// Writes bytes to a file in the test's temporary folder and returns its path.
std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes);
