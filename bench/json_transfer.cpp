// The JSON transfer kinds on an object of 1,000 fields beside RapidJSON writing and parsing the same
// document alone: the transfer kinds add the field visits, the meta-flag stack, member lookup by
// name and the conversions, on top of the same DOM, parser and text writer.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/serialize/JsonTransferReader.h"
#include "Runtime/serialize/JsonTransferWriter.h"

namespace
{
constexpr int kFieldCount = 1000;

// Every third field an int, a float and a short string, as a data-heavy script class looks.
struct ThousandFields
{
    std::vector<std::string> names;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<core::string> strings;

    ThousandFields()
    {
        for (int i = 0; i < kFieldCount; ++i)
        {
            names.push_back("field" + std::to_string(i));
            ints.push_back(i * 7919);
            floats.push_back(float(i) * 0.37f);
            strings.push_back(core::string(("text " + std::to_string(i)).c_str()));
        }
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kFieldCount; ++i)
        {
            const char* name = names[size_t(i)].c_str();
            switch (i % 3)
            {
            case 0:
                transfer.Transfer(ints[size_t(i)], name);
                break;
            case 1:
                transfer.Transfer(floats[size_t(i)], name);
                break;
            default:
                transfer.Transfer(strings[size_t(i)], name);
                break;
            }
        }
    }
};

std::string WriteWithTransfer(ThousandFields& object)
{
    JsonTransferWriter writer(0);
    object.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.WriteToText(text, false);
    return std::string(text.c_str(), text.size());
}

void BM_JsonWriteTransfer(benchmark::State& state)
{
    ThousandFields object;
    for (auto _ : state)
    {
        JsonTransferWriter writer(0);
        object.Transfer(writer);
        core::string text(kMemTempAlloc);
        writer.WriteToText(text, false);
        benchmark::DoNotOptimize(text.c_str());
    }
}

// The same members straight through RapidJSON's writer.
void BM_JsonWriteRapidJson(benchmark::State& state)
{
    ThousandFields object;
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        for (int i = 0; i < kFieldCount; ++i)
        {
            const std::string& name = object.names[size_t(i)];
            writer.Key(name.c_str(), rapidjson::SizeType(name.size()));
            switch (i % 3)
            {
            case 0:
                writer.Int(object.ints[size_t(i)]);
                break;
            case 1:
                writer.Double(double(object.floats[size_t(i)]));
                break;
            default:
                writer.String(object.strings[size_t(i)].c_str());
                break;
            }
        }
        writer.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

void BM_JsonReadTransfer(benchmark::State& state)
{
    ThousandFields source;
    const std::string text = WriteWithTransfer(source);
    std::vector<char> buffer(text.size() + 1);
    ThousandFields target;
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        core::string error;
        JsonTransferReader* reader = CreateJsonReader(buffer.data(), error, 0);
        target.Transfer(*reader);
        VEMRO_DELETE(reader, kMemTempAlloc);
        benchmark::DoNotOptimize(target.ints.data());
    }
}

// The same text parsed in place by RapidJSON alone, with the reader's parse flags.
void BM_JsonParseRapidJson(benchmark::State& state)
{
    ThousandFields source;
    const std::string text = WriteWithTransfer(source);
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
        rapidjson::Document document;
        document.ParseInsitu<rapidjson::kParseInsituFlag | rapidjson::kParseNanAndInfFlag |
                             rapidjson::kParseIterativeFlag>(buffer.data());
        benchmark::DoNotOptimize(document.IsObject());
    }
}
} // namespace

BENCHMARK(BM_JsonWriteTransfer);
BENCHMARK(BM_JsonWriteRapidJson);
BENCHMARK(BM_JsonReadTransfer);
BENCHMARK(BM_JsonParseRapidJson);
