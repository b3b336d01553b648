// One player-loop pass over a table whose every walked entry holds an empty step, beside a bare
// loop calling the same empty function through an array of 110 pointers. No time manager is
// loaded, so the fixed-step range (13 entries) is not walked: the pass makes 96 calls, the bare
// loop 110. Read the two as a ratio of per-frame overhead.
#include <benchmark/benchmark.h>

#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
__attribute__((noinline)) void EmptyStep()
{
    asm volatile("");
}

void BM_PlayerLoopPass(benchmark::State& state)
{
    SetCurrentThreadAsMainThread();
    for (size_t entry = 0; entry < kPlayerLoopFirstHook; ++entry)
        PlayerLoopCallbacks[entry] = &EmptyStep;
    for (auto _ : state)
        PlayerLoop();
    for (PlayerLoopStepFunction& entry : PlayerLoopCallbacks)
        entry = nullptr;
}
BENCHMARK(BM_PlayerLoopPass);

void BM_BareFunctionPointerLoop(benchmark::State& state)
{
    PlayerLoopStepFunction steps[kPlayerLoopFirstHook];
    for (PlayerLoopStepFunction& step : steps)
        step = &EmptyStep;
    benchmark::DoNotOptimize(steps);
    for (auto _ : state)
    {
        for (PlayerLoopStepFunction step : steps)
        {
            if (step != nullptr)
                step();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareFunctionPointerLoop);
} // namespace
