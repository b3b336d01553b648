#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/Directory.h"
#include "Platform/morlat/system/File.h"
#include "Platform/morlat/system/FileStream.h"
#include "Platform/morlat/system/Path.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"
#include "TestSupport/TempFolder.h"

using namespace systemtest;
using morlat::Array;
using morlat::Ref;
using System::IO::Directory;
using System::IO::File;
using System::IO::FileAccess;
using System::IO::FileMode;
using System::IO::FileStream;
using System::IO::Path;

namespace
{

Ref<System::String> FsText(const std::string& utf8)
{
    return System::String::FromUtf8(utf8);
}

void PutFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FileBytesAt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FsExceptionName(const std::function<void()>& run)
{
    return ResultOrException(
        [&]
        {
            run();
            return std::string("no exception");
        });
}

} // namespace

TEST(PathText, CombineJoinsWithOneSeparatorAndLetsARootedSecondPartWin)
{
    struct Case
    {
        const char16_t* first;
        const char16_t* second;
        std::string expected;
    } cases[] = {
        {u"a", u"b", "a/b"},
        {u"a/", u"b", "a/b"},
        {u"a", u"/b", "/b"},
        {u"", u"b", "b"},
        {u"a", u"", "a"},
        {nullptr, u"b", "System.ArgumentNullException"},
        {u"a", nullptr, "System.ArgumentNullException"},
    };
    for (const Case& c : cases)
    {
        Ref<System::String> first = c.first ? S(c.first) : Ref<System::String>();
        Ref<System::String> second = c.second ? S(c.second) : Ref<System::String>();
        EXPECT_EQ(ResultOrException([&] { return Utf8(Path::Combine(first, second)); }), c.expected)
            << Utf8(first) << " + " << Utf8(second);
    }
    EXPECT_EQ(Utf8(Path::GetFileName(S(u"d/sub/f.dat"))), "f.dat");
    EXPECT_EQ(Utf8(Path::GetDirectoryName(S(u"d/sub/f.dat"))), "d/sub");
    EXPECT_EQ(Utf8(Path::GetDirectoryName(S(u"/f"))), "/");
    EXPECT_EQ(Utf8(Path::GetDirectoryName(S(u"f"))), "<null>");
}

TEST(FilesOnDisk, TextIsWrittenAsUtf8WithoutMarkAndReadThroughAnyMark)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string written = folder.Path("written.txt");
    File::WriteAllText(FsText(written), S(u"\u00e9"));
    EXPECT_EQ(HexBytes(reinterpret_cast<const uint8_t*>(FileBytesAt(written).data()), 2), "C3 A9");
    EXPECT_EQ(FileBytesAt(written).size(), 2u);

    std::string marked = folder.Path("marked.txt");
    PutFileBytes(marked, "\xEF\xBB\xBF"
                         "A");
    EXPECT_EQ(Utf8(File::ReadAllText(FsText(marked))), "A");

    // A second write replaces the file; an append adds after it and writes no second mark.
    File::WriteAllText(FsText(written), S(u"line"));
    File::AppendAllText(FsText(written), S(u"\u00e9"));
    EXPECT_EQ(FileBytesAt(written), "line\xC3\xA9");
    Ref<System::IO::StreamWriter> appender = File::AppendText(FsText(written));
    appender->Write(S(u"!"));
    appender->Close();
    EXPECT_EQ(Utf8(File::ReadAllText(FsText(written))), "line\u00e9!");
}

TEST(FilesOnDisk, BytesRoundTripThroughAFileStreamAndItsModes)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    Ref<System::String> path = FsText(folder.Path("data.bin"));
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(3);
    bytes->Elements()[0] = 0;
    bytes->Elements()[1] = 0xFF;
    bytes->Elements()[2] = 7;
    File::WriteAllBytes(path, bytes);
    Ref<Array<uint8_t>> back = File::ReadAllBytes(path);
    EXPECT_EQ(HexBytes(back->Elements(), size_t(back->get_Length())), "00 FF 07");

    Ref<FileStream> stream = morlat::New<FileStream>(path, FileMode::Open, FileAccess::ReadWrite);
    EXPECT_EQ(stream->get_Length(), 3);
    stream->Seek(1, System::IO::SeekOrigin::Begin);
    stream->WriteByte(0x42);
    EXPECT_EQ(stream->get_Position(), 2);
    stream->SetLength(2);
    stream->Close();
    EXPECT_EQ(FileBytesAt(folder.Path("data.bin")), std::string("\0B", 2));
    EXPECT_EQ(FsExceptionName([&] { stream->ReadByte(); }), "System.ObjectDisposedException");

    // Create truncates; CreateNew refuses an existing file; Append cannot seek into old data.
    File::Create(path)->Close();
    EXPECT_EQ(FileBytesAt(folder.Path("data.bin")), "");
    EXPECT_EQ(FsExceptionName([&] { morlat::New<FileStream>(path, FileMode::CreateNew); }),
              "System.IO.IOException");
    Ref<FileStream> appending = morlat::New<FileStream>(path, FileMode::Append);
    appending->WriteByte(1);
    EXPECT_EQ(FsExceptionName([&] { appending->Seek(-1, System::IO::SeekOrigin::End); }), "no exception");
    appending->Close();
    File::WriteAllBytes(path, bytes);
    appending = morlat::New<FileStream>(path, FileMode::Append);
    EXPECT_EQ(FsExceptionName([&] { appending->set_Position(0); }), "System.IO.IOException");
    EXPECT_EQ(FsExceptionName([&] { morlat::New<FileStream>(path, FileMode::Append, FileAccess::Read); }),
              "System.ArgumentException");
    appending->Close();
}

TEST(FilesOnDisk, FailuresRaiseTheFileExceptionsAndDeletingAMissingFileIsNone)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string missing = folder.Path("missing.txt");
    std::string inMissingFolder = folder.Path("nowhere/missing.txt");
    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::string expected;
    } cases[] = {
        {"read a missing file", [&] { File::ReadAllText(FsText(missing)); },
         "System.IO.FileNotFoundException"},
        {"read in a missing folder", [&] { File::ReadAllBytes(FsText(inMissingFolder)); },
         "System.IO.DirectoryNotFoundException"},
        {"write in a missing folder", [&] { File::WriteAllText(FsText(inMissingFolder), S(u"x")); },
         "System.IO.DirectoryNotFoundException"},
        {"open a folder as a file", [&] { File::ReadAllBytes(FsText(folder.Path())); },
         "System.UnauthorizedAccessException"},
        {"delete a missing file", [&] { File::Delete(FsText(missing)); }, "no exception"},
        {"delete in a missing folder", [&] { File::Delete(FsText(inMissingFolder)); },
         "System.IO.DirectoryNotFoundException"},
        {"null path", [&] { File::ReadAllText(Ref<System::String>()); }, "System.ArgumentNullException"},
        {"empty path", [&] { File::ReadAllText(S(u"")); }, "System.ArgumentException"},
        {"list a missing folder", [&] { Directory::GetFiles(FsText(inMissingFolder)); },
         "System.IO.DirectoryNotFoundException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FsExceptionName(c.run), c.expected) << c.what;

    // A NUL would end the path early for the kernel, which would then write "a" instead.
    std::u16string withNul(FsText(folder.Path("a"))->View());
    withNul += u'\0';
    withNul += u"b";
    EXPECT_EQ(FsExceptionName([&] { File::WriteAllText(S(withNul), S(u"x")); }), "System.ArgumentException");
    struct stat info;
    EXPECT_NE(::stat(folder.Path("a").c_str(), &info), 0);

    File::WriteAllText(FsText(missing), S(u"x"));
    EXPECT_TRUE(File::Exists(FsText(missing)));
    File::Delete(FsText(missing));
    EXPECT_FALSE(File::Exists(FsText(missing)));
    EXPECT_FALSE(File::Exists(FsText(folder.Path())));
}

TEST(FoldersOnDisk, ListingMatchesWholeNamesPlainlyInOrdinalOrder)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string d = folder.Path("d");
    Directory::CreateDirectory(FsText(d + "/sub/deeper"));
    EXPECT_TRUE(Directory::Exists(FsText(d + "/sub/deeper")));
    Directory::CreateDirectory(FsText(d)); // an existing folder is no error
    for (const char* name : {"b.dat", "a.dat", "a.data", "B.dat", "x.dat.bak", "sub.dat"})
        PutFileBytes(d + "/" + name, "1");
    ::mkdir((d + "/folder.dat").c_str(), 0777);

    auto listed = [&](const char16_t* pattern)
    {
        Ref<Array<Ref<System::String>>> files =
            pattern ? Directory::GetFiles(FsText(d), S(pattern)) : Directory::GetFiles(FsText(d));
        std::string text;
        for (int32_t i = 0; i < files->get_Length(); ++i)
            text += (i ? " " : "") + Utf8(files->Elements()[i]).substr(d.size() - 1);
        return text;
    };
    EXPECT_EQ(listed(u"*.dat"), "d/B.dat d/a.dat d/b.dat d/sub.dat");
    EXPECT_EQ(listed(u"?.dat"), "d/B.dat d/a.dat d/b.dat");
    EXPECT_EQ(listed(u"a*"), "d/a.dat d/a.data");
    EXPECT_EQ(listed(u"*a*t*"), "d/B.dat d/a.dat d/a.data d/b.dat d/sub.dat d/x.dat.bak");
    EXPECT_EQ(listed(u"nothing"), "");
    EXPECT_EQ(listed(nullptr), "d/B.dat d/a.dat d/a.data d/b.dat d/sub.dat d/x.dat.bak");
    EXPECT_EQ(FsExceptionName([&] { Directory::GetFiles(FsText(d), S(u"../*")); }),
              "System.ArgumentException");

    PutFileBytes(folder.Path("plain"), "1");
    EXPECT_EQ(FsExceptionName([&] { Directory::CreateDirectory(FsText(folder.Path("plain/sub"))); }),
              "System.IO.IOException");
}
