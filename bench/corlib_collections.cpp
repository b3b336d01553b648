// The class library's collections beside their natural baselines: Dictionary<int, int> lookups
// beside std::unordered_map over the same keys, and List<int>.Sort of 100,000 numbers beside
// std::stable_sort of the same numbers. Read the results as ratios to the baselines.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/List.h"

namespace
{

using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

constexpr int32_t kLookupKeys = 10000;
constexpr int32_t kSortCount = 100000;

// Keys spread over the 32-bit range, the same sequence for both sides.
std::vector<int32_t> SpreadKeys(int32_t count)
{
    std::vector<int32_t> keys;
    uint32_t x = 2463534242u;
    for (int32_t i = 0; i < count; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        keys.push_back(static_cast<int32_t>(x));
    }
    return keys;
}

void DictionaryLookup(benchmark::State& state)
{
    std::vector<int32_t> keys = SpreadKeys(kLookupKeys);
    morlat::Ref<Dictionary<int32_t, int32_t>> d = morlat::New<Dictionary<int32_t, int32_t>>();
    for (int32_t i = 0; i < kLookupKeys; ++i)
        d->set_Item(keys[i], i);
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state)
    {
        int32_t value = 0;
        d->TryGetValue(keys[i], value);
        sum += value;
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(DictionaryLookup);

void UnorderedMapLookup(benchmark::State& state)
{
    std::vector<int32_t> keys = SpreadKeys(kLookupKeys);
    std::unordered_map<int32_t, int32_t> map;
    for (int32_t i = 0; i < kLookupKeys; ++i)
        map[keys[i]] = i;
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i]);
        sum += found != map.end() ? found->second : 0;
        i = i + 1 == keys.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(UnorderedMapLookup);

void ListSort(benchmark::State& state)
{
    std::vector<int32_t> numbers = SpreadKeys(kSortCount);
    morlat::Ref<List<int32_t>> list = morlat::New<List<int32_t>>(kSortCount);
    for (int32_t v : numbers)
        list->Add(v);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy(numbers.begin(), numbers.end(), list->_items->Elements());
        state.ResumeTiming();
        list->Sort();
    }
    benchmark::DoNotOptimize(list->get_Item(0));
}
BENCHMARK(ListSort)->Unit(benchmark::kMillisecond);

void StdStableSort(benchmark::State& state)
{
    std::vector<int32_t> numbers = SpreadKeys(kSortCount);
    std::vector<int32_t> work(numbers.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy(numbers.begin(), numbers.end(), work.begin());
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
    }
    benchmark::DoNotOptimize(work[0]);
}
BENCHMARK(StdStableSort)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench/ManagedBenchMain.h"
