// Feeds an untrusted argument vector to the command-line store: the input is split at NUL bytes
// into arguments, each in a block of exactly its size, so any read past one is caught. Every
// option present must be found, and the first value must agree with the value list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/CommandLine.h"

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<const char*> argv;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != 0)
            continue;
        const size_t length = i - start;
        storage.emplace_back(new char[length + 1]);
        memcpy(storage.back().get(), data + start, length);
        storage.back()[length] = '\0';
        argv.push_back(storage.back().get());
        start = i + 1;
    }

    SetupArgv(int(argv.size()), argv.data());
    for (const char* argument : argv)
    {
        if (argument[0] != '-')
            continue;
        const char* name = argument + 1;
        Check(HasCommandLineArgument(name));
        const dynamic_array<core::string> values = GetCommandLineValues(name);
        const core::string first = GetCommandLineValue(name);
        if (values.empty())
            Check(first.size() == 0);
        else
            Check(strcmp(first.c_str(), values[0].c_str()) == 0);
        for (const core::string& value : values)
            Check(value.c_str()[0] != '-' || value.size() == 1);
    }
    IsInteractive();

    SetupArgv(0, nullptr);
    SetStackTraceLogTypeAll(StackTraceLogType_ScriptOnly);
    return 0;
}
