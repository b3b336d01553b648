#include "tools/shaderbuild/ShaderBuilder.h"

#include <limits>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/Shader.h"

namespace
{
void AppendBuilderWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

bool CompressBuilderBlock(const std::vector<uint8_t>& plain, std::vector<uint8_t>& packed)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    if (compressor == nullptr)
        return false;
    packed.resize(size_t(compressor->GetMaxCompressedSize(plain.size())));
    uint64_t size = packed.size();
    const bool compressed = compressor->CompressMemory(plain.data(), plain.size(), packed.data(), &size, 1);
    VEMRO_DELETE(compressor, kMemTempAlloc);
    packed.resize(compressed ? size_t(size) : 0);
    return compressed;
}

template <class T>
void CopyToDynamicArray(const std::vector<T>& from, dynamic_array<T>& to)
{
    to.assign(from.begin(), from.end());
}

} // namespace

std::vector<std::vector<uint8_t>> BuildShaderProgramEntries(const ShaderDescription& description,
                                                            const ShaderBuildPlatform& platform)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const ShaderDescriptionPass& pass : description.passes)
        for (const ShaderDescriptionVariant& variant : pass.variants)
        {
            SubProgramBlob blob;
            blob.version = platform.programType;
            blob.keywords = variant.keywords;
            const std::string& glsl = platform.es3 ? variant.glslES3 : variant.glslES2;
            blob.code.assign(glsl.begin(), glsl.end());
            blob.channelMask = variant.channelMask;
            blob.programParams = variant.params;
            blob.bindings = variant.bindings;
            entries.push_back(WriteSubProgramBlob(blob));
        }
    return entries;
}

std::vector<uint8_t> WriteMetalProgramBlob(const std::string& entryPoint, const std::string& source)
{
    std::vector<uint8_t> bytes;
    AppendBuilderWord(bytes, uint32_t(4 + entryPoint.size() + 1));
    bytes.insert(bytes.end(), entryPoint.begin(), entryPoint.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), source.begin(), source.end());
    return bytes;
}

std::vector<uint8_t> LayOutShaderProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> bytes;
    AppendBuilderWord(bytes, uint32_t(entries.size()));
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        AppendBuilderWord(bytes, offset);
        AppendBuilderWord(bytes, uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    return bytes;
}

void BuildShaderParsedForm(const ShaderDescription& description, SerializedShader& form) noexcept
{
    form = SerializedShader();
    form.m_Name = description.name.c_str();
    form.m_FallbackName = description.fallbackName.c_str();
    for (const SerializedProperty& property : description.properties)
        form.m_PropInfo.m_Props.push_back(property);
    SerializedSubShader sub;
    sub.m_Tags = description.subShaderTags;
    sub.m_LOD = description.subShaderLOD;
    uint32_t blobIndex = 0;
    for (const ShaderDescriptionPass& passDescription : description.passes)
    {
        SerializedPass pass;
        pass.m_State = passDescription.state;
        // GLSL ES keeps both stages in one program: the vertex and fragment slots name the same
        // entry, since a pass without a fragment program is not supported.
        pass.m_ProgramMask = (1u << kShaderVertex) | (1u << kShaderFragment);
        for (size_t v = 0; v < passDescription.variants.size(); ++v)
        {
            SerializedSubProgram program;
            program.m_BlobIndex = blobIndex++;
            program.m_GpuProgramType = 0;
            pass.programs[kShaderVertex].m_SubPrograms.push_back(program);
            pass.programs[kShaderFragment].m_SubPrograms.push_back(program);
        }
        sub.m_Passes.push_back(pass);
    }
    form.m_SubShaders.push_back(sub);
}

bool BuildShaderPlatformData(const ShaderDescription& description, ShaderPlatformData& out) noexcept
{
    out = ShaderPlatformData();
    for (const ShaderBuildPlatform& platform : kShaderBuildPlatforms)
    {
        const std::vector<uint8_t> plain =
            LayOutShaderProgramBlob(BuildShaderProgramEntries(description, platform));
        std::vector<uint8_t> packed;
        if (!CompressBuilderBlock(plain, packed))
            return false;
        if (plain.size() > std::numeric_limits<uint32_t>::max() ||
            out.compressedBlob.size() + packed.size() > std::numeric_limits<uint32_t>::max())
            return false;
        out.platforms.push_back(platform.platform);
        out.offsets.push_back(uint32_t(out.compressedBlob.size()));
        out.compressedLengths.push_back(uint32_t(packed.size()));
        out.decompressedLengths.push_back(uint32_t(plain.size()));
        out.compressedBlob.insert(out.compressedBlob.end(), packed.begin(), packed.end());
    }
    return true;
}

bool WriteBuiltShaderObject(const ShaderDescription& description, dynamic_array<uint8_t>& out) noexcept
{
    StoredShaderObject stored;
    stored.name = description.name.c_str();
    BuildShaderParsedForm(description, stored.form);
    ShaderPlatformData data;
    if (!BuildShaderPlatformData(description, data))
        return false;
    CopyToDynamicArray(data.platforms, stored.platforms);
    CopyToDynamicArray(data.offsets, stored.offsets);
    CopyToDynamicArray(data.compressedLengths, stored.compressedLengths);
    CopyToDynamicArray(data.decompressedLengths, stored.decompressedLengths);
    CopyToDynamicArray(data.compressedBlob, stored.blob);
    out.clear();
    MemoryCacheWriter sink(out);
    BinaryStreamWriter writer(0, sink);
    writer.Transfer(stored, "Base");
    return writer.CompleteWriting();
}
