// Feeds untrusted bytes as one Metal sub-program's blob to the program creation on the fake
// device. A blob must never be read past its end; a program with a function found its name inside
// the blob before the source, and its library holds exactly the bytes after the source offset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
bool QuietConsole(int, const char*, va_list)
{
    return false;
}

bool Initialize()
{
    SetConsoleLogHook(&QuietConsole);
    mtl::InstallMetalFramework();
    host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load();
    OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    // A copy of exactly the input, so that reading past it is seen.
    auto* blob = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(blob, data, size);
    const int32_t type =
        size != 0 && (data[size - 1] & 1) ? kShaderGpuProgramMetalVS : kShaderGpuProgramMetalFS;
    GpuProgramMetal* program = GpuProgramMetal::CreateFromBlob(type, blob, size);
    if (const mtl::FunctionPtr& function = program->GetFunction())
    {
        uint32_t sourceOffset;
        std::memcpy(&sourceOffset, blob, 4);
        if (sourceOffset <= 4 || sourceOffset >= size || function->name().size() >= sourceOffset - 4 ||
            function->source() !=
                std::string(reinterpret_cast<const char*>(blob) + sourceOffset, size - sourceOffset))
            std::abort();
    }
    else if (!program->IsSupported() && size >= 4)
    {
        // Only a blob that reached the compiler can fail; it named an entry point its source lacks.
        uint32_t sourceOffset;
        std::memcpy(&sourceOffset, blob, 4);
        if (sourceOffset <= 4 || sourceOffset >= size)
            std::abort();
    }
    DeleteWithLabel(program, kMemGfxDevice);
    std::free(blob);
    return 0;
}
