#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/AssetCatalogFileSystem.h"
#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
std::string Hundred()
{
    std::string bytes(100, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

class AssetCatalogFiles : public TemporaryFileSystemTest
{
protected:
    void SetUp() override
    {
        TemporaryFileSystemTest::SetUp();
        m_Catalog.Register("x", Hundred().data(), 100);
        m_Catalog.Register("Maps/level.bytes", "level", 5);
        ASSERT_TRUE(GetFileSystem()->Mount(&m_Handler));
    }
    void TearDown() override
    {
        GetFileSystem()->Unmount(&m_Handler);
        TemporaryFileSystemTest::TearDown();
    }

    MemoryAssetCatalog m_Catalog;
    AssetCatalogFileSystemHandler m_Handler{"res:", &m_Catalog};
};
} // namespace

TEST_F(AssetCatalogFiles, PathsWithAndWithoutTheSlashNameTheSameAsset)
{
    for (const char* path : {"res:/x", "res:x", "res://x"})
    {
        FileEntry entry(path);
        EXPECT_EQ(entry.GetHandler(), &m_Handler) << path;
        EXPECT_TRUE(entry.Exists()) << path;
        EXPECT_EQ(entry.Size(), 100u) << path;
    }
    EXPECT_STREQ(m_Handler.GetAssetName("res:/Maps/level.bytes"), "Maps/level.bytes");
    EXPECT_FALSE(FileEntry("res:/missing").Exists());
    EXPECT_EQ(FileEntry("res:/missing").Size(), 0u);
}

TEST_F(AssetCatalogFiles, ReadsAreCutAtTheEndAndStillSucceedPastIt)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:/x", kFilePermissionRead));
    struct Case
    {
        uint64_t position;
        uint64_t read;
    };
    const Case cases[] = {{0, 100}, {90, 10}, {100, 0}, {101, 0}};
    const std::string expected = Hundred();
    for (const Case& c : cases)
    {
        char buffer[100];
        uint64_t read = 99;
        EXPECT_TRUE(file.ReadAt(c.position, 100, buffer, &read)) << c.position;
        EXPECT_EQ(read, c.read) << c.position;
        EXPECT_EQ(std::string(buffer, read), expected.substr(std::min<uint64_t>(c.position, 100), c.read));
    }
}

TEST_F(AssetCatalogFiles, SeekStaysWithinTheAsset)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:/x", kFilePermissionRead));
    EXPECT_TRUE(file.Seek(0, kFileOriginEnd));
    EXPECT_EQ(file.Position(), 100u);
    EXPECT_TRUE(file.Seek(40, kFileOriginBegin));
    EXPECT_FALSE(file.Seek(61, kFileOriginCurrent));
    EXPECT_EQ(file.Position(), 40u);
    EXPECT_TRUE(file.Seek(5, static_cast<FileOrigin>(7))); // an unknown origin rewinds
    EXPECT_EQ(file.Position(), 0u);
}

TEST_F(AssetCatalogFiles, TheCatalogueIsReadOnly)
{
    FileAccessor file;
    EXPECT_FALSE(file.Open("res:/x", kFilePermissionWrite));
    EXPECT_FALSE(file.Open("res:/x", kFilePermissionReadWrite));
    FileEntry entry("res:/x");
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_FALSE(m_Handler.Touch(entry));
    EXPECT_EQ(entry.GetError(), kFileErrorNotSupported);
    EXPECT_TRUE(m_Handler.Lock(entry, kFileLockExclusive));
    EXPECT_TRUE(m_Handler.DeleteRecursively(entry));
    EXPECT_TRUE(entry.Exists());
    // Closing twice: the record is gone the second time.
    FileEntry opened("res:/x");
    ASSERT_TRUE(m_Handler.Open(opened, kFilePermissionRead, 0));
    EXPECT_TRUE(m_Handler.Close(opened));
    EXPECT_FALSE(m_Handler.Close(opened));
}

TEST_F(AssetCatalogFiles, AFolderServesItsFilesAndNothingOutsideIt)
{
    MakeDirectory("catalog/Maps");
    WriteFile("catalog/Maps/level.bytes", "from disk");
    WriteFile("secret", "outside");
    FolderAssetCatalog folder(Path("catalog").c_str());
    AssetCatalogFileSystemHandler handler("res:", &folder);
    FileEntry entry;
    entry.SetRawPath("res:/Maps/level.bytes");
    handler.AttachEntry(entry);
    ASSERT_TRUE(handler.Open(entry, kFilePermissionRead, 0));
    char buffer[32];
    uint64_t read = 0;
    ASSERT_TRUE(handler.Read(entry, sizeof(buffer), buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "from disk");
    handler.Close(entry);
    for (const char* escaping : {"res:/../secret", "res:/Maps/../../secret", "res:/Maps/.."})
    {
        FileEntry outside;
        outside.SetRawPath(escaping);
        EXPECT_FALSE(handler.Exists(outside)) << escaping;
    }
}

TEST(AssetCatalogWithoutCatalogue, EveryLoadSaysSo)
{
    AssetCatalogFileSystemHandler handler("res:", nullptr);
    FileEntry entry;
    entry.SetRawPath("res:/x");
    ConsoleText console;
    EXPECT_FALSE(handler.Exists(entry));
    EXPECT_EQ(console.Get(), "Asset catalog file system is since iOS9 (path: \"x\")");
}
