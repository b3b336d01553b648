// Textures whose pixels the builders put in a resource stream file, loaded as the player loads a
// data folder: the persistent manager reads the objects on the loading side (each queues its
// upload), player-loop frames run the process's upload manager through the device with the current
// quality level's budget and ring size, and integration waits for what the frames have not
// finished. The device records the pixels each texture receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleLoadOperations.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/TempFolder.h"
#include "tools/bundle/BundleBuilder.h"
#include "tools/sfbuild/TextureRecords.h"

namespace
{
class PixelRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    struct Upload
    {
        int32_t id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int, int,
                         int, int, uint32_t) noexcept override
    {
        uploads.push_back(Upload{texture.m_ID, std::vector<uint8_t>(data, data + dataSize)});
    }
    const Upload* Find(int32_t id) const
    {
        for (const Upload& upload : uploads)
            if (upload.id == id)
                return &upload;
        return nullptr;
    }
};

// Real time unless a test stops it: a stopped clock never runs a budget out.
std::atomic<bool> g_ClockStopped{false};
uint64_t StoppableClock() noexcept
{
    if (g_ClockStopped.load())
        return 0;
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Pixels that say which texture they belong to and where in it they are.
std::vector<uint8_t> Pixels(int texture, size_t bytes)
{
    std::vector<uint8_t> pixels(bytes);
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = uint8_t(texture * 31 + i % 7 + i / 251);
    return pixels;
}

sfbuild::StoredTexture2D RGBA(const std::string& name, int width, int height, int index)
{
    sfbuild::StoredTexture2D texture;
    texture.name = name;
    texture.width = width;
    texture.height = height;
    texture.format = kTexFormatRGBA32;
    texture.pixels = Pixels(index, size_t(width) * size_t(height) * 4);
    return texture;
}

class StreamedTextureFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The player works in its data folder, so the records' relative paths name files there.
        m_Folder = vemro_test::TestTempDir() + "data_" + std::to_string(s_Serial++) + "/";
        ASSERT_TRUE(CreateDirectory(core::string(m_Folder.c_str())));
        m_PreviousDirectory = GetFileSystem()->SetCurrentDirectory(m_Folder.c_str());
        g_ClockStopped = false;
        GetAsyncUploadManager().SetClock(&StoppableClock);
        SetGfxDevice(&device);
        // The frames take their budget and ring size from the current quality level.
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Quality->Reset();
        SetManagerInTable(ManagerContext::kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        // Integration waits for every command; what a test left queued is finished here.
        GetPersistentManager().Lock();
        GetPersistentManager().IntegrateAllThreadedObjects();
        GetPersistentManager().Unlock();
        for (int32_t id : m_Loaded)
            if (Object* object = Object::ResolveInstanceID(id))
                DeleteObjectInternal(object);
        Frame(0, 1);
        SetManagerInTable(ManagerContext::kQualitySettings, nullptr);
        DeleteObjectInternal(m_Quality);
        SetGfxDevice(nullptr);
        g_ClockStopped = false;
        GetFileSystem()->SetCurrentDirectory(m_PreviousDirectory.c_str());
    }

    // Writes name and name + ".resS" into the data folder; the records name the stream relatively.
    void WriteFiles(const std::string& name, const std::vector<sfbuild::StoredTexture2D>& textures,
                    bool withStream = true)
    {
        const sfbuild::StreamedTextureFiles files =
            sfbuild::BuildStreamedTextureFiles(textures, name + ".resS");
        ASSERT_TRUE(WriteBytesToFile(files.serializedFile.data(), files.serializedFile.size(),
                                     (m_Folder + name).c_str()));
        if (withStream)
        {
            ASSERT_TRUE(WriteBytesToFile(files.streamFile.data(), files.streamFile.size(),
                                         (m_Folder + name + ".resS").c_str()));
        }
    }

    // Reads every object of the file as the loading thread does: the objects wait for integration.
    std::vector<int32_t> Load(const std::string& name, int count)
    {
        const core::string path((m_Folder + name).c_str());
        std::vector<int32_t> ids;
        for (int i = 1; i <= count; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, i));
        LoadProgress progress;
        EXPECT_EQ(GetPersistentManager().LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, progress),
                  0);
        m_Loaded.insert(m_Loaded.end(), ids.begin(), ids.end());
        return ids;
    }

    void Integrate(int32_t id)
    {
        GetPersistentManager().Lock();
        GetPersistentManager().GetIntegrationMutex().Lock();
        EXPECT_NE(GetPersistentManager().IntegrateThreadedObject(id), nullptr);
        GetPersistentManager().Unlock();
    }

    // One player-loop frame under a quality level with the given upload budget and ring setting.
    void Frame(int timeSliceMs, int bufferMB)
    {
        QualitySetting& level = m_Quality->GetLevelsForEdit()[size_t(m_Quality->GetCurrentIndex())];
        level.asyncUploadTimeSlice = timeSliceMs;
        level.asyncUploadBufferSize = bufferMB;
        PlayerLoop();
    }
    // Budget-0 frames until every issued read is through.
    void DrainReads(int bufferMB)
    {
        Frame(0, bufferMB);
        AsyncReadCommand barrier;
        barrier.kind = kAsyncReadCloseAllCachedFiles;
        AsyncReadRequest(barrier);
        AsyncReadSyncRequest(barrier);
        Frame(0, bufferMB);
    }

    static Texture2D* TextureOf(int32_t id) { return static_cast<Texture2D*>(Object::ResolveInstanceID(id)); }

    void ExpectPixels(int32_t id, const std::vector<uint8_t>& expected)
    {
        Texture2D* texture = TextureOf(id);
        ASSERT_NE(texture, nullptr);
        const PixelRecordingDevice::Upload* upload = device.Find(texture->GetTextureID().m_ID);
        ASSERT_NE(upload, nullptr) << texture->GetName();
        EXPECT_TRUE(upload->bytes == expected) << texture->GetName();
    }

    PixelRecordingDevice device;
    std::string m_Folder;
    QualitySettings* m_Quality = nullptr;

private:
    static inline int s_Serial = 0;
    core::string m_PreviousDirectory;

protected:
    std::vector<int32_t> m_Loaded;
};
} // namespace

// The builder's tree is written by hand; when the texture's layout changes, the builder must follow.
TEST(StreamedTextureBuilder, HandWrittenTextureTreeMatchesTheClassLayout)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    const sfbuild::TreeNodes expected = sfbuild::Texture2DTree();
    ASSERT_EQ(tree.GetNodeCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = it.GetNode();
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(it.Type()), expected[i].type);
        EXPECT_EQ(std::string(it.Name()), expected[i].name);
        EXPECT_EQ(node.m_ByteSize, expected[i].byteSize);
        EXPECT_EQ(node.m_IsArray, expected[i].isArray);
        EXPECT_EQ(node.m_Version, expected[i].version);
        EXPECT_EQ(node.m_MetaFlag, expected[i].metaFlags);
        EXPECT_EQ(node.m_Depth, expected[i].depth);
    }
    DeleteObjectInternal(texture);
}

TEST_F(StreamedTextureFiles, ABudgetOfZeroUploadsNothingPerFrameButIntegrationWaitsForItsTexture)
{
    const std::vector<sfbuild::StoredTexture2D> textures = {RGBA("first", 8, 8, 0), RGBA("second", 16, 4, 1),
                                                            RGBA("third", 4, 4, 2)};
    WriteFiles("sharedassets0.assets", textures);
    const std::vector<int32_t> ids = Load("sharedassets0.assets", 3);
    for (int frame = 0; frame < 3; ++frame)
        DrainReads(1);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(GetAsyncUploadManager().GetIssuedCount(), 3);

    // The ready queue is first in, first out: waiting for the second uploads the first on the way.
    Integrate(ids[1]);
    EXPECT_EQ(device.uploads.size(), 2u);
    ExpectPixels(ids[0], textures[0].pixels);
    ExpectPixels(ids[1], textures[1].pixels);
    EXPECT_EQ(TextureOf(ids[1])->GetDataWidth(), 16);

    // A frame whose budget does not run out uploads the rest.
    g_ClockStopped = true;
    Frame(2, 1);
    ExpectPixels(ids[2], textures[2].pixels);
}

TEST_F(StreamedTextureFiles, AThreeMegabyteTextureUnderAOneMegabyteSettingGetsAFourMegabyteRingOnceReadsDrain)
{
    // 1024 x 1024 RGB: exactly 3 MB, and square, so nothing is converted on the way.
    sfbuild::StoredTexture2D stadium = RGBA("stadium", 1024, 1024, 1);
    stadium.format = kTexFormatRGB24;
    stadium.pixels.resize(size_t(3) << 20);
    const std::vector<sfbuild::StoredTexture2D> textures = {RGBA("icon", 16, 16, 0), stadium};
    WriteFiles("sharedassets1.assets", textures);
    const std::vector<int32_t> ids = Load("sharedassets1.assets", 2);
    AsyncUploadManager& manager = GetAsyncUploadManager();

    Frame(0, 1);
    ASSERT_NE(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetRing()->GetCapacity(), 1u << 20);
    EXPECT_EQ(manager.GetIssuedCount(), 1) << "the big texture waits for a bigger ring";
    EXPECT_EQ(manager.GetRequestedSize(), (3 << 20) + 4); // one pixel of slack, rounded up to 4

    g_ClockStopped = true;
    DrainReads(1);
    Frame(2, 1); // the small one is uploaded: nothing is in flight, so the ring may grow
    ExpectPixels(ids[0], textures[0].pixels);
    Frame(0, 1);
    ASSERT_NE(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetRing()->GetCapacity(), 4u << 20);

    Integrate(ids[1]);
    ExpectPixels(ids[1], textures[1].pixels);
}

TEST_F(StreamedTextureFiles, The33rdTextureWaitsForAReadSlotAndAnIdleFrameFreesTheRing)
{
    std::vector<sfbuild::StoredTexture2D> textures;
    const int count = AsyncUploadManager::kReadSlots + 1;
    for (int i = 0; i < count; ++i)
        textures.push_back(RGBA("crowd" + std::to_string(i), 4, 4, i));
    WriteFiles("sharedassets2.assets", textures);
    const std::vector<int32_t> ids = Load("sharedassets2.assets", count);
    AsyncUploadManager& manager = GetAsyncUploadManager();

    Frame(0, 1);
    EXPECT_EQ(manager.GetIssuedCount(), AsyncUploadManager::kReadSlots);
    EXPECT_EQ(manager.GetQueuedCount(), count);

    g_ClockStopped = true;
    while (device.uploads.size() < size_t(count))
    {
        const size_t before = device.uploads.size();
        DrainReads(1);
        Frame(2, 1);
        ASSERT_GT(device.uploads.size(), before) << "a frame made no progress";
    }
    for (int i = 0; i < count; ++i)
        ExpectPixels(ids[size_t(i)], textures[size_t(i)].pixels);

    Frame(0, 1);
    EXPECT_EQ(manager.GetRing(), nullptr);
    EXPECT_EQ(manager.GetBufferSize(), 0);
    EXPECT_EQ(manager.GetIssuedCount(), 0);
    EXPECT_EQ(manager.GetQueuedCount(), 0);
}

TEST_F(StreamedTextureFiles, AFailedReadPrintsItsLineAndOtherTexturesKeepTheirPixels)
{
    const std::vector<sfbuild::StoredTexture2D> kept = {RGBA("home", 8, 8, 0), RGBA("away", 8, 8, 1)};
    const std::vector<sfbuild::StoredTexture2D> lost = {RGBA("scoreboard", 8, 8, 2)};
    WriteFiles("sharedassets3.assets", {kept[0]});
    WriteFiles("sharedassets4.assets", lost, false); // its stream file never made it to the folder
    WriteFiles("sharedassets5.assets", {kept[1]});
    LogCapture log;
    const int32_t home = Load("sharedassets3.assets", 1)[0];
    const int32_t scoreboard = Load("sharedassets4.assets", 1)[0];
    const int32_t away = Load("sharedassets5.assets", 1)[0];

    Integrate(away);
    ExpectPixels(home, kept[0].pixels);
    ExpectPixels(away, kept[1].pixels);
    Integrate(scoreboard);
    EXPECT_EQ(device.Find(TextureOf(scoreboard)->GetTextureID().m_ID), nullptr);
    const std::string path = GetFileSystem()->ResolvePath("sharedassets4.assets.resS").c_str();
    const std::string text = log.Take();
    EXPECT_NE(text.find("async texture load: failed to load scoreboard from " + path + "\n"),
              std::string::npos)
        << text;
}

// A bundle's textures name the stream node inside the bundle: loading one waits for its pixels,
// whether the archive is read in place or converted into memory first.
TEST_F(StreamedTextureFiles, ABundlesTexturesReadTheirPixelsFromTheBundlesStreamNode)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = "uniforms";
    spec.fileName = "CAB-uniforms";
    spec.assets = {{"assets/readme.txt", "readme"}};
    spec.textures = {RGBA("home", 8, 8, 0), RGBA("away", 16, 16, 1)};
    struct Case
    {
        const char* name;
        archbuild::Kind kind;
        bool streamed;
    };
    const Case cases[] = {{"lz4 chunks, read in place", archbuild::kLz4, false},
                          {"one lzma block, converted", archbuild::kLzma, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        spec.layout.blockKind = c.kind;
        spec.layout.streamed = c.streamed;
        const std::string path = m_Folder + "uniforms_" + std::to_string(int(c.kind)) + ".bundle";
        const std::vector<uint8_t> bytes = bundlebuild::BuildBundle(spec);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        device.uploads.clear();
        AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
        ASSERT_NE(bundle, nullptr);
        for (int i : {1, 0})
        {
            Object* object = bundle->LoadAsset(core::string(spec.textures[size_t(i)].name.c_str()),
                                               Texture2D::GetTypeStatic());
            ASSERT_NE(object, nullptr) << spec.textures[size_t(i)].name;
            ExpectPixels(object->GetInstanceID(), spec.textures[size_t(i)].pixels);
        }
        UnloadAssetBundle(bundle, true);
    }
}

// The stream record is read from the bundle itself, so it may send the reader only to the bundle's
// own nodes. Records patched to name another loaded bundle's stream node, a file in the data
// folder, a file by absolute path or a climb out of the archive read nothing: each of those files
// holds pixels at the record's offset that a read would otherwise upload.
TEST_F(StreamedTextureFiles, ABundlesTexturesReadStreamDataOnlyFromTheirOwnArchive)
{
    bundlebuild::BundleSpec home;
    home.bundleName = "uniforms";
    home.fileName = "CAB-uniforms";
    home.assets = {{"assets/readme.txt", "readme"}};
    home.textures = {RGBA("home", 8, 8, 0)};
    home.layout.blockKind = archbuild::kNone; // stored as is, so the record can be patched in place
    bundlebuild::BundleSpec visitors = home;
    visitors.bundleName = "visitors";
    visitors.fileName = "CAB-visitors";
    visitors.textures = {RGBA("away", 8, 8, 5)}; // same size: its block lies at the same offset
    const std::string own = bundlebuild::BundleStreamPath(home);
    ASSERT_EQ(own, "archive:/CAB-uniforms/CAB-uniforms.resS");

    const std::vector<uint8_t> visitorBytes = bundlebuild::BuildBundle(visitors);
    const std::string visitorPath = m_Folder + "visitors.bundle";
    ASSERT_TRUE(WriteBytesToFile(visitorBytes.data(), visitorBytes.size(), visitorPath.c_str()));
    AssetBundle* visiting = LoadAssetBundleFromFile(core::string(visitorPath.c_str()), 0, 0);
    ASSERT_NE(visiting, nullptr);
    // Loose copies of the visitors' pixels, named by paths as long as the record's.
    const std::vector<uint8_t> loose = sfbuild::BuildStreamedTextureFiles(visitors.textures, "x").streamFile;
    const std::string relative = std::string(own.size() - 20, 'x') + "visitors-pixels.resS";
    ASSERT_TRUE(WriteBytesToFile(loose.data(), loose.size(), (m_Folder + relative).c_str()));
    const std::string directory = vemro_test::TestTempDir();
    ASSERT_LT(directory.size(), own.size());
    const std::string absolute = directory + std::string(own.size() - directory.size(), 'p');
    ASSERT_TRUE(WriteBytesToFile(loose.data(), loose.size(), absolute.c_str()));

    struct Case
    {
        const char* what;
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {"its own stream node", own, true},
        {"another loaded bundle's stream node", "archive:/CAB-visitors/CAB-visitors.resS", false},
        {"a file in the data folder", relative, false},
        {"a file by absolute path", absolute, false},
        {"a climb out of the archive", "archive:/CAB-uniforms/../CAB-visitors/x", false},
    };
    int serial = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.path.size(), own.size());
        std::vector<uint8_t> bytes = bundlebuild::BuildBundle(home);
        int patched = 0;
        for (size_t at = 0; at + own.size() <= bytes.size(); ++at)
            if (std::equal(own.begin(), own.end(), bytes.begin() + ptrdiff_t(at)))
            {
                std::copy(c.path.begin(), c.path.end(), bytes.begin() + ptrdiff_t(at));
                ++patched;
            }
        ASSERT_EQ(patched, 1) << "one texture, one record";
        const std::string path = m_Folder + "uniforms_" + std::to_string(serial++) + ".bundle";
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        device.uploads.clear();
        LogCapture log;
        AssetBundle* bundle = LoadAssetBundleFromFile(core::string(path.c_str()), 0, 0);
        ASSERT_NE(bundle, nullptr);
        Object* object = bundle->LoadAsset(core::string("home"), Texture2D::GetTypeStatic());
        ASSERT_NE(object, nullptr);
        g_ClockStopped = true;
        DrainReads(1);
        Frame(2, 1);
        g_ClockStopped = false;
        const std::string text = log.Take();
        if (c.read)
        {
            ExpectPixels(object->GetInstanceID(), home.textures[0].pixels);
            EXPECT_EQ(text.find("outside its own archive"), std::string::npos) << text;
        }
        else
        {
            EXPECT_TRUE(device.uploads.empty()) << "nothing was read, so nothing reached the device";
            EXPECT_EQ(static_cast<Texture2D*>(object)->GetPendingUpload().id, 0u);
            EXPECT_NE(text.find("Texture 'home' of 'archive:/CAB-uniforms/CAB-uniforms' names stream data "
                                "outside its own archive ('" +
                                c.path + "'); its pixels are not read"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("async texture load: failed"), std::string::npos) << text;
        }
        UnloadAssetBundle(bundle, true);
    }
    UnloadAssetBundle(visiting, true);
}
