// vemro-rendertexturecorpus DIR: writes the seed corpus of the render texture fuzz target into DIR:
// the default texture, a 3D texture with mips and sRGB, and a multisampled cube, each written by
// the engine's own writer.
// Regenerate with: vemro-rendertexturecorpus fuzz/corpus/rendertexture_read
#include <cstdio>
#include <string>

#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
bool WriteSeed(const std::string& path, RenderTexture& texture)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(texture).TransferVirtual(writer);
    if (!writer.CompleteWriting())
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
        std::fprintf(stderr, "usage: vemro-rendertexturecorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    StartStoredObjectModel(&RegisterRenderTextureClass);

    RenderTexture plain(kMemTexture);
    RenderTexture volume(kMemTexture);
    volume.SetWidth(32);
    volume.SetHeight(16);
    volume.SetVolumeDepth(8);
    volume.SetDimension(kTexDim3D);
    volume.SetColorFormat(2);
    volume.SetDepthFormat(0);
    volume.SetFlags(volume.GetFlags() | kRTMipMap | kRTSRGB);
    RenderTexture cube(kMemTexture);
    cube.SetWidth(64);
    cube.SetHeight(64);
    cube.SetDimension(kTexDimCUBE);
    cube.SetAntiAliasing(4);
    cube.SetDepthFormat(1);
    const bool ok = WriteSeed(dir + "/default.bin", plain) &&
                    WriteSeed(dir + "/volume_mips_srgb.bin", volume) &&
                    WriteSeed(dir + "/cube_multisampled.bin", cube);
    return ok ? 0 : 1;
}
