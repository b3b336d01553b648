// Reads arbitrary text as JSON into a managed script object: leaves, strings, arrays and lists,
// structs, nested classes, arrays of nested classes and object references, through the JSON
// kinds' command queues. Bad text must end in an error text; text that parses must read without
// fault, and what the writer then makes of the object must parse and read again.
//
// Seeds come from our writer: VEMRO_JSON_MANAGED_SEEDS=<folder> fuzz_json_managed writes them
// into the folder and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingJsonTransfer.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/TypeManager.h"
#include "ScriptApi/ValueTypes.h"
#include "fuzz/support/FuzzScriptClasses.h"

using namespace FuzzScripts;

namespace
{
// The reader parses in place, so each read gets its own zero-terminated copy.
dynamic_array<char> Terminated(const char* bytes, size_t size)
{
    dynamic_array<char> text(kMemTempAlloc);
    text.resize_uninitialized(size + 1);
    if (size > 0)
        std::memcpy(text.data(), bytes, size);
    text[size] = '\0';
    return text;
}

void WriteFile(const std::string& path, const core::string& text)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(text.c_str(), 1, text.size(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const char* folder)
{
    Ref<Stored> stored = fuzz_scripts::MakeSeedObject();
    for (const bool pretty : {false, true})
    {
        core::string text(kMemTempAlloc);
        WriteManagedObjectToJson(stored.Get(), text, pretty, 0);
        WriteFile(std::string(folder) + (pretty ? "/stored_pretty.json" : "/stored.json"), text);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const bool initialized =
        fuzz_scripts::StartFuzzScriptManager([] { RegisterScriptingJsonTransfer(); });
    (void)initialized;
    if (const char* folder = std::getenv("VEMRO_JSON_MANAGED_SEEDS"))
    {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<char> input = Terminated(reinterpret_cast<const char*>(data), size);
    core::string error(kMemTempAlloc);
    MorlatObject* read = ReadJsonIntoNewInstance(input.data(), Stored::StaticClass(), error, 0);
    if (read == nullptr)
    {
        if (error.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    core::string written(kMemTempAlloc);
    WriteManagedObjectToJson(read, written, (size & 1) != 0, 0);
    dynamic_array<char> again = Terminated(written.c_str(), written.size());
    Ref<Stored> second = morlat::New<Stored>();
    if (!ReadJsonIntoObject(again.data(), second.Get(), error, 0))
        __builtin_trap(); // the writer's own text must parse
    return 0;
}
