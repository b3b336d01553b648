// Streamed texture uploads: the staging ring's block order, the per-frame budget, reads held for
// a free slot or a bigger ring, the idle clean-up and failed reads, against a real data file read by
// the file reader thread and a device that records the pixels it receives.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/graphics/tests/StreamedTextureBytes.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/TempFolder.h"

namespace
{
struct StreamUpload
{
    int32_t id, dimension;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0, depth = 0, mipCount = 0; // the volume and array kinds
};

class StreamRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    std::vector<StreamUpload> uploads;
    std::vector<std::string> names;

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int, int,
                         int, int, uint32_t) noexcept override
    {
        uploads.push_back(StreamUpload{texture.m_ID, kTexDim2D, std::vector<uint8_t>(data, data + dataSize)});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceSize, int size,
                           int, int mipCount, uint32_t) noexcept override
    {
        uploads.push_back(StreamUpload{texture.m_ID, kTexDimCUBE, std::vector<uint8_t>(data, data + dataSize),
                                       size, size, faceSize != 0 ? int(dataSize / faceSize) : 0, mipCount});
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                int count, int, int mipCount, uint32_t) noexcept override
    {
        const size_t bytes = elementSize * size_t(count) * 6;
        uploads.push_back(StreamUpload{texture.m_ID, kTexDimCubeArray,
                                       std::vector<uint8_t>(data, data + bytes), size, size, count,
                                       mipCount});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                         int depth, int, int mipCount, uint32_t) noexcept override
    {
        uploads.push_back(StreamUpload{texture.m_ID, kTexDim3D, std::vector<uint8_t>(data, data + dataSize),
                                       width, height, depth, mipCount});
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, int, int mipCount, uint32_t) noexcept override
    {
        const size_t bytes = elementSize * size_t(depth);
        uploads.push_back(StreamUpload{texture.m_ID, kTexDim2DArray, std::vector<uint8_t>(data, data + bytes),
                                       width, height, depth, mipCount});
    }
    void SetTextureName(TextureID, const char* name) noexcept override { names.push_back(name); }

    const StreamUpload* Find(int32_t id) const
    {
        for (const StreamUpload& upload : uploads)
            if (upload.id == id)
                return &upload;
        return nullptr;
    }
};

// Time stands still unless a test moves it, so a budget above 0 never runs out.
std::atomic<uint64_t> g_NowNs{0};
uint64_t TestClock() noexcept
{
    return g_NowNs.load();
}

// The pixels of texture i in the stream file: every byte says which texture it belongs to.
uint8_t PixelByte(int i, size_t offset)
{
    return uint8_t(i * 7 + offset % 5);
}

class AsyncUploadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        if (GetAsyncReadManager() == nullptr)
        {
            CreateAsyncReadManager();
            m_CreatedReader = true;
        }
        manager.SetClock(&TestClock);
        g_NowNs = 0;
    }
    void TearDown() override
    {
        // Every read must be over before the reader goes.
        WaitForIssuedReads();
        if (m_CreatedReader)
            DestroyAsyncReadManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    // Writes a stream file holding `count` textures of `bytes` bytes each, back to back.
    std::string WriteStream(const std::string& name, int count, size_t bytes)
    {
        std::vector<uint8_t> data(size_t(count) * bytes);
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < bytes; ++b)
                data[size_t(i) * bytes + b] = PixelByte(i, b);
        const std::string path = vemro_test::TestTempDir() + name;
        EXPECT_TRUE(WriteBytesToFile(data.data(), data.size(), path.c_str()));
        return path;
    }

    // A 2D command for texture `index` of a stream of `bytes`-byte Alpha8 textures.
    std::pair<AsyncUploadCommand*, uint32_t> Queue(const std::string& path, int index, size_t bytes,
                                                   int dimension = kTexDim2D)
    {
        AsyncUploadCommand* command = manager.GetCommand();
        command->textureID = uint32_t(100 + index);
        command->readBlockSize = bytes;
        command->blockCount = 1;
        command->width = int(bytes);
        command->height = 1;
        command->format = kTexFormatAlpha8;
        command->uploadFlags = 1;
        command->packed = AsyncUploadCommand::Pack(1, 1, dimension, 0, 1, 0, 0, false, false, false);
        command->fileOffset = uint64_t(index) * bytes;
        command->filePath = path.c_str();
        command->name = ("tex" + std::to_string(index)).c_str();
        return {command, manager.QueueCommand(*command)};
    }

    // Budget-0 passes until every issued read has finished and reached the ready queue.
    void Drain(int bufferMB = 1)
    {
        manager.AsyncResourceUpload(device, 0, bufferMB, 0);
        if (manager.GetReadsInProgress() != 0)
            WaitForIssuedReads();
        EXPECT_EQ(manager.GetReadsInProgress(), 0);
        manager.AsyncResourceUpload(device, 0, bufferMB, 0);
    }
    static void WaitForIssuedReads()
    {
        // The reader runs commands in submission order: one submitted now finishes after them.
        AsyncReadCommand barrier;
        barrier.kind = kAsyncReadCloseAllCachedFiles;
        AsyncReadRequest(barrier);
        AsyncReadSyncRequest(barrier);
    }

    void ExpectPixels(int index, size_t bytes)
    {
        const StreamUpload* upload = device.Find(100 + index);
        ASSERT_NE(upload, nullptr) << "texture " << index;
        ASSERT_EQ(upload->bytes.size(), bytes);
        for (size_t b = 0; b < bytes; ++b)
            ASSERT_EQ(upload->bytes[b], PixelByte(index, b)) << "texture " << index << " byte " << b;
    }

    StreamRecordingDevice device;
    AsyncUploadManager manager;

private:
    bool m_CreatedReader = false;
    bool m_CreatedFileSystem = false;
};
} // namespace

TEST(AsyncUploadRing, BlocksWrapAndComeBackInTheOrderTheyWereTaken)
{
    AsyncUploadRing ring(16);
    struct Step
    {
        char op; // 'a' allocate, 'r' release
        uint32_t n;
        int expectOffset; // -1: the allocation fails
        uint32_t release, write;
    };
    const Step steps[] = {
        {'a', 6, 0, 0, 6},   {'a', 6, 6, 0, 12}, {'a', 6, -1, 0, 12}, // 4 bytes left at the end, none before
        {'r', 6, 0, 6, 12},  {'a', 6, 0, 6, 6},                       // wraps to the start
        {'a', 1, -1, 6, 6},                                           // the writer may not reach the reader
        {'r', 6, 0, 12, 6},  {'r', 6, 0, 6, 6},                       // the reader follows the wrap
        {'a', 12, 0, 6, 12},                                          // empty ring: the whole capacity
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& step = steps[i];
        if (step.op == 'a')
        {
            uint8_t* block = ring.Allocate(step.n);
            if (step.expectOffset < 0)
                EXPECT_EQ(block, nullptr) << "step " << i;
            else
                EXPECT_EQ(block, ring.GetData() + step.expectOffset) << "step " << i;
        }
        else
            ring.Release(step.n);
        EXPECT_EQ(ring.GetReleasePosition(), step.release) << "step " << i;
        EXPECT_EQ(ring.GetWritePosition(), step.write) << "step " << i;
    }
}

TEST_F(AsyncUploadTest, ABudgetOfZeroUploadsNothingButAWaitUploadsUpToItsTexture)
{
    const size_t bytes = 256;
    const std::string path = WriteStream("budget.stream", 3, bytes);
    std::vector<std::pair<AsyncUploadCommand*, uint32_t>> queued;
    for (int i = 0; i < 3; ++i)
        queued.push_back(Queue(path, i, bytes));
    Drain();
    Drain();
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(manager.GetIssuedCount(), 3);

    manager.SyncCommand(device, 101, *queued[1].first, queued[1].second, 1);
    EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*queued[1].first, queued[1].second));
    ASSERT_EQ(device.uploads.size(), 2u); // the ready queue is first in, first out; the wait stops at its own
    ExpectPixels(0, bytes);
    ExpectPixels(1, bytes);
    EXPECT_FALSE(AsyncUploadManager::IsCommandDone(*queued[2].first, queued[2].second));
    EXPECT_EQ(device.names, (std::vector<std::string>{"tex0", "tex1"}));

    // A budget that never runs out uploads the rest in one pass.
    manager.AsyncResourceUpload(device, 5, 1, 0);
    ExpectPixels(2, bytes);
}

TEST_F(AsyncUploadTest, ACommandBiggerThanTheRingWaitsForTheReadsInFlightThenGetsAPowerOfTwoRing)
{
    const size_t small = 1024;
    const size_t big = 3u << 20;
    const std::string smallPath = WriteStream("small.stream", 1, small);
    const std::string bigPath = WriteStream("big.stream", 2, big);
    auto first = Queue(smallPath, 0, small);
    auto second = Queue(bigPath, 1, big);

    manager.AsyncResourceUpload(device, 0, 1, 0);
    ASSERT_NE(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetRing()->GetCapacity(), 1u << 20);
    EXPECT_EQ(manager.GetIssuedCount(), 1); // the big one is held
    EXPECT_EQ(manager.GetRequestedSize(), int(big + 4));

    manager.SyncCommand(device, 100, *first.first, first.second, 1);
    // The small read and upload are over: the next pass makes the bigger ring and reads.
    manager.AsyncResourceUpload(device, 0, 1, 0);
    ASSERT_NE(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetRing()->GetCapacity(), 4u << 20);
    EXPECT_EQ(manager.GetPeakBufferSize(), int(big + 4));

    manager.SyncCommand(device, 101, *second.first, second.second, 1);
    ExpectPixels(0, small);
    ExpectPixels(1, big);
}

TEST_F(AsyncUploadTest, The33rdCommandWaitsForAReadSlotAndIdleFreesTheRing)
{
    const size_t bytes = 64;
    const int count = AsyncUploadManager::kReadSlots + 1;
    const std::string path = WriteStream("slots.stream", count, bytes);
    std::vector<std::pair<AsyncUploadCommand*, uint32_t>> queued;
    for (int i = 0; i < count; ++i)
        queued.push_back(Queue(path, i, bytes));

    manager.AsyncResourceUpload(device, 0, 1, 0);
    EXPECT_EQ(manager.GetIssuedCount(), AsyncUploadManager::kReadSlots);
    EXPECT_EQ(manager.GetQueuedCount(), count);

    manager.SyncCommand(device, 100 + count - 1, *queued.back().first, queued.back().second, 1);
    for (int i = 0; i < count; ++i)
        ExpectPixels(i, bytes);

    // Everything queued has completed: the ring goes and the counters start again.
    manager.AsyncResourceUpload(device, 0, 1, 0);
    EXPECT_EQ(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetIssuedCount(), 0);
    EXPECT_EQ(manager.GetCompletedCount(), 0);
    EXPECT_EQ(manager.GetQueuedCount(), 0);
    EXPECT_EQ(manager.GetBufferSize(), 0);

    auto again = Queue(path, 0, bytes);
    manager.AsyncResourceUpload(device, 0, 1, 0);
    EXPECT_NE(manager.GetRing(), nullptr);
    manager.SyncCommand(device, 100, *again.first, again.second, 1);
    EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*again.first, again.second));
}

TEST_F(AsyncUploadTest, FailedAndUnfittableReadsPrintTheirLineAndLeaveOtherPixelsIntact)
{
    const size_t bytes = 300; // not a multiple of 4: blocks carry padding
    const std::string path = WriteStream("failed.stream", 4, bytes);
    const std::string missing = vemro_test::TestTempDir() + "missing.stream";
    LogCapture log;
    auto a = Queue(path, 0, bytes);
    auto b = Queue(missing, 1, bytes);
    auto c = Queue(path, 2, bytes);
    auto huge = Queue(path, 3, bytes);
    huge.first->readBlockSize = 0xFFFFFFFFull; // no ring could ever hold it
    auto d = Queue(path, 3, bytes);
    d.first->textureID = 104;
    d.first->fileOffset = 3 * bytes;

    manager.SyncCommand(device, 104, *d.first, d.second, 1);
    for (auto* pair : {&a, &b, &c, &huge, &d})
        EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*pair->first, pair->second));
    ExpectPixels(0, bytes);
    ExpectPixels(2, bytes);
    EXPECT_EQ(device.Find(101), nullptr);
    EXPECT_EQ(device.Find(103), nullptr);
    const StreamUpload* last = device.Find(104);
    ASSERT_NE(last, nullptr);
    for (size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(last->bytes[i], PixelByte(3, i));
    const std::string text = log.Take();
    EXPECT_NE(text.find("async texture load: failed to load tex1 from " + missing + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("async texture load: failed to load tex3 from " + path + "\n"), std::string::npos)
        << text;
}

TEST_F(AsyncUploadTest, AFailedReadGivesItsRingBytesBackOnlyInItsTurn)
{
    // Two blocks fill most of a 1 MB ring; the third fits only where the first one lies.
    const size_t bytes = 400 * 1024;
    const std::string path = WriteStream("order.stream", 3, bytes);
    LogCapture log;
    auto a = Queue(path, 0, bytes);
    auto b = Queue(vemro_test::TestTempDir() + "absent.stream", 1, bytes);
    Drain();
    Drain();
    EXPECT_TRUE(device.uploads.empty());

    // Were the failed block released now, the third read would land on the first block's bytes
    // before they reach the device.
    auto c = Queue(path, 2, bytes);
    Drain();
    manager.SyncCommand(device, 102, *c.first, c.second, 1);
    EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*a.first, a.second));
    EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*b.first, b.second));
    ExpectPixels(0, bytes);
    ExpectPixels(2, bytes);
    EXPECT_EQ(device.Find(101), nullptr);
}

TEST_F(AsyncUploadTest, ARecycledCommandWhoseFenceWrappedStartsAtOne)
{
    const std::string path = WriteStream("fence.stream", 1, 16);
    auto queued = Queue(path, 0, 16);
    queued.first->fence = 0xFFFFFFFFu;
    manager.SyncCommand(device, 100, *queued.first, 0xFFFFFFFFu, 1);
    EXPECT_EQ(queued.first->fence.load(), 0u);
    AsyncUploadCommand* again = manager.GetCommand();
    EXPECT_EQ(again, queued.first); // the free list hands back the last command it got
    EXPECT_EQ(again->fence.load(), 1u);
    EXPECT_TRUE(manager.IsRequestComplete(AsyncUploadRequest{999}, 1)); // never handed out
}

TEST_F(AsyncUploadTest, DimensionsTheDeviceCannotTakeCompleteAndUnknownOnesReportAnError)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool cubeArrays = caps.hasCubeArrayTextures;
    struct Case
    {
        int dimension;
        bool cubeArraySupport;
        bool uploads;
        bool error;
    };
    const Case cases[] = {
        {kTexDimCUBE, false, true, false},
        {kTexDimCubeArray, false, false, false},
        {kTexDimCubeArray, true, true, false},
        {9, false, false, true},
    };
    const size_t bytes = 96;
    const std::string path = WriteStream("dims.stream", 1, bytes);
    for (const Case& test : cases)
    {
        caps.hasCubeArrayTextures = test.cubeArraySupport;
        device.uploads.clear();
        LogCapture log;
        auto queued = Queue(path, 0, bytes, test.dimension);
        queued.first->faceSize = bytes;
        manager.SyncCommand(device, 100, *queued.first, queued.second, 1);
        EXPECT_TRUE(AsyncUploadManager::IsCommandDone(*queued.first, queued.second)) << test.dimension;
        EXPECT_EQ(device.uploads.size(), test.uploads ? 1u : 0u) << test.dimension;
        if (test.uploads)
        {
            EXPECT_EQ(device.uploads[0].dimension, test.dimension);
        }
        EXPECT_EQ(log.Take().find("AsyncResourceUpload failed.") != std::string::npos, test.error)
            << test.dimension;
    }
    caps.hasCubeArrayTextures = cubeArrays;
}

TEST_F(AsyncUploadTest, ALoadedTextureWithAStreamPathUploadsThroughTheManagerWhenItIsWaitedFor)
{
    const size_t bytes = 8 * 8 * 4;
    const std::string path = WriteStream("texture.stream", 2, bytes);
    TestTexture source(8, 8, kTexFormatRGBA32);
    source->SetName("streamed");
    dynamic_array<uint8_t> serialized = WriteStreamedTexture(*source, path, uint32_t(bytes), uint32_t(bytes));

    TestTexture loaded;
    {
        MemoryCacheReader reader(serialized);
        BinaryStreamReader stream(0, reader, 0, serialized.size());
        static_cast<Object&>(*loaded).TransferVirtual(stream);
    }
    loaded->AfterLoadOnLoaderThread();
    SetGfxDevice(&device);
    loaded->AfterLoad(0);
    SetGfxDevice(nullptr);

    const StreamUpload* upload = device.Find(loaded->GetTextureID().m_ID);
    ASSERT_NE(upload, nullptr);
    ASSERT_EQ(upload->bytes.size(), bytes);
    for (size_t b = 0; b < bytes; ++b)
        ASSERT_EQ(upload->bytes[b], PixelByte(1, b)) << b; // the second texture of the file
    EXPECT_EQ(device.names, (std::vector<std::string>{"streamed"}));
}

// Cubes, volumes, 2D arrays and cube arrays whose pixels lie in a resource file are read as one
// block and reach the device through their own upload, with their sizes, faces or layers and mips.
TEST_F(AsyncUploadTest, StreamedCubesVolumesAndArraysUploadTheirBlockThroughTheirOwnKind)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool saved[3] = {caps.has3DTextures, caps.has2DArrayTextures, caps.hasCubeArrayTextures};
    const int32_t savedSlices = caps.maxTextureArraySlices;
    caps.has3DTextures = caps.has2DArrayTextures = caps.hasCubeArrayTextures = true;
    caps.maxTextureArraySlices = 12;
    // Textures take their device identity when made.
    SetGfxDevice(&device);
    struct Case
    {
        const char* what;
        const TypeRTTI* type;
        int dimension;
        int width, height, depth, mipCount;
    };
    const Case cases[] = {
        {"cube of 4x4 RGBA32", Cubemap::GetTypeStatic(), kTexDimCUBE, 4, 4, 6, 3},
        {"volume 4x4x2 RGBA32", Texture3D::GetTypeStatic(), kTexDim3D, 4, 4, 2, 3},
        {"array of three 4x4 Alpha8", Texture2DArray::GetTypeStatic(), kTexDim2DArray, 4, 4, 3, 3},
        {"two cubes of 4x4 RGBA32", CubemapArray::GetTypeStatic(), kTexDimCubeArray, 4, 4, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto produce = [&c]()
        {
            Texture* texture =
                static_cast<Texture*>(Object::Produce(c.type, 0, kMemTexture, kCreateOnMainThread));
            texture->Reset();
            return texture;
        };
        Texture* source = produce();
        size_t total = 0;
        size_t tail = 0;
        if (c.dimension == kTexDimCUBE)
        {
            Cubemap& cube = *static_cast<Cubemap*>(source);
            ASSERT_TRUE(cube.InitTexture(c.width, c.height, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, -1));
            total = size_t(CalculateImageMipMapSize(c.width, c.height, kTexFormatRGBA32, c.mipCount)) * 6;
            tail = 4 + 6 * 12; // the six source textures: a count, then file and path identifiers
        }
        else if (c.dimension == kTexDim3D)
        {
            Texture3D& volume = *static_cast<Texture3D*>(source);
            ASSERT_TRUE(volume.Init(c.width, c.height, c.depth, kTexFormatRGBA32, true));
            total = volume.GetDataSize();
        }
        else if (c.dimension == kTexDim2DArray)
        {
            Texture2DArray& array = *static_cast<Texture2DArray*>(source);
            ASSERT_TRUE(array.Init(c.width, c.height, c.depth, kTexFormatAlpha8, true));
            total = size_t(array.GetDataSize());
        }
        else
        {
            CubemapArray& array = *static_cast<CubemapArray*>(source);
            ASSERT_TRUE(array.InitTexture(c.width, c.height, c.depth, kTexFormatRGBA32, true));
            total = array.GetDataSize();
        }
        source->SetName("stands");
        const std::string path =
            WriteStream(std::string("kind") + std::to_string(c.dimension) + ".stream", 2, total);
        dynamic_array<uint8_t> serialized =
            WriteStreamedTexture(*source, path, uint32_t(total), uint32_t(total), total, tail);
        DeleteObjectInternal(source);

        Texture* loaded = produce();
        {
            MemoryCacheReader reader(serialized);
            BinaryStreamReader stream(0, reader, 0, serialized.size());
            static_cast<Object&>(*loaded).TransferVirtual(stream);
        }
        device.uploads.clear();
        device.names.clear();
        loaded->AfterLoadOnLoaderThread();
        EXPECT_NE(loaded->GetPendingUpload().id, 0u) << "queued on the loading side";
        loaded->AfterLoad(kAfterLoadIntegrated);

        ASSERT_EQ(device.uploads.size(), 1u);
        const StreamUpload& upload = device.uploads[0];
        EXPECT_EQ(upload.id, loaded->GetTextureID().m_ID);
        EXPECT_EQ(upload.dimension, c.dimension);
        EXPECT_EQ(upload.width, c.width);
        EXPECT_EQ(upload.height, c.height);
        EXPECT_EQ(upload.depth, c.depth);
        EXPECT_EQ(upload.mipCount, c.mipCount);
        ASSERT_EQ(upload.bytes.size(), total);
        for (size_t b = 0; b < total; ++b)
            ASSERT_EQ(upload.bytes[b], PixelByte(1, b)) << b; // the second block of the file
        EXPECT_EQ(device.names, (std::vector<std::string>{"stands"}));
        EXPECT_EQ(Texture::FindTextureByID(loaded->GetTextureID()), loaded);
        if (c.dimension == kTexDimCUBE)
        {
            EXPECT_EQ(loaded->GetSettings().m_WrapMode, 1) << "cubes are clamped";
        }
        DeleteObjectInternal(loaded);
    }
    SetGfxDevice(nullptr);
    caps.maxTextureArraySlices = savedSlices;
    caps.has3DTextures = saved[0];
    caps.has2DArrayTextures = saved[1];
    caps.hasCubeArrayTextures = saved[2];
}

TEST_F(AsyncUploadTest, ATextureWithoutAStreamPathQueuesNothing)
{
    TestTexture texture(4, 4, kTexFormatRGBA32);
    const int queuedBefore = GetAsyncUploadManager().GetQueuedCount();
    texture->AfterLoadOnLoaderThread();
    EXPECT_EQ(GetAsyncUploadManager().GetQueuedCount(), queuedBefore);
}

TEST_F(AsyncUploadTest, AConvertedStreamedTextureUploadsWhatAnUploadFromMemoryWould)
{
    // Sizes the device cannot take as stored: a converting job makes the scaled copy for the main
    // texture and the padded one for the unscaled texture, as the upload from memory does.
    GraphicsCaps& caps = *GetGraphicsCaps();
    const int32_t npot = caps.npotTextureSupport;
    struct Case
    {
        const char* name;
        int32_t width, height, format;
        bool mips;
        int32_t npotSupport;
    };
    const Case cases[] = {
        {"rgba npot without npot support", 6, 5, kTexFormatRGBA32, false, 0},
        {"dxt1 sides not a multiple of 4", 6, 10, kTexFormatDXT1, false, 2},
        {"dxt1 with mips", 10, 10, kTexFormatDXT1, true, 2},
    };
    // Without worker threads the pass converts at once; with them a job does, and the pass that
    // finds the job unfinished leaves the read for a later pass.
    for (bool workers : {false, true})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            SCOPED_TRACE(workers ? "on a worker" : "at once");
            if (workers && !JobQueueExists())
                CreateJobQueues();
            ASSERT_EQ(JobQueueExists() && GetJobQueue().GetWorkerThreadCount() > 0, workers);
            caps.npotTextureSupport = test.npotSupport;
            // Both textures take their IDs from the device, so their two IDs differ.
            SetGfxDevice(&device);
            TestTexture source(test.width, test.height, test.format, test.mips);
            source->SetName("converted");
            uint8_t* pixels = const_cast<uint8_t*>(source->GetRawImageData());
            const size_t size = source->GetRawImageDataSize();
            for (size_t b = 0; b < size; ++b)
                pixels[b] = uint8_t(b * 13 + 5);
            const std::string path = vemro_test::TestTempDir() + "converted.stream";
            ASSERT_TRUE(WriteBytesToFile(pixels, size, path.c_str()));

            StreamRecordingDevice fromMemory;
            SetGfxDevice(&fromMemory);
            source->UploadTexture();
            SetGfxDevice(&device);
            ASSERT_EQ(fromMemory.uploads.size(), 2u) << "the sizes must differ for the test to mean anything";

            dynamic_array<uint8_t> serialized = WriteStreamedTexture(*source, path, 0, uint32_t(size));
            TestTexture loaded;
            {
                MemoryCacheReader reader(serialized);
                BinaryStreamReader stream(0, reader, 0, serialized.size());
                static_cast<Object&>(*loaded).TransferVirtual(stream);
            }
            loaded->AfterLoadOnLoaderThread();
            device.uploads.clear();
            loaded->AfterLoad(0);
            SetGfxDevice(nullptr);

            const StreamUpload* main = device.Find(loaded->GetTextureID().m_ID);
            const StreamUpload* unscaled = device.Find(loaded->GetUnscaledTextureID().m_ID);
            ASSERT_NE(main, nullptr);
            ASSERT_NE(unscaled, nullptr);
            EXPECT_NE(main, unscaled);
            EXPECT_EQ(main->bytes, fromMemory.Find(source->GetTextureID().m_ID)->bytes);
            EXPECT_EQ(unscaled->bytes, fromMemory.Find(source->GetUnscaledTextureID().m_ID)->bytes);
            EXPECT_EQ(loaded->GetGPUWidth(), source->GetGPUWidth());
            SetGfxDevice(&device); // the textures go while their device is set
        }
    SetGfxDevice(nullptr);
    caps.npotTextureSupport = npot;
    DestroyJobQueues();
}
