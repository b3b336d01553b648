// Feeds untrusted bytes as a Metal compute kernel blob (source, then the thread-group size as three
// little-endian words) to the compute program creation on the fake device. A blob must never be read
// past its end; a program compiled exactly the bytes before the size words, carries those words,
// fits the device's thread limit, and leaves no pipeline behind once destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalCompute.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
bool QuietConsole(int, const char*, va_list)
{
    return false;
}

MetalStateCaches& Caches()
{
    static MetalStateCaches* caches = []
    {
        SetConsoleLogHook(&QuietConsole);
        ExecuteRuntimeInitializers(); // the capability record
        mtl::InstallMetalFramework();
        host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load();
        OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
        GetGraphicsCaps()->hasComputeShaders = true;
        return new MetalStateCaches(*mtl::GetSystemDefaultDevice());
    }();
    return *caches;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MetalStateCaches& caches = Caches();
    // A copy of exactly the input, so that reading past it is seen.
    auto* blob = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(blob, data, size);
    ComputeProgramMetal* program = MetalCreateComputeProgram(caches, blob, size);
    if (program != nullptr)
    {
        if (size < 12 || !program->pipeline ||
            program->pipeline->function()->source() !=
                std::string(reinterpret_cast<const char*>(blob), size - 12))
            std::abort();
        uint32_t words[3];
        std::memcpy(words, blob + size - 12, sizeof(words));
        if (std::memcmp(words, program->threadGroupSize, sizeof(words)) != 0 ||
            uint64_t(words[0]) * words[1] * words[2] > program->pipeline->maxTotalThreadsPerThreadgroup())
            std::abort();
        MetalDestroyComputeProgram(caches, program);
        if (program != nullptr || caches.ComputePipelineCount() != 0)
            std::abort();
    }
    std::free(blob);
    return 0;
}
