// vemro-sheetcorpus DIR: writes the seed corpus of the property-sheet fuzz target into DIR, each
// seed a sheet serialized by the sheet's own writer.
// Regenerate with: vemro-sheetcorpus fuzz/corpus/property_sheet_read
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
bool WriteSheet(const std::string& path, const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> bytes(sheet.GetFlattenedSize());
    if (!sheet.Flatten(bytes.data(), bytes.size()))
        return false;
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
        std::fprintf(stderr, "usage: vemro-sheetcorpus DIR\n");
        return 2;
    }
    ExecuteRuntimeInitializers();
    const std::string dir = argv[1];
    bool ok = true;

    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTempAlloc);
    ok = ok && WriteSheet(dir + "/empty.bin", *empty);
    empty->Release();

    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    material->SetFloat(3, 0.5f);
    material->SetVector(7, Vector4f(1.f, 0.5f, 0.25f, 1.f));
    material->SetMatrix(9, Matrix4x4f::identity);
    ShaderTextureInfo texture;
    texture.textureID = TextureID(42);
    texture.dimension = 2;
    material->SetTextureID(11, texture);
    material->SetBuffer(12, ComputeBufferID(3));
    ok = ok && WriteSheet(dir + "/material.bin", *material);
    material->Release();

    ShaderPropertySheet* instances = ShaderPropertySheet::Create(kMemTempAlloc);
    std::vector<Matrix4x4f> worlds(8, Matrix4x4f::identity);
    instances->SetMatrixArray(20, worlds.data(), 8);
    const float fades[8] = {0.f, 0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 0.875f, 0.9375f};
    instances->SetFloatArray(21, fades, 8);
    ok = ok && WriteSheet(dir + "/instances.bin", *instances);
    instances->Release();

    ExecuteRuntimeCleanups();
    return ok ? 0 : 1;
}
