// A managed object of 1,000 fields written as JSON and read back through the JSON kinds' command
// queues, beside RapidJSON writing and parsing the same document alone: on top of the native
// transfer kinds' costs, the queues add building the class's commands for each call and moving
// values between managed fields and the document.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingJsonTransfer.h"
#include "Runtime/core/log/LogAssert.h"

// Ten fields per step, a hundred steps: every third field an int, a float and a short string,
// as in the native benchmark.
#define JSON_BENCH_TEN(F, p) F(p##0) F(p##1) F(p##2) F(p##3) F(p##4) F(p##5) F(p##6) F(p##7) F(p##8) F(p##9)
#define JSON_BENCH_HUNDRED(F, p)                                                                             \
    JSON_BENCH_TEN(F, p##0)                                                                                  \
    JSON_BENCH_TEN(F, p##1)                                                                                  \
    JSON_BENCH_TEN(F, p##2)                                                                                  \
    JSON_BENCH_TEN(F, p##3)                                                                                  \
    JSON_BENCH_TEN(F, p##4)                                                                                  \
    JSON_BENCH_TEN(F, p##5)                                                                                  \
    JSON_BENCH_TEN(F, p##6)                                                                                  \
    JSON_BENCH_TEN(F, p##7)                                                                                  \
    JSON_BENCH_TEN(F, p##8)                                                                                  \
    JSON_BENCH_TEN(F, p##9)
#define JSON_BENCH_THOUSAND(F)                                                                               \
    JSON_BENCH_HUNDRED(F, 1)                                                                                 \
    JSON_BENCH_HUNDRED(F, 2)                                                                                 \
    JSON_BENCH_HUNDRED(F, 3)                                                                                 \
    JSON_BENCH_HUNDRED(F, 4)                                                                                 \
    JSON_BENCH_HUNDRED(F, 5)                                                                                 \
    JSON_BENCH_HUNDRED(F, 6)                                                                                 \
    JSON_BENCH_HUNDRED(F, 7)                                                                                 \
    JSON_BENCH_HUNDRED(F, 8)                                                                                 \
    JSON_BENCH_HUNDRED(F, 9)                                                                                 \
    JSON_BENCH_HUNDRED(F, 0)

namespace BenchScripts
{
template <int N>
struct FieldOf
{
    // Field n's kind: int, float, string in turn.
    typedef std::conditional_t<N % 3 == 0, int32_t,
                               std::conditional_t<N % 3 == 1, float, morlat::Ref<System::String>>>
        Type;
};

class Wide final : public System::Object
{
    MORLAT_CLASS(Wide, System::Object, "Assembly-CSharp.dll", "", "Wide")
    MORLAT_MEMBERS(Wide);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    Wide() = default;
#define JSON_BENCH_DECLARE(n) FieldOf<1##n % 1000>::Type f##n;
    JSON_BENCH_THOUSAND(JSON_BENCH_DECLARE)
#undef JSON_BENCH_DECLARE
};
} // namespace BenchScripts

using BenchScripts::Wide;
MORLAT_DESCRIBE(Wide, r)
{
#define JSON_BENCH_REGISTER(n) r.field("f" #n, &Wide::f##n, morlat::kFieldPublic);
    JSON_BENCH_THOUSAND(JSON_BENCH_REGISTER)
#undef JSON_BENCH_REGISTER
}

namespace
{
bool Quiet(int, const char*, va_list)
{
    return false;
}

struct Fixture
{
    uint32_t handle = 0;
    MorlatObject* wide = nullptr;
    std::string text;

    Fixture()
    {
        // The little engine assembly lacks most of what the core record names.
        SetConsoleLogHook(&Quiet);
        GetCoreScriptingClasses();
        CreateScriptFieldConverterSets();
        RegisterScriptingJsonTransfer();
        SetConsoleLogHook(nullptr);
        morlat::Ref<Wide> object = morlat::New<Wide>();
        handle = morlat_gchandle_new(object.Get(), false);
        wide = object.Get();
        // Every field a distinct value, through the writer's own text and a read.
        std::string seed = "{";
        for (int i = 0; i < 1000; ++i)
        {
            const std::string name = "\"f" + std::to_string(1000 + i).substr(1) + "\":";
            seed += (i == 0 ? "" : ",") + name;
            const int n = i;
            if (n % 3 == 0)
                seed += std::to_string(n * 7919);
            else if (n % 3 == 1)
                seed += std::to_string(float(n) * 0.37f);
            else
                seed += "\"text " + std::to_string(n) + "\"";
        }
        seed += "}";
        core::string error;
        ReadJsonIntoObject(seed.data(), wide, error, 0);
        core::string written(kMemTempAlloc);
        WriteManagedObjectToJson(wide, written, false, 0);
        text.assign(written.c_str(), written.size());
    }
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void BM_JsonWriteManagedObject(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        core::string text(kMemTempAlloc);
        WriteManagedObjectToJson(fixture.wide, text, false, 0);
        benchmark::DoNotOptimize(text.c_str());
    }
}

void BM_JsonReadManagedObject(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> buffer(fixture.text.size() + 1);
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), fixture.text.c_str(), fixture.text.size() + 1);
        core::string error;
        ReadJsonIntoObject(buffer.data(), fixture.wide, error, 0);
        benchmark::DoNotOptimize(fixture.wide);
    }
}

// The same document through RapidJSON alone: written from a parsed copy, and parsed in place with
// the reader's flags.
void BM_JsonWriteRapidJsonAlone(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    rapidjson::Document document;
    document.Parse(fixture.text.c_str());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
        {
            writer.Key(it->name.GetString(), it->name.GetStringLength());
            const rapidjson::Value& value = it->value;
            if (value.IsInt())
                writer.Int(value.GetInt());
            else if (value.IsDouble())
                writer.Double(value.GetDouble());
            else
                writer.String(value.GetString(), value.GetStringLength());
        }
        writer.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

void BM_JsonParseRapidJsonAlone(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> buffer(fixture.text.size() + 1);
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), fixture.text.c_str(), fixture.text.size() + 1);
        rapidjson::Document document;
        document.ParseInsitu<rapidjson::kParseInsituFlag | rapidjson::kParseNanAndInfFlag |
                             rapidjson::kParseIterativeFlag>(buffer.data());
        benchmark::DoNotOptimize(document.IsObject());
    }
}
} // namespace

BENCHMARK(BM_JsonWriteManagedObject);
BENCHMARK(BM_JsonWriteRapidJsonAlone);
BENCHMARK(BM_JsonReadManagedObject);
BENCHMARK(BM_JsonParseRapidJsonAlone);

#include "bench/ManagedBenchMain.h"
