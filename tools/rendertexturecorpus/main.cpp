// vemro-rendertexturecorpus DIR: writes the seed corpus of the render texture fuzz target into DIR:
// the default texture, a 3D texture with mips and sRGB, a multisampled cube, a double-buffered
// custom cube with update zones, a custom volume updated in pixel space, and a sparse texture, each
// written by the engine's own writer.
// Regenerate with: vemro-rendertexturecorpus fuzz/corpus/rendertexture_read
#include <cstdio>
#include <string>

#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/SparseTexture.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
bool WriteSeed(const std::string& path, Texture& texture)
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
void RegisterSeedClasses() noexcept
{
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
    RegisterSparseTextureClass();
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
    StartStoredObjectModel(&RegisterSeedClasses);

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

    CustomRenderTexture customCube(kMemTexture);
    customCube.SetWidth(32);
    customCube.SetHeight(32);
    customCube.SetDimension(kTexDimCUBE);
    customCube.SetCubemapFaceMask(5);
    customCube.SetDoubleBuffered(true);
    customCube.SetWrapUpdateZones(true);
    customCube.SetInitializationColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.f));
    customCube.SetUpdateMode(CustomRenderTexture::kModeRealtime);
    customCube.SetUpdatePeriod(0.5f);
    UpdateZoneInfo zones[2];
    zones[0].updateZoneCenter = Vector3f(0.25f, 0.75f, 0.5f);
    zones[0].updateZoneSize = Vector3f(0.5f, 0.5f, 1.f);
    zones[0].passIndex = 1;
    zones[0].needSwap = true;
    zones[1].updateZoneCenter = Vector3f(0.9f, 0.1f, 0.f);
    zones[1].updateZoneSize = Vector3f(0.2f, 0.2f, 1.f);
    zones[1].rotation = 45.f;
    customCube.SetUpdateZones(zones, 2);
    CustomRenderTexture customVolume(kMemTexture);
    customVolume.SetWidth(16);
    customVolume.SetHeight(16);
    customVolume.SetVolumeDepth(4);
    customVolume.SetDimension(kTexDim3D);
    customVolume.SetUpdateZoneSpace(1);
    customVolume.SetUpdateZones(zones, 1);
    SparseTexture sparse(kMemTexture);
    sparse.SetName("Terrain");
    sparse.SetFilterMode(0);
    sparse.SetStoredColorSpaceNoApply(1);

    const bool ok = WriteSeed(dir + "/default.bin", plain) &&
                    WriteSeed(dir + "/volume_mips_srgb.bin", volume) &&
                    WriteSeed(dir + "/cube_multisampled.bin", cube) &&
                    WriteSeed(dir + "/custom_cube_zones.bin", customCube) &&
                    WriteSeed(dir + "/custom_volume_pixel_zones.bin", customVolume) &&
                    WriteSeed(dir + "/sparse_named.bin", sparse);
    return ok ? 0 : 1;
}
