#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "Platform/morlat/corlib/BinaryReader.h"
#include "Platform/morlat/corlib/BinaryWriter.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/FileStream.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/StreamWriter.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"
#include "TestSupport/TempFolder.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::IO::FileAccess;
using System::IO::FileMode;
using System::IO::FileStream;

namespace
{

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Ref<System::String> PathText(const std::string& path)
{
    return System::String::FromUtf8(path);
}

TEST(FileStreams, TextWritersReplaceOrAppendAndReadersReadBack)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("경로.txt");

    // Written from the start as UTF-8 without a mark, "\n" line ends; an old file is replaced.
    {
        std::ofstream old(path, std::ios::binary);
        old << "an older and longer file";
    }
    Ref<System::IO::StreamWriter> writer = morlat::New<System::IO::StreamWriter>(PathText(path));
    writer->WriteLine(S(u"홈,1루,12.5"));
    writer->Write(S(u"last"));
    writer->Close();
    EXPECT_EQ(FileBytes(path), "홈,1루,12.5\nlast");

    Ref<System::IO::StreamWriter> appender = morlat::New<System::IO::StreamWriter>(PathText(path), true);
    appender->WriteLine(S(u"!"));
    appender->Dispose();
    EXPECT_EQ(FileBytes(path), "홈,1루,12.5\nlast!\n");

    Ref<System::IO::StreamReader> reader = morlat::New<System::IO::StreamReader>(PathText(path));
    EXPECT_EQ(Utf8(reader->ReadLine()), "홈,1루,12.5");
    EXPECT_EQ(Utf8(reader->ReadLine()), "last!");
    EXPECT_TRUE(reader->ReadLine().IsNull());
    reader->Close();
    EXPECT_THROW(reader->Peek(), Thrown<System::ObjectDisposedException>);

    // Numbers through a file stream, then the same bytes back.
    const std::string binary = folder.Path("numbers.bin");
    Ref<FileStream> out = morlat::New<FileStream>(PathText(binary), FileMode::Create);
    Ref<System::IO::BinaryWriter> numbers = morlat::New<System::IO::BinaryWriter>(out);
    numbers->Write(int32_t{0x01020304});
    numbers->Write(S(u"é"));
    numbers->Close();
    EXPECT_EQ(FileBytes(binary), std::string("\x04\x03\x02\x01\x02\xC3\xA9", 7));
    Ref<FileStream> in = morlat::New<FileStream>(PathText(binary), FileMode::Open, FileAccess::Read);
    EXPECT_EQ(in->get_Length(), 7);
    Ref<System::IO::BinaryReader> back = morlat::New<System::IO::BinaryReader>(in);
    EXPECT_EQ(back->ReadInt32(), 0x01020304);
    EXPECT_EQ(Utf8(back->ReadString()), "é");
    EXPECT_THROW(back->ReadByte(), Thrown<System::IO::EndOfStreamException>);
    EXPECT_THROW(in->WriteByte(1), Thrown<System::NotSupportedException>);
    in->Close();
    EXPECT_FALSE(in->get_CanRead());
    EXPECT_THROW(in->get_Length(), Thrown<System::ObjectDisposedException>);
}

TEST(FileStreams, OpenFailuresNameWhatWentWrong)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string existing = folder.Path("present.txt");
    {
        std::ofstream file(existing);
        file << "x";
    }
    EXPECT_THROW(morlat::New<FileStream>(PathText(folder.Path("absent.txt")), FileMode::Open),
                 Thrown<System::IO::FileNotFoundException>);
    EXPECT_THROW(morlat::New<FileStream>(PathText(folder.Path("no/such/folder.txt")), FileMode::Create),
                 Thrown<System::IO::DirectoryNotFoundException>);
    EXPECT_THROW(morlat::New<FileStream>(PathText(folder.Path("")), FileMode::Open, FileAccess::Read),
                 Thrown<System::UnauthorizedAccessException>);
    EXPECT_THROW(morlat::New<FileStream>(PathText(existing), FileMode::CreateNew),
                 Thrown<System::IO::IOException>);
    EXPECT_THROW(morlat::New<FileStream>(PathText(existing), FileMode::Create, FileAccess::Read),
                 Thrown<System::ArgumentException>);
    EXPECT_THROW(morlat::New<FileStream>(PathText(existing), FileMode::Append, FileAccess::ReadWrite),
                 Thrown<System::ArgumentException>);
    EXPECT_THROW(morlat::New<FileStream>(S(u""), FileMode::Open), Thrown<System::ArgumentException>);
    EXPECT_THROW(morlat::New<FileStream>(Ref<System::String>(), FileMode::Open),
                 Thrown<System::ArgumentNullException>);
    EXPECT_THROW(morlat::New<System::IO::StreamReader>(PathText(folder.Path("absent.txt"))),
                 Thrown<System::IO::FileNotFoundException>);
    EXPECT_EQ(FileBytes(existing), "x"); // a refused open leaves the file as it was

    // Append mode keeps what was there: no seeking or cutting back into it.
    Ref<FileStream> append = morlat::New<FileStream>(PathText(existing), FileMode::Append);
    append->WriteByte('y');
    EXPECT_THROW(append->Seek(0, System::IO::SeekOrigin::Begin), Thrown<System::IO::IOException>);
    EXPECT_THROW(append->SetLength(0), Thrown<System::IO::IOException>);
    append->Close();
    EXPECT_EQ(FileBytes(existing), "xy");
}

} // namespace
