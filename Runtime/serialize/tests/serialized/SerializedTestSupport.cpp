#include "Runtime/serialize/tests/serialized/SerializedTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/TempFolder.h"

namespace
{
// Files are read through the file system and the read thread; classes come from the registry.
class SerializedServices : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override { DestroyAsyncReadManager(); }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new SerializedServices);
} // namespace

std::unique_ptr<OpenedFile> OpenBytes(const std::vector<uint8_t>& bytes, uint32_t options,
                                      uint64_t startOffset, int64_t maximumSize)
{
    std::unique_ptr<OpenedFile> opened(new OpenedFile);
    opened->bytes.resize_uninitialized(bytes.size());
    if (!bytes.empty())
        std::memcpy(opened->bytes.data(), bytes.data(), bytes.size());
    opened->file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = VEMRO_NEW(MemoryCacheReader, kMemFile)(opened->bytes);
    opened->result = opened->file->InitializeRead(reader, nullptr, options, startOffset, maximumSize);
    return opened;
}

std::string WriteTempFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = vemro_test::TestTempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}
