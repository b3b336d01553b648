// The class library's hot text paths beside their natural baselines: an integer's "N0" text and a
// two-item composite format beside snprintf plus the copy into a managed UTF-16 string, and a
// culture comparison beside a raw ucol_strcoll on a collator opened once. Read the results as
// ratios to the baselines.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unicode/ucol.h>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/StringMethods.h"

namespace
{

morlat::Ref<System::String> AsciiToManaged(const char* text, int length)
{
    char16_t units[64];
    for (int i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(text[i]);
    return System::String::New(units, length);
}

void Int32ToStringN0(benchmark::State& state)
{
    morlat::Ref<System::String> format = MORLAT_LITERAL(u"N0");
    int32_t value = 1234567;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(System::Int32::ToString(value, format));
        value += 7;
    }
}
BENCHMARK(Int32ToStringN0);

void SnprintfIntegerAndCopy(benchmark::State& state)
{
    int32_t value = 1234567;
    for (auto _ : state)
    {
        char text[32];
        int length = std::snprintf(text, sizeof(text), "%d", value);
        benchmark::DoNotOptimize(AsciiToManaged(text, length));
        value += 7;
    }
}
BENCHMARK(SnprintfIntegerAndCopy);

void FormatTwoIntegers(benchmark::State& state)
{
    morlat::Ref<System::String> format = MORLAT_LITERAL(u"{0}/{1}");
    int32_t i = 12;
    int32_t j = 345;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(System::Format(format, i, j));
        ++i;
    }
}
BENCHMARK(FormatTwoIntegers);

void SnprintfTwoIntegersAndCopy(benchmark::State& state)
{
    int32_t i = 12;
    int32_t j = 345;
    for (auto _ : state)
    {
        char text[32];
        int length = std::snprintf(text, sizeof(text), "%d/%d", i, j);
        benchmark::DoNotOptimize(AsciiToManaged(text, length));
        ++i;
    }
}
BENCHMARK(SnprintfTwoIntegersAndCopy);

// Names as a sorted list of player cards compares them: same first syllables, differing late.
const char16_t kLeft[] = u"김민준 외야수 3번";
const char16_t kRight[] = u"김민준 외야수 4번";

void CultureCompare(benchmark::State& state)
{
    morlat::Ref<System::String> a = System::String::New(kLeft);
    morlat::Ref<System::String> b = System::String::New(kRight);
    for (auto _ : state)
        benchmark::DoNotOptimize(System::Compare(a, b));
}
BENCHMARK(CultureCompare);

void RawCollatorCompare(benchmark::State& state)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("ko_KR", &status);
    ucol_setStrength(collator, UCOL_TERTIARY);
    morlat::Ref<System::String> a = System::String::New(kLeft);
    morlat::Ref<System::String> b = System::String::New(kRight);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ucol_strcoll(collator, a->Chars(), a->get_Length(), b->Chars(), b->get_Length()));
    ucol_close(collator);
}
BENCHMARK(RawCollatorCompare);

} // namespace

#include "bench/ManagedBenchMain.h"
