#include "tools/sfdump/SerializedFileDump.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"

namespace sfdump
{
namespace
{
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    out += buffer;
}

const char* ClassName(const TypeRTTI* type)
{
    return type != nullptr && type->className != nullptr ? type->className : "none";
}
} // namespace

bool CheckReadableFile(const char* path, std::string& reason)
{
    struct stat info;
    if (stat(path, &info) != 0)
    {
        reason = errno == ENOENT || errno == ENOTDIR
                     ? std::string("not found")
                     : std::string("unreadable (") + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(info.st_mode))
    {
        reason = "not a file (a folder)";
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        reason = "not a file";
        return false;
    }
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
    {
        reason = std::string("unreadable (") + std::strerror(errno) + ")";
        return false;
    }
    // Opening is not reading: some files open and then fail their first read.
    char first = 0;
    const bool read = pread(file, &first, 1, 0) >= 0;
    const int readError = errno;
    close(file);
    if (!read)
    {
        reason = std::string("unreadable (") + std::strerror(readError) + ")";
        return false;
    }
    return true;
}

int DumpSerializedFile(const char* path, std::string& out)
{
    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int result = file->InitializeRead(path, nullptr, kSerializedFileCacheBlockSize, 0);
    Append(out, "File: %s\n", path);
    if (result != kSerializedFileOK)
    {
        Append(out, "Not readable: result %d\n", result);
        file->Release();
        return result;
    }

    const SerializedFileHeader& header = file->GetHeader();
    Append(out, "Header: version %u, metadata size %u, file size %u, data offset %u, %s-endian\n",
           header.version, header.metadataSize, header.fileSize, header.version >= 9 ? header.dataOffset : 0u,
           file->GetEndianness() == 1 ? "big" : "little");
    Append(out, "Engine version: \"%s\"\n", file->GetEngineVersionString().c_str());
    Append(out, "Target platform: %d\n", int(file->GetTargetPlatform()));
    Append(out, "Type trees: %s\n", file->HasTypeTrees() ? "yes" : "no");

    const dynamic_array<SerializedTypeEntry>& types = file->GetTypes();
    Append(out, "Types: %zu\n", types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        const SerializedTypeEntry& type = types[i];
        Append(out, "  [%zu] class %d (%s), stripped %d, script type %d, tree nodes %zu\n", i,
               int(type.GetClassID()), ClassName(type.type), int(type.isStripped), int(type.scriptTypeIndex),
               type.tree != nullptr ? type.tree->GetNodeCount() : size_t(0));
    }

    const SerializedObjectTable objects = file->GetObjects();
    Append(out, "Objects: %zu\n", objects.size());
    for (const SerializedObjectEntry& object : objects)
        Append(out, "  path %" PRId64 ", offset %" PRIu64 ", size %u, type %u (class %d)\n", object.pathID,
               uint64_t(file->GetStartOffset() + object.byteStart), object.byteSize, object.typeIndex,
               int(types[object.typeIndex].GetClassID()));

    const dynamic_array<ScriptTypeEntry>& scripts = file->GetScriptTypes();
    Append(out, "Script types: %zu\n", scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
        Append(out, "  [%zu] file %d, path %" PRId64 "\n", i, int(scripts[i].localFileIndex),
               scripts[i].pathID);

    const ExternalFileList& externals = file->GetExternals();
    Append(out, "Externals: %zu\n", externals.size());
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const ExternalFileEntry& external = externals[i];
        Append(out, "  [%zu] \"%s\", type %d, guid %08x%08x%08x%08x\n", i + 1, external.pathName.c_str(),
               int(external.type), external.guid[0], external.guid[1], external.guid[2], external.guid[3]);
    }
    file->Release();
    return result;
}
} // namespace sfdump
