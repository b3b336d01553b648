// Sixteen 256 x 256 RGBA32 textures streamed from a resource file through the upload manager (file
// reads into the staging ring, then uploads to a device that copies what it gets) beside UploadTexture of
// the same bytes from memory. The ratio is what streaming costs over pixels already in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/StoredObjectModel.h"
#include "TestSupport/TempFolder.h"

namespace
{
constexpr int kSide = 256;
constexpr int kTextures = 16;
constexpr size_t kTextureBytes = size_t(kSide) * kSide * 4;

// Takes a copy of every upload, as a driver does, so both paths move the same bytes once more.
class CopyingDevice : public vemro_test::RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t dataSize, int, int, int,
                         int, uint32_t) noexcept override
    {
        copy.assign(data, data + dataSize);
        benchmark::DoNotOptimize(copy.data());
    }
    std::vector<uint8_t> copy;
};

struct BenchWorld
{
    BenchWorld()
    {
        StartStoredObjectModel(&RegisterTexture2DClass);
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        if (GetAsyncReadManager() == nullptr)
            CreateAsyncReadManager();
        SetGfxDevice(&device);
        pixels.resize(kTextureBytes * kTextures);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 13 + i / 4096);
        path = folder.Path("textures.stream");
        written = WriteBytesToFile(pixels.data(), pixels.size(), path.c_str());
    }
    vemro_test::TempFolder folder;
    CopyingDevice device;
    std::vector<uint8_t> pixels;
    std::string path;
    bool written = false;
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

void BM_StreamedUpload(benchmark::State& state)
{
    BenchWorld& world = World();
    if (!world.written)
        state.SkipWithError("the stream file could not be written");
    AsyncUploadManager manager;
    for (auto _ : state)
    {
        AsyncUploadCommand* last = nullptr;
        uint32_t lastFence = 0;
        for (int i = 0; i < kTextures; ++i)
        {
            AsyncUploadCommand* command = manager.GetCommand();
            command->textureID = uint32_t(1000 + i);
            command->readBlockSize = kTextureBytes;
            command->blockCount = 1;
            command->width = command->height = kSide;
            command->format = kTexFormatRGBA32;
            command->uploadFlags = 1;
            command->packed = AsyncUploadCommand::Pack(1, 1, kTexDim2D, 0, 1, 0, 0, false, false, false);
            command->fileOffset = uint64_t(i) * kTextureBytes;
            command->filePath = world.path.c_str();
            last = command;
            lastFence = manager.QueueCommand(*command);
        }
        manager.SyncCommand(world.device, uint32_t(1000 + kTextures - 1), *last, lastFence, 4);
        world.device.calls.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes) * kTextures);
}
BENCHMARK(BM_StreamedUpload)->Unit(benchmark::kMicrosecond);

void BM_UploadTextureFromMemory(benchmark::State& state)
{
    BenchWorld& world = World();
    std::vector<Texture2D*> textures;
    for (int i = 0; i < kTextures; ++i)
    {
        Texture2D* texture = new Texture2D(kMemTexture);
        texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, -1);
        texture->SetIsReadable(true);
        ImageView level;
        if (!texture->GetWriteImageReference(level, 0, 0))
            state.SkipWithError("the texture has no pixels");
        else
            std::copy(world.pixels.begin() + long(i * kTextureBytes),
                      world.pixels.begin() + long((i + 1) * kTextureBytes), level.GetImageData());
        textures.push_back(texture);
    }
    for (auto _ : state)
    {
        for (Texture2D* texture : textures)
            texture->UploadTexture();
        world.device.calls.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextureBytes) * kTextures);
    for (Texture2D* texture : textures)
        delete texture;
}
BENCHMARK(BM_UploadTextureFromMemory)->Unit(benchmark::kMicrosecond);
} // namespace
