#include <gtest/gtest.h>

#include "Runtime/content/ArchiveFileSystem.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/tests/ArchiveTestSupport.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
class ArchiveFileSystemTest : public TemporaryFileSystemTest
{
protected:
    // Writes an archive of the nodes (LZ4 blocks of 64 KiB) and returns its path.
    std::string WriteArchive(const std::string& name, const std::vector<archbuild::Node>& nodes,
                             archbuild::Kind kind = archbuild::kLz4)
    {
        archbuild::Layout layout;
        layout.blockKind = kind;
        layout.chunkSize = 0x10000;
        const std::string path = Path(name);
        EXPECT_TRUE(archbuild::WriteWholeFile(path, archbuild::BuildArchive(nodes, layout).bytes));
        return path;
    }

    static std::string ReadThrough(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFilePermissionRead))
            return "<unopened>";
        std::string text(file.Size(), '\0');
        uint64_t count = 0;
        if (!text.empty() && (!file.Read(text.size(), text.data(), &count) || count != text.size()))
            return "<short>";
        return text;
    }

    static archbuild::Node TextNode(const std::string& path, const std::string& text, uint32_t flags = 0)
    {
        return archbuild::Node{path, std::vector<uint8_t>(text.begin(), text.end()), flags};
    }
};
} // namespace

TEST_F(ArchiveFileSystemTest, ReadsAtTheEndOfANodeDependOnWhatFollowsIt)
{
    const std::string path =
        WriteArchive("a.vemro3d", {TextNode("first", "12345"), TextNode("last", "6789")}, archbuild::kNone);
    ArchiveFileSystem archives(Path("mount").c_str());
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    struct Case
    {
        const char* node;
        uint64_t position;
        bool ok;
    };
    const Case cases[] = {{"first", 5, true}, {"last", 4, false}, {"first", 6, false}, {"first", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.node) + " at " + std::to_string(c.position));
        FileEntry entry;
        entry.SetRawPath((Path("mount") + "/" + c.node).c_str());
        ASSERT_TRUE(archives.Open(entry, kFilePermissionRead, 0));
        char buffer[8];
        uint64_t count = 99;
        EXPECT_EQ(archives.ReadAt(entry, c.position, sizeof(buffer), buffer, &count), c.ok);
        EXPECT_EQ(archives.Close(entry), true);
    }
}

TEST_F(ArchiveFileSystemTest, SeeksStopBeforeTheNodeSize)
{
    const std::string path = WriteArchive("a.vemro3d", {TextNode("n", "0123456789")});
    ArchiveFileSystem archives("pre");
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    FileEntry entry;
    entry.SetRawPath("pre/n");
    ASSERT_TRUE(archives.Open(entry, kFilePermissionRead, 0));
    EXPECT_TRUE(archives.Seek(entry, 9, kFileOriginBegin));
    EXPECT_FALSE(archives.Seek(entry, 10, kFileOriginBegin));
    EXPECT_FALSE(archives.Seek(entry, 0, kFileOriginEnd));
    EXPECT_TRUE(archives.Seek(entry, 3, kFileOriginEnd));
    char c = 0;
    uint64_t count = 0;
    EXPECT_TRUE(archives.Read(entry, 1, &c, &count));
    EXPECT_EQ(c, '7');
    archives.Close(entry);
}

TEST_F(ArchiveFileSystemTest, MountingOnePathTwiceKeepsTheFirst)
{
    const std::string path = WriteArchive("a.vemro3d", {TextNode("n", "x")});
    ArchiveFileSystem archives("pre");
    EXPECT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    EXPECT_FALSE(archives.MountArchive(path.c_str(), nullptr));
    FileEntry entry;
    entry.SetRawPath("pre/n");
    EXPECT_TRUE(archives.Exists(entry));
}

TEST_F(ArchiveFileSystemTest, RemovingOneOfTwoArchivesWithOneKeyKeepsTheOthersNode)
{
    const std::string firstPath =
        WriteArchive("first.vemro3d", {TextNode("shared", "first"), TextNode("one", "1")});
    const std::string secondPath = WriteArchive("second.vemro3d", {TextNode("shared", "second")});
    ArchiveStorageReader* first = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    ArchiveStorageReader* second = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(first->Initialize(firstPath.c_str(), 0), 0);
    ASSERT_EQ(second->Initialize(secondPath.c_str(), 0), 0);
    first->CloseFile();
    second->CloseFile();
    ArchiveFileSystem archives("archive:/");
    archives.AddArchive(first);
    archives.AddArchive(second);
    auto read = [&](const char* name)
    {
        FileEntry entry;
        entry.SetRawPath(name);
        if (!archives.Open(entry, kFilePermissionRead, 0))
            return std::string("<none>");
        std::string text(archives.Size(entry), '\0');
        uint64_t count = 0;
        archives.Read(entry, text.size(), text.data(), &count);
        archives.Close(entry);
        return text;
    };
    EXPECT_EQ(read("archive:/shared"), "second"); // the later mount wins
    archives.RemoveArchive(second);
    EXPECT_EQ(read("archive:/shared"), "first");
    EXPECT_EQ(read("archive:/one"), "1");
    archives.RemoveArchive(first);
    EXPECT_EQ(read("archive:/shared"), "<none>");
    EXPECT_FALSE(archives.HasArchives());
    first->Release();
    second->Release();
}

TEST_F(ArchiveFileSystemTest, EnumeratesNodesUnderAFolderNode)
{
    const std::string path = WriteArchive(
        "a.vemro3d", {TextNode("assets", "", 1), TextNode("assets/a.txt", "a"), TextNode("assets/sub", "", 1),
                      TextNode("assets/sub/b.txt", "b"), TextNode("assets.tmp", "t"), TextNode("top", "t")});
    ArchiveFileSystem archives(Path("data").c_str());
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    auto list = [&](const std::string& folder, bool recursive, uint32_t filter)
    {
        FileEntry entry;
        entry.SetRawPath(folder.c_str());
        dynamic_array<FileEntryInfo> out;
        std::vector<std::string> names;
        if (!archives.Enumerate(entry, out, recursive, filter))
            names.push_back("<false>");
        for (const FileEntryInfo& info : out)
            names.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
        return names;
    };
    const std::string data = Path("data");
    const std::string folder = Path("");
    EXPECT_EQ(list(data + "/assets", false, 0),
              (std::vector<std::string>{folder + "/assets/a.txt", folder + "/assets/sub/"}));
    EXPECT_EQ(list(data + "/assets", true, kEnumerateSkipVisibleDirectories),
              (std::vector<std::string>{folder + "/assets/a.txt", folder + "/assets/sub/b.txt"}));
    EXPECT_EQ(list(data + "/nothing", false, 0), (std::vector<std::string>{"<false>"}));
    EXPECT_EQ(list("assets/sub", false, 0), (std::vector<std::string>{"assets/sub/b.txt"}));
}

TEST_F(ArchiveFileSystemTest, ClaimsOnlyPathsThatBeginWithItsPrefix)
{
    ArchiveFileSystem archives("archive:/");
    EXPECT_TRUE(archives.HandlesPath("archive:/CAB-1/file"));
    EXPECT_FALSE(archives.HandlesPath("/tmp/archive:/file"));
    EXPECT_FALSE(archives.HandlesPath("mem:/x"));
}

TEST_F(ArchiveFileSystemTest, ThePlayerDataArchiveServesItsFilesBeforeTheFolders)
{
    MakeDirectory("Data");
    WriteFile("Data/both.txt", "disk");
    WriteFile("Data/disk.txt", "only on disk");
    WriteArchive("Data/data.vemro3d",
                 {TextNode("both.txt", "archive"), TextNode("inner.txt", "only in archive")},
                 archbuild::kLzma);
    FileSystem* fileSystem = GetFileSystem();
    FileSystemHandler* root = fileSystem->GetRootHandler();
    ASSERT_TRUE(
        fileSystem->InstallPlayerDataArchive(Path("Data").c_str(), Path("Data/data.vemro3d").c_str()));
    EXPECT_NE(fileSystem->GetRootHandler(), root);
    EXPECT_EQ(ReadThrough(Path("Data/both.txt")), "archive");
    EXPECT_EQ(ReadThrough(Path("Data/disk.txt")), "only on disk");
    EXPECT_EQ(ReadThrough(Path("Data/inner.txt")), "only in archive");
    EXPECT_TRUE(IsFileCreated(core::string(Path("Data/inner.txt").c_str())));
}

TEST_F(ArchiveFileSystemTest, AMissingPlayerDataArchiveLeavesTheLocalFiles)
{
    MakeDirectory("Data");
    FileSystem* fileSystem = GetFileSystem();
    FileSystemHandler* root = fileSystem->GetRootHandler();
    ConsoleText console;
    EXPECT_FALSE(
        fileSystem->InstallPlayerDataArchive(Path("Data").c_str(), Path("Data/data.vemro3d").c_str()));
    EXPECT_EQ(fileSystem->GetRootHandler(), root);
    EXPECT_NE(console.Get().find("Player data archive not found at `" + Path("Data/data.vemro3d") +
                                 "`, using local filesystem"),
              std::string::npos);
}
