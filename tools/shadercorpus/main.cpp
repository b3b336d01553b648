// vemro-shadercorpus DIR: writes the seed corpus of the shader stream fuzz target into DIR: a
// shader written by the engine's own writer, one laid out with a compressed platform entry, and the
// shader builder's sample and error shaders with both platforms' program blobs.
// Each seed starts with the target's flags byte.
// Regenerate with: vemro-shadercorpus fuzz/corpus/shader_stream_read
#include <cstdio>
#include <string>

#include "Runtime/core/utilities/Compression.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "tools/corpus/SeedFile.h"
#include "tools/shaderbuild/BuiltinShaders.h"
#include "tools/shaderbuild/ShaderBuilder.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-shadercorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterShaderClass);

    bool ok = true;
    {
        Shader shader(kMemShader);
        shader.SetName("Vemro/Corpus");
        FillCorpusShader(shader.GetOrCreateParsedForm());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(shader).TransferVirtual(writer);
        ok = writer.CompleteWriting() && WriteFlaggedSeed(dir + "/engine_plain.bin", 0, bytes) &&
             WriteFlaggedSeed(dir + "/engine_converting.bin", 2, bytes);
    }
    {
        StoredShaderObject stored;
        stored.name = "Vemro/Corpus";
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
        ok = ok && writer.CompleteWriting() && WriteFlaggedSeed(dir + "/with_platform.bin", 0, bytes);
    }
    {
        dynamic_array<uint8_t> sample(kMemTempAlloc);
        dynamic_array<uint8_t> error(kMemTempAlloc);
        ok = ok && WriteBuiltShaderObject(MakeSampleShaderDescription(), sample) &&
             WriteBuiltShaderObject(MakeErrorShaderDescription(), error) &&
             WriteFlaggedSeed(dir + "/builder_sample_plain.bin", 0, sample) &&
             WriteFlaggedSeed(dir + "/builder_sample_converting.bin", 2, sample) &&
             WriteFlaggedSeed(dir + "/builder_error_plain.bin", 0, error);
    }
    return ok ? 0 : 1;
}
