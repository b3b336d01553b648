#include "tools/shaderbuild/ComputeShaderBuilder.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

namespace
{
void CopyCode(const std::string& text, dynamic_array<uint8_t>& code)
{
    code.assign(reinterpret_cast<const uint8_t*>(text.data()),
                reinterpret_cast<const uint8_t*>(text.data()) + text.size());
}

void AddResources(const std::vector<std::pair<std::string, int32_t>>& from,
                  dynamic_array<ComputeShaderResource>& to)
{
    for (const auto& [name, bindPoint] : from)
    {
        ComputeShaderResource resource;
        resource.name = ShaderPropertyName(name.c_str());
        resource.generatedName = resource.name;
        resource.bindPoint = bindPoint;
        resource.counter.bindpoint = -1;
        resource.counter.offset = -1;
        to.push_back(resource);
    }
}
} // namespace

void BuildComputeShaderVariants(const ComputeShaderDescription& description, ComputeShader& shader) noexcept
{
    shader.SetName(description.name.c_str());
    BuildComputeShaderVariantList(description, shader.GetVariantsForEdit());
}

void BuildComputeShaderVariantList(const ComputeShaderDescription& description,
                                   dynamic_array<ComputeShaderVariant>& variants) noexcept
{
    variants.clear();
    for (int32_t level : kComputeBuildGLESLevels)
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = level;
        for (const ComputeKernelDescription& from : description.kernels)
        {
            ComputeShaderKernel kernel;
            kernel.name = ShaderPropertyName(from.name.c_str());
            CopyCode(from.glslES31, kernel.code);
            for (int i = 0; i < 3; ++i)
                kernel.threadGroupSize[i] = from.threadGroupSize[i];
            variant.kernels.push_back(kernel);
        }
        variants.push_back(variant);
    }
    ComputeShaderVariant metal;
    metal.targetRenderer = kGfxRendererMetal;
    metal.resourcesResolved = true;
    for (const ComputeKernelDescription& from : description.kernels)
    {
        if (from.msl.empty())
            continue;
        ComputeShaderKernel kernel;
        kernel.name = ShaderPropertyName(from.name.c_str());
        // The Metal blob: the source, then the thread-group size as three little-endian words.
        CopyCode(from.msl, kernel.code);
        for (int i = 0; i < 3; ++i)
        {
            kernel.threadGroupSize[i] = from.threadGroupSize[i];
            for (int shift = 0; shift < 32; shift += 8)
                kernel.code.push_back(uint8_t(from.threadGroupSize[i] >> shift));
        }
        AddResources(from.inBuffers, kernel.inBuffers);
        AddResources(from.outBuffers, kernel.outBuffers);
        metal.kernels.push_back(kernel);
    }
    if (!metal.kernels.empty())
        variants.push_back(metal);
}

bool WriteBuiltComputeShaderObject(const ComputeShaderDescription& description,
                                   dynamic_array<uint8_t>& out) noexcept
{
    ComputeShader shader(kMemTempAlloc);
    BuildComputeShaderVariants(description, shader);
    out.clear();
    MemoryCacheWriter sink(out);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(shader).TransferVirtual(writer);
    return writer.CompleteWriting();
}

ComputeShaderDescription MakeSampleComputeShaderDescription()
{
    ComputeKernelDescription fill;
    fill.name = "CSFill";
    fill.threadGroupSize[0] = 4;
    fill.threadGroupSize[1] = 4;
    fill.glslES31 = "#version 310 es\n"
                    "layout(local_size_x = 4, local_size_y = 4, local_size_z = 1) in;\n"
                    "layout(std430, binding = 0) buffer Result { uint values[]; } result;\n"
                    "layout(rgba8, binding = 0) writeonly uniform highp image2D _Image;\n"
                    "uniform highp vec4 _Color;\n"
                    "void main()\n"
                    "{\n"
                    "    uvec2 id = gl_GlobalInvocationID.xy;\n"
                    "    uint width = gl_NumWorkGroups.x * 4u;\n"
                    "    result.values[id.y * width + id.x] = id.y * width + id.x;\n"
                    "    imageStore(_Image, ivec2(id), _Color);\n"
                    "}\n";
    fill.msl =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "kernel void computeMain(device uint* values [[buffer(0)]],\n"
        "                        uint2 id [[thread_position_in_grid]], uint2 size [[threads_per_grid]])\n"
        "{\n"
        "    values[id.y * size.x + id.x] = id.y * size.x + id.x;\n"
        "}\n";
    fill.outBuffers = {{"Result", 0}};
    ComputeShaderDescription description;
    description.name = "Vemro/SampleCompute";
    description.kernels.push_back(fill);
    return description;
}
