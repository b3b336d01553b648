// vemro-metalcomputecorpus DIR: writes the seed corpus of the Metal compute-blob fuzz target into
// DIR: the sample compute shader's Metal kernel as the shader builder stores it, the same source
// with a thread-group size past the device's limit, and a kernel without its entry point.
// Regenerate with: vemro-metalcomputecorpus fuzz/corpus/metal_compute_blob
#include <cstdio>
#include <string>

#include "tools/shaderbuild/ComputeShaderBuilder.h"

namespace
{
bool WriteFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteKernel(const std::string& path, ComputeKernelDescription kernel)
{
    ComputeShaderDescription description;
    description.name = "Corpus";
    description.kernels.push_back(std::move(kernel));
    dynamic_array<ComputeShaderVariant> variants(kMemTempAlloc);
    BuildComputeShaderVariantList(description, variants);
    return !variants.empty() && variants.back().targetRenderer == kGfxRendererMetal &&
           WriteFile(path, variants.back().kernels[0].code);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-metalcomputecorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const ComputeKernelDescription sample = MakeSampleComputeShaderDescription().kernels[0];
    bool ok = WriteKernel(dir + "/sample.bin", sample);
    ComputeKernelDescription wide = sample;
    wide.threadGroupSize[0] = 16;
    wide.threadGroupSize[1] = 16;
    wide.threadGroupSize[2] = 4;
    ok = WriteKernel(dir + "/too_many_threads.bin", wide) && ok;
    ComputeKernelDescription unnamed = sample;
    unnamed.msl = "kernel void CSFill() {}\n";
    ok = WriteKernel(dir + "/missing_entry.bin", unnamed) && ok;
    return ok ? 0 : 1;
}
