// vemro-computecorpus DIR: writes the seed corpus of the compute shader fuzz target into DIR: the
// shader builder's sample compute shader (GLSL ES and MSL variants) for the plain and the
// converting reader, and a variant with a constant buffer and every binding list filled in.
// Each seed starts with the target's flags byte.
// Regenerate with: vemro-computecorpus fuzz/corpus/compute_shader_read
#include <cstdio>
#include <string>

#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/ComputeShader.h"
#include "tools/corpus/SeedFile.h"
#include "tools/shaderbuild/ComputeShaderBuilder.h"

namespace
{
ComputeShaderResource CorpusResource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name = ShaderPropertyName(name);
    resource.bindPoint = bindPoint;
    resource.counter.bindpoint = 1;
    resource.counter.offset = 8;
    return resource;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-computecorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterComputeShaderClass);

    dynamic_array<uint8_t> sample(kMemTempAlloc);
    bool ok = WriteBuiltComputeShaderObject(MakeSampleComputeShaderDescription(), sample) &&
              WriteFlaggedSeed(dir + "/builder_sample_plain.bin", 0, sample) &&
              WriteFlaggedSeed(dir + "/builder_sample_converting.bin", 2, sample);

    ComputeShader shader(kMemTempAlloc);
    BuildComputeShaderVariants(MakeSampleComputeShaderDescription(), shader);
    ComputeShaderVariant& variant = shader.GetVariantsForEdit()[0];
    variant.resourcesResolved = true;
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.cbs.push_back(CorpusResource("Params", 0));
    kernel.textures.push_back(CorpusResource("_Input", 0x10002));
    kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{4, 2});
    kernel.inBuffers.push_back(CorpusResource("_Source", 1));
    ComputeShaderCB buffer;
    buffer.name = ShaderPropertyName("Params");
    buffer.byteSize = 32;
    ComputeShaderParam parameter;
    parameter.name = ShaderPropertyName("_Scale");
    parameter.rowCount = 1;
    parameter.colCount = 4;
    parameter.arraySize = 2;
    buffer.params.push_back(parameter);
    variant.constantBuffers.push_back(buffer);
    dynamic_array<uint8_t> full(kMemTempAlloc);
    MemoryCacheWriter sink(full);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(shader).TransferVirtual(writer);
    ok = ok && writer.CompleteWriting() && WriteFlaggedSeed(dir + "/bindings_plain.bin", 0, full) &&
         WriteFlaggedSeed(dir + "/bindings_converting.bin", 2, full);
    return ok ? 0 : 1;
}
