// vemro-sfdump FILE: prints what the engine's reader finds in a serialized file.
#include <cstdio>
#include <string>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "tools/sfdump/SerializedFileDump.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-sfdump FILE\n");
        return 2;
    }
    std::string reason;
    if (!sfdump::CheckReadableFile(argv[1], reason))
    {
        std::fprintf(stderr, "vemro-sfdump: cannot read %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    CreateFileSystem();
    CreateAsyncReadManager();
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();

    std::string text;
    const int result = sfdump::DumpSerializedFile(argv[1], text);
    std::fputs(text.c_str(), stdout);

    DestroyAsyncReadManager();
    return result == 0 ? 0 : 1;
}
