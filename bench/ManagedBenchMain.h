#pragma once
// The main() of the benchmarks that run managed code: the runtime's root domain must exist, on
// the main thread, before any benchmark allocates a managed object.
#include <benchmark/benchmark.h>

#include "Platform/morlat/MorlatApi.h"

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
