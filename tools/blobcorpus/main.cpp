// vemro-blobcorpus DIR: writes the seed corpus of the subprogram-blob fuzz target into DIR, each
// seed a variant laid out by the blob writer or an entry of the shader builder's program blobs.
// Regenerate with: vemro-blobcorpus fuzz/corpus/subprogram_blob
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/shaders/SubProgramBlob.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace
{
bool WriteBlobFile(const std::string& path, const SubProgramBlob& blob)
{
    const std::vector<uint8_t> bytes = WriteSubProgramBlob(blob);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-blobcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    SubProgramBlob plain;
    plain.version = 201708220;
    const std::string code = "void main() { gl_FragColor = vec4(1.0); }";
    plain.code.assign(code.begin(), code.end());
    plain.channelMask = 1;
    bool ok = WriteBlobFile(dir + "/plain.bin", plain);

    SubProgramBlob full = plain;
    full.keywords = {"DIRECTIONAL", "SHADOWS_SCREEN"};
    full.channelBindings = {{0, 0}, {3, 5}};
    full.programParams = {{"_Color", false, 0, 1, 4, 1}, {"vemro_ObjectToWorld", true, 16, 1, 4, 4}};
    full.constantBuffers = {{"VemroPerDraw", 128, {{"_Extra", false, 0, 2, 4, 1}}}};
    full.bindings = {{"_MainTex", 0, 0, 0, 2, 0x0002u},
                     {"_Data", 1, 3, -1, 0, 0},
                     {"_Third", 2, 1, -1, 0, 0},
                     {"_NoSampler", 0, 1, -1, 2, 0xFFFFFF02u},
                     {"_Fourth", 3, 4, -1, 0, 7}};
    ok = ok && WriteBlobFile(dir + "/full.bin", full);

    // The sample shader's variant as the builder writes it for each platform.
    for (const ShaderBuildPlatform& platform : kShaderBuildPlatforms)
    {
        const std::vector<uint8_t> entry =
            BuildShaderProgramEntries(MakeSampleShaderDescription(), platform)[0];
        const std::string path =
            dir + "/builder_sample_platform" + std::to_string(platform.platform) + ".bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
        ok = std::fclose(file) == 0 && written && ok;
    }
    return ok ? 0 : 1;
}
