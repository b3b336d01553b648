#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/content/tests/FileTestSupport.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
class MemoryFiles : public TemporaryFileSystemTest
{
protected:
    void SetUp() override
    {
        TemporaryFileSystemTest::SetUp();
        m_Memory = GetFileSystem()->MountMemoryFileSystem();
    }
    void TearDown() override
    {
        GetFileSystem()->UnmountMemoryFileSystem();
        TemporaryFileSystemTest::TearDown();
    }

    static bool Write(const char* path, const std::string& text,
                      FilePermission permission = kFilePermissionWrite)
    {
        FileAccessor file;
        uint64_t written = 0;
        return file.Open(path, permission) && file.Write(text.size(), text.data(), &written) &&
               written == text.size() && file.Close();
    }
    static std::string Read(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFilePermissionRead))
            return "<missing>";
        std::string text(file.Size(), '\0');
        uint64_t read = 0;
        file.Read(text.size(), text.data(), &read);
        text.resize(read);
        return text;
    }
    static std::vector<std::string> List(const char* path, bool recursive, uint32_t filter = 0)
    {
        dynamic_array<FileEntryInfo> infos(kMemDynamicArray);
        FileEntry entry(path);
        EXPECT_TRUE(GetFileSystem()->Enumerate(entry, infos, recursive, filter)) << path;
        std::vector<std::string> names;
        for (const FileEntryInfo& info : infos)
            names.push_back(std::string(info.path) + (info.isDirectory ? "/" : ""));
        return names;
    }

    MemoryFileSystem* m_Memory = nullptr;
};
} // namespace

TEST_F(MemoryFiles, LookupsIgnoreCaseWhileListingsKeepIt)
{
    FileEntry directory("mem:/Dir");
    ASSERT_TRUE(directory.CreateAsDirectory());
    ASSERT_TRUE(Write("mem:/Dir/File.bin", "bytes"));
    EXPECT_EQ(Read("mem:/dir/file.bin"), "bytes");
    EXPECT_EQ(List("mem:/dir", false), (std::vector<std::string>{"mem:/Dir/File.bin"}));
    // Relative to the memory root, the listing stays relative.
    dynamic_array<FileEntryInfo> relative(kMemDynamicArray);
    FileEntry bare;
    bare.SetRawPath("Dir");
    ASSERT_TRUE(m_Memory->Enumerate(bare, relative, false, 0));
    ASSERT_EQ(relative.size(), 1u);
    EXPECT_STREQ(relative[0].path, "Dir/File.bin");
    EXPECT_EQ(m_Memory->GetKey("mem://Dir/File.BIN/"), "dir/file.bin");
}

TEST_F(MemoryFiles, OnlyTheRootPrefixIsClaimed)
{
    EXPECT_EQ(FileEntry("mem:/a").GetHandler(), m_Memory);
    const std::string local = Path("mem:/a");
    EXPECT_NE(FileEntry(local.c_str()).GetHandler(), m_Memory);
}

TEST_F(MemoryFiles, TheCountedMountLastsUntilTheLastUnmount)
{
    FileSystem* fs = GetFileSystem();
    EXPECT_EQ(fs->MountMemoryFileSystem(), m_Memory); // second holder
    fs->UnmountMemoryFileSystem();
    EXPECT_EQ(fs->FindHandler("mem:/x"), m_Memory);
    fs->UnmountMemoryFileSystem();
    EXPECT_NE(fs->FindHandler("mem:/x"), m_Memory);
    fs->MountMemoryFileSystem(); // for TearDown
}

TEST_F(MemoryFiles, AWriterExcludesReadersAndWritersWhileReadersShare)
{
    ASSERT_TRUE(Write("mem:/f", "0123456789"));
    {
        FileAccessor reader1, reader2;
        ASSERT_TRUE(reader1.Open("mem:/f", kFilePermissionRead));
        ASSERT_TRUE(reader2.Open("mem:/f", kFilePermissionRead));
        FileEntry entry("mem:/f");
        EXPECT_FALSE(entry.IsLocked());
    }
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/f", kFilePermissionReadWrite));
    FileEntry entry("mem:/f");
    EXPECT_TRUE(entry.IsLocked());
    FileAccessor refused;
    EXPECT_FALSE(refused.Open("mem:/f", kFilePermissionRead));
    EXPECT_FALSE(refused.Open("mem:/f", kFilePermissionWrite));
    writer.Close();
    EXPECT_FALSE(entry.IsLocked());
    FileAccessor reader;
    EXPECT_TRUE(reader.Open("mem:/f", kFilePermissionRead));
}

TEST_F(MemoryFiles, WriteTruncatesAppendWritesAtTheEnd)
{
    ASSERT_TRUE(Write("mem:/f", "0123456789"));
    ASSERT_TRUE(Write("mem:/f", "ab", kFilePermissionAppend));
    EXPECT_EQ(Read("mem:/f"), "0123456789ab");
    ASSERT_TRUE(Write("mem:/f", "xy", kFilePermissionWrite));
    EXPECT_EQ(Read("mem:/f"), "xy");
    // A file opened for writing cannot be read through, nor one opened for reading written.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/f", kFilePermissionWrite));
    char byte;
    uint64_t count = 0;
    EXPECT_FALSE(writer.Read(1, &byte, &count));
    writer.Close();
    FileAccessor reader;
    ASSERT_TRUE(reader.Open("mem:/f", kFilePermissionRead));
    EXPECT_FALSE(reader.Write(1, "z", &count));
    EXPECT_FALSE(reader.Open("mem:/f", static_cast<FilePermission>(4)));
}

TEST_F(MemoryFiles, SeekStaysWithinTheFile)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/seek", kFilePermissionReadWrite));
    const std::string hundred(100, 'x');
    uint64_t written = 0;
    ASSERT_TRUE(file.Write(hundred.size(), hundred.data(), &written));
    struct Case
    {
        int64_t offset;
        FileOrigin origin;
        bool ok;
        uint64_t position;
    };
    const Case cases[] = {{10, kFileOriginEnd, true, 90},       {100, kFileOriginBegin, true, 100},
                          {101, kFileOriginBegin, false, 100},  {-30, kFileOriginCurrent, true, 70},
                          {-71, kFileOriginCurrent, false, 70}, {101, kFileOriginEnd, false, 70}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(file.Position(), c.position) << c.offset << " from " << c.origin;
    }
    char buffer[8];
    uint64_t read = 1;
    ASSERT_TRUE(file.Seek(0, kFileOriginEnd));
    EXPECT_TRUE(file.Read(sizeof(buffer), buffer, &read)); // at the end: true, nothing read
    EXPECT_EQ(read, 0u);
}

TEST_F(MemoryFiles, DeleteOfADirectoryNeedsTheRecursiveFlagAndSparesLongerSiblings)
{
    for (const char* directory : {"mem:/d", "mem:/d/sub"})
        ASSERT_TRUE(FileEntry(directory).CreateAsDirectory());
    for (const char* file : {"mem:/d/sub/f", "mem:/d-longer", "mem:/d.x", "mem:/d0"})
        ASSERT_TRUE(Write(file, "x"));
    FileEntry directory("mem:/d");
    EXPECT_FALSE(directory.Delete(false));
    EXPECT_TRUE(FileEntry("mem:/d/sub/f").Exists());
    EXPECT_TRUE(directory.Delete(true));
    for (const char* gone : {"mem:/d", "mem:/d/sub", "mem:/d/sub/f"})
        EXPECT_FALSE(FileEntry(gone).Exists()) << gone;
    for (const char* kept : {"mem:/d-longer", "mem:/d.x", "mem:/d0"})
        EXPECT_EQ(Read(kept), "x") << kept;
    EXPECT_FALSE(FileEntry("mem:").Delete(true));
    EXPECT_FALSE(FileEntry("mem:/missing").Delete(true));
}

TEST_F(MemoryFiles, CopiesShareBytesUntilEitherSideIsWritten)
{
    ASSERT_TRUE(Write("mem:/a", "original"));
    FileEntry a("mem:/a");
    FileEntry b("mem:/b");
    ASSERT_TRUE(m_Memory->CopyFile(a, b));
    ASSERT_TRUE(Write("mem:/b", "copy", kFilePermissionReadWrite));
    EXPECT_EQ(Read("mem:/a"), "original");
    EXPECT_EQ(Read("mem:/b"), "copyinal");

    FileEntry c("mem:/c");
    ASSERT_TRUE(m_Memory->CopyFile(a, c));
    ASSERT_TRUE(Write("mem:/a", "new"));
    EXPECT_EQ(Read("mem:/c"), "original");
    EXPECT_TRUE(a.Delete(false));
    EXPECT_EQ(Read("mem:/c"), "original");

    FileEntry directory("mem:/dir");
    directory.CreateAsDirectory();
    EXPECT_FALSE(m_Memory->CopyFile(directory, b));
    EXPECT_FALSE(m_Memory->CopyFile(a, b)); // a is gone
}

TEST_F(MemoryFiles, MoveReKeysAWholeTreeWithItsAttributes)
{
    ASSERT_TRUE(FileEntry("mem:/Src").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/Src/Inner").CreateAsDirectory());
    ASSERT_TRUE(Write("mem:/Src/Inner/F.txt", "deep"));
    ASSERT_TRUE(Write("mem:/Src/g", "flat"));
    FileEntry marked("mem:/Src/g");
    ASSERT_TRUE(marked.SetAttributes(4, 4));
    ASSERT_TRUE(FileEntry("mem:/Taken").CreateAsDirectory());

    FileEntry from("mem:/Src");
    FileEntry taken("mem:/Taken");
    EXPECT_FALSE(m_Memory->Move(from, taken));
    FileEntry inside("mem:/src/inner/x");
    EXPECT_FALSE(m_Memory->Move(from, inside));

    FileEntry to("mem:/Dst");
    ASSERT_TRUE(m_Memory->Move(from, to));
    EXPECT_FALSE(from.Exists());
    EXPECT_EQ(Read("mem:/dst/inner/f.txt"), "deep");
    FileEntry movedMarked("mem:/Dst/g");
    EXPECT_TRUE(m_Memory->IsMarked(movedMarked));
    EXPECT_EQ(List("mem:/Dst", true),
              (std::vector<std::string>{"mem:/Dst/g", "mem:/Dst/Inner/", "mem:/Dst/Inner/F.txt"}));
}

TEST_F(MemoryFiles, MoveOfAFileReplacesTheDestination)
{
    ASSERT_TRUE(Write("mem:/a", "new"));
    ASSERT_TRUE(Write("mem:/b", "old"));
    FileEntry a("mem:/a");
    FileEntry b("mem:/b");
    ASSERT_TRUE(m_Memory->Move(a, b));
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(Read("mem:/b"), "new");
}

TEST_F(MemoryFiles, ListingsFilterAndRecurseInKeyOrder)
{
    ASSERT_TRUE(FileEntry("mem:/L").CreateAsDirectory());
    ASSERT_TRUE(FileEntry("mem:/L/sub").CreateAsDirectory());
    for (const char* file :
         {"mem:/L/b.tmp", "mem:/L/a~", "mem:/L/.hidden", "mem:/L/keep", "mem:/L/sub/x", "mem:/L-other"})
        ASSERT_TRUE(Write(file, ""));
    EXPECT_EQ(List("mem:/L", false), (std::vector<std::string>{"mem:/L/.hidden", "mem:/L/a~", "mem:/L/b.tmp",
                                                               "mem:/L/keep", "mem:/L/sub/"}));
    EXPECT_EQ(List("mem:/L", true, kEnumerateSkipIgnoredNames | kEnumerateSkipTemporaryFiles),
              (std::vector<std::string>{"mem:/L/keep", "mem:/L/sub/", "mem:/L/sub/x"}));
    EXPECT_EQ(List("mem:/", false), (std::vector<std::string>{"mem:/L/", "mem:/L-other"}));
}

TEST_F(MemoryFiles, ParentDirectoryAnswersWhetherItExists)
{
    ASSERT_TRUE(FileEntry("mem:/p").CreateAsDirectory());
    core::string parent;
    EXPECT_TRUE(m_Memory->GetParentDirectory("mem:/p/child", parent));
    EXPECT_EQ(parent, "mem:/p");
    EXPECT_FALSE(m_Memory->GetParentDirectory("mem:/q/child", parent));
    EXPECT_STREQ(m_Memory->GetLastPathNameComponent("mem:/p/child"), "child");
    EXPECT_FALSE(FileEntry("mem:/p").CreateAsFile());
}

TEST(MemoryFileEntry, AnAdaptedBufferReadsAndWritesInPlaceAndClosesOnce)
{
    char bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    FileEntry entry = CreateMemoryFileEntry(kMemFile, kFilePermissionReadWrite, bytes, sizeof(bytes), false);
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_STREQ(entry.GetPath(), "");
    FileAccessorHandler* adapter = entry.GetAccessor();
    ASSERT_NE(adapter, nullptr);
    uint64_t count = 0;
    EXPECT_TRUE(adapter->WriteAt(entry, 2, 2, "XY", &count));
    EXPECT_EQ(std::string(bytes, 8), "abXYefgh");
    char read[4] = {};
    EXPECT_TRUE(adapter->ReadAt(entry, 4, 4, read, &count));
    EXPECT_EQ(std::string(read, count), "efgh");
    EXPECT_EQ(adapter->Size(entry), 8u);
    EXPECT_TRUE(adapter->Close(entry));
    EXPECT_EQ(entry.GetAccessor(), nullptr);

    // Through an accessor: the second close finds no accessor.
    FileAccessor accessor;
    FileEntry other = CreateMemoryFileEntry(kMemFile, kFilePermissionRead, bytes, sizeof(bytes), false);
    ASSERT_TRUE(accessor.Open(other, kFilePermissionRead));
    EXPECT_TRUE(accessor.Close());
    EXPECT_FALSE(accessor.Close());
}
