// vemro-shadercorpus DIR: writes the seed corpus of the shader stream fuzz target into DIR: a
// shader written by the engine's own writer, one laid out with a compressed platform entry, and the
// shader builder's sample and error shaders with both platforms' program blobs.
// Each seed starts with the target's flags byte.
// Regenerate with: vemro-shadercorpus fuzz/corpus/shader_stream_read
#include <cstdio>
#include <string>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace
{
void FillCorpusShader(SerializedShader& form)
{
    form.m_Name = "Vemro/Corpus";
    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_DefValue[0] = 1.0f;
    form.m_PropInfo.m_Props.push_back(color);
    SerializedSubShader sub;
    sub.m_Tags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    SerializedPass pass;
    pass.m_ProgramMask = 1u << 1;
    pass.m_State.rtBlend[0].destBlend.name = ShaderPropertyName("_DstBlend");
    SerializedSubProgram program;
    program.m_BlobIndex = 0;
    VectorParameter parameter;
    parameter.m_Name = "_Color";
    program.m_VectorParams.push_back(parameter);
    program.m_KeywordSet.Enable(ShaderKeyword::Create("FOG_EXP"));
    pass.programs[1].m_SubPrograms.push_back(program);
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
}

// The stored layout with one platform entry, as a shader builder lays it out.
struct CorpusShaderWithPlatform
{
    core::string name{"Vemro/Corpus"};
    SerializedShader form;
    dynamic_array<uint32_t> platforms = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths = dynamic_array<uint32_t>(kMemTempAlloc);
    dynamic_array<uint8_t> blob = dynamic_array<uint8_t>(kMemTempAlloc);
    dynamic_array<PPtr<Shader>> dependencies = dynamic_array<PPtr<Shader>>(kMemTempAlloc);
    bool baked = true;

    static const char* GetTypeString() noexcept { return "Shader"; }
    void Transfer(BinaryStreamWriter& transfer) noexcept
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(form, "m_ParsedForm");
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        transfer.Transfer(blob, "compressedBlob");
        transfer.Align();
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
};

bool WriteSeed(const std::string& path, uint8_t flags, const dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(&flags, 1, 1, file) == 1;
    written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-shadercorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterShaderClass);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();

    bool ok = true;
    {
        Shader shader(kMemShader);
        shader.SetName("Vemro/Corpus");
        FillCorpusShader(shader.GetOrCreateParsedForm());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(shader).TransferVirtual(writer);
        ok = writer.CompleteWriting() && WriteSeed(dir + "/engine_plain.bin", 0, bytes) &&
             WriteSeed(dir + "/engine_converting.bin", 2, bytes);
    }
    {
        CorpusShaderWithPlatform stored;
        FillCorpusShader(stored.form);
        const std::string code = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n";
        ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
        stored.blob.resize_uninitialized(size_t(compressor->GetMaxCompressedSize(code.size())));
        uint64_t packed = stored.blob.size();
        ok = ok && compressor->CompressMemory(code.data(), code.size(), stored.blob.data(), &packed, 1);
        VEMRO_DELETE(compressor, kMemTempAlloc);
        stored.blob.resize_uninitialized(size_t(packed));
        stored.platforms.push_back(9);
        stored.offsets.push_back(0);
        stored.compressedLengths.push_back(uint32_t(packed));
        stored.decompressedLengths.push_back(uint32_t(code.size()));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        writer.Transfer(stored, "Base");
        ok = ok && writer.CompleteWriting() && WriteSeed(dir + "/with_platform.bin", 0, bytes);
    }
    {
        dynamic_array<uint8_t> sample(kMemTempAlloc);
        dynamic_array<uint8_t> error(kMemTempAlloc);
        ok = ok && WriteBuiltShaderObject(MakeSampleShaderDescription(), sample) &&
             WriteBuiltShaderObject(MakeErrorShaderDescription(), error) &&
             WriteSeed(dir + "/builder_sample_plain.bin", 0, sample) &&
             WriteSeed(dir + "/builder_sample_converting.bin", 2, sample) &&
             WriteSeed(dir + "/builder_error_plain.bin", 0, error);
    }
    return ok ? 0 : 1;
}
