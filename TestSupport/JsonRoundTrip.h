#pragma once
// Writes a native structure to JSON text and reads text into one. Shared by the tests of the modules
// whose structures have a JSON form.
#include <string>
#include <vector>

#include "Runtime/serialize/JsonTransferReader.h"
#include "Runtime/serialize/JsonTransferWriter.h"

template <class T>
std::string WriteJson(T& value, uint32_t options = 0, bool pretty = false)
{
    JsonTransferWriter writer(options);
    value.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.WriteToText(text, pretty);
    return std::string(text.c_str(), text.size());
}

// The error text, or "" when the text parsed and was read into value.
template <class T>
std::string ReadJson(const std::string& text, T& value, uint32_t flags = 0)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    core::string error;
    JsonTransferReader* reader = CreateJsonReader(buffer.data(), error, flags);
    if (reader == nullptr)
        return error.c_str();
    value.Transfer(*reader);
    VEMRO_DELETE(reader, kMemTempAlloc);
    return "";
}

// One field named "v", visited with the given meta flags.
template <class T>
struct JsonField
{
    T v{};
    uint32_t metaFlags = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v, "v", metaFlags);
    }
};
