#include <gtest/gtest.h>

#include "Runtime/content/AssetBundleFileSystem.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/tests/ArchiveTestSupport.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
class AssetBundleFileSystemTest : public TemporaryFileSystemTest
{
protected:
    ArchiveStorageReader* OpenBundle(const std::string& name, const std::string& prefix)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(archbuild::WriteWholeFile(
            path, archbuild::BuildArchive({{"CAB-1", {'o', 'k'}, 4}}, archbuild::Layout()).bytes));
        ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
        EXPECT_EQ(reader->Initialize(path.c_str(), 0), 0);
        reader->CloseFile();
        reader->SetMountPrefix(core::string(prefix.c_str()));
        return reader;
    }

    static std::string ReadAll(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFilePermissionRead))
            return "<unopened>";
        char text[16] = {};
        uint64_t count = 0;
        file.Read(sizeof(text) - 1, text, &count);
        return text;
    }
};
} // namespace

TEST_F(AssetBundleFileSystemTest, RegistersWithTheFirstBundleAndLeavesWithTheLast)
{
    AssetBundleFileSystem handler("archive:/");
    ArchiveStorageReader* bundle = OpenBundle("bundle", "CAB-1/");
    EXPECT_NE(GetFileSystem()->FindHandler("archive:/CAB-1/CAB-1"), &handler);

    ASSERT_TRUE(handler.MountArchive(bundle));
    EXPECT_TRUE(handler.IsRegistered());
    EXPECT_EQ(GetFileSystem()->FindHandler("archive:/CAB-1/CAB-1"), &handler);
    EXPECT_EQ(ReadAll("archive:/CAB-1/CAB-1"), "ok");

    handler.UnmountArchive(bundle);
    EXPECT_FALSE(handler.IsRegistered());
    EXPECT_EQ(ReadAll("archive:/CAB-1/CAB-1"), "<unopened>");

    ASSERT_TRUE(handler.MountArchive(bundle));
    EXPECT_EQ(ReadAll("archive:/CAB-1/CAB-1"), "ok");
    handler.UnmountArchive(bundle);
    bundle->Release();
}

TEST_F(AssetBundleFileSystemTest, UnmountingAReaderNeverMountedStillUnregistersAnIdleHandler)
{
    AssetBundleFileSystem handler("archive:/");
    ArchiveStorageReader* mounted = OpenBundle("a", "CAB-1/");
    ArchiveStorageReader* stranger = OpenBundle("b", "CAB-2/");
    ASSERT_TRUE(handler.MountArchive(mounted));
    handler.UnmountArchive(stranger);
    EXPECT_TRUE(handler.IsRegistered());
    EXPECT_EQ(ReadAll("archive:/CAB-1/CAB-1"), "ok");
    handler.UnmountArchive(mounted);
    handler.UnmountArchive(stranger);
    EXPECT_FALSE(handler.IsRegistered());
    mounted->Release();
    stranger->Release();
}

TEST_F(AssetBundleFileSystemTest, OnlyPathsBeginningWithThePrefixAreAbsolute)
{
    AssetBundleFileSystem handler("archive:/");
    EXPECT_FALSE(handler.IsAbsolutePath("archive:"));
    EXPECT_TRUE(handler.IsAbsolutePath("archive:/x"));
    EXPECT_EQ(std::string(handler.ToAbsolutePath("x").c_str()), "archive:/x");
}

TEST_F(AssetBundleFileSystemTest, AnAbsoluteListingOfABundleNamesEachNodeWithALeadingSlash)
{
    AssetBundleFileSystem handler("archive:/");
    ArchiveStorageReader* bundle = OpenBundle("bundle", "CAB-1/");
    ASSERT_TRUE(handler.MountArchive(bundle));
    ArchiveFileSystem archives("archive:/");
    archives.AddArchive(bundle);
    FileEntry entry;
    entry.SetRawPath("archive:/");
    dynamic_array<FileEntryInfo> out;
    ASSERT_TRUE(archives.Enumerate(entry, out, true, 0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_STREQ(out[0].path, "/CAB-1/CAB-1");
    archives.RemoveArchive(bundle);
    handler.UnmountArchive(bundle);
    bundle->Release();
}
