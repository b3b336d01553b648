// Reads arbitrary text as JSON into a native structure of every value kind. Bad text must end in an
// error text, never a crash; text that parses must read without fault, and what the writer then
// makes of the structure must read back into a structure that writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/JsonFuzzRecord.h"

namespace
{
core::string Write(JsonFuzzRecord& record, bool pretty)
{
    JsonTransferWriter writer(0);
    record.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.WriteToText(text, pretty);
    return text;
}

bool Read(char* text, JsonFuzzRecord& record, uint32_t flags)
{
    core::string error;
    JsonTransferReader* reader = CreateJsonReader(text, error, flags);
    if (reader == nullptr)
    {
        if (error.size() == 0)
            __builtin_trap(); // a refusal always says why
        return false;
    }
    record.Transfer(*reader);
    VEMRO_DELETE(reader, kMemTempAlloc);
    return true;
}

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const uint32_t flags : {0u, uint32_t(kJsonSkipExcluded)})
    {
        dynamic_array<char> input = Terminated(reinterpret_cast<const char*>(data), size);
        JsonFuzzRecord first;
        if (!Read(input.data(), first, flags))
            return 0;
        for (const bool pretty : {false, true})
        {
            const core::string written = Write(first, pretty);
            dynamic_array<char> again = Terminated(written.c_str(), written.size());
            JsonFuzzRecord second;
            if (!Read(again.data(), second, 0))
                __builtin_trap(); // the writer's own text must parse
            const core::string rewritten = Write(second, pretty);
            if (rewritten.size() != written.size() ||
                std::memcmp(rewritten.c_str(), written.c_str(), written.size()) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
