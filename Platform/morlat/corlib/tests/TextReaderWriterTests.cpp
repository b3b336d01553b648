#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/StreamWriter.h"
#include "Platform/morlat/corlib/StringReader.h"
#include "Platform/morlat/corlib/StringWriter.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Array;
using morlat::Ref;
using morlat::Thrown;
using System::IO::MemoryStream;
using System::IO::StreamReader;
using System::IO::StreamWriter;
using System::IO::StringReader;
using System::IO::StringWriter;
using System::IO::TextReader;
using System::Text::Encoding;

namespace
{

using TextBytes = std::vector<uint8_t>;

Ref<MemoryStream> StreamOver(const TextBytes& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Elements()[i] = bytes[i];
    return morlat::New<MemoryStream>(array);
}

TextBytes ContentOf(const Ref<MemoryStream>& stream)
{
    Ref<Array<uint8_t>> array = stream->ToArray();
    return TextBytes(array->Elements(), array->Elements() + array->get_Length());
}

// Every line up to the null that ends the text; "<null>" marks it.
std::vector<std::string> AllLines(TextReader& reader)
{
    std::vector<std::string> lines;
    while (true)
    {
        Ref<System::String> line = reader.ReadLine();
        lines.push_back(Utf8(line));
        if (line.IsNull())
            return lines;
    }
}

TEST(StreamReaders, SkipByteOrderMarksAndSplitLinesAtEveryLineEnd)
{
    using Lines = std::vector<std::string>;
    struct Case
    {
        const char* what;
        TextBytes bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"UTF-16BE mark", {0xFE, 0xFF, 0xAC, 0x00, 0x00, 0x0A, 0x00, 0x41}, {"가", "A", "<null>"}},
        {"lone CR and LF", {'x', 0x0D, 'y', 0x0A, 'z', 0x0A}, {"x", "y", "z", "<null>"}},
        {"empty", {}, {"<null>"}},
        {"only a mark", {0xEF, 0xBB, 0xBF}, {"<null>"}},
        {"cut sequence at the end", {'a', 0xE2, 0x82}, {"a\xEF\xBF\xBD", "<null>"}},
        {"single space line", {' ', 0x0A, 'q'}, {" ", "q", "<null>"}},
    };
    for (const Case& c : cases)
    {
        Ref<StreamReader> reader = morlat::New<StreamReader>(StreamOver(c.bytes));
        EXPECT_EQ(AllLines(*reader.Get()), c.expected) << c.what;
    }

    // The mark chooses the encoding; with detection off only the given encoding's own mark goes.
    Ref<StreamReader> detected = morlat::New<StreamReader>(StreamOver({0xFF, 0xFE, 0x41, 0x00}));
    detected->Read();
    EXPECT_EQ(detected->get_CurrentEncoding()->get_CodePage(), 1200);
    Ref<StreamReader> plain =
        morlat::New<StreamReader>(StreamOver({0xFF, 0xFE, 0x41}), Encoding::get_ASCII(), false);
    EXPECT_EQ(Utf8(plain->ReadToEnd()), "??A");
}

TEST(StreamReaders, LinesAndCharactersSurviveBufferBoundaries)
{
    // A 127-byte line: its CR ends the first 128-byte buffer and its LF starts the next; a
    // three-byte character then straddles the next boundary.
    TextBytes bytes(127, 'a');
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
    bytes.insert(bytes.end(), 125, 'b');
    bytes.insert(bytes.end(), {0xEA, 0xB0, 0x80, 0x0A, 'c'});
    Ref<StreamReader> reader =
        morlat::New<StreamReader>(StreamOver(bytes), morlat::New<System::Text::UTF8Encoding>(), true, 128);
    EXPECT_EQ(Utf8(reader->ReadLine()), std::string(127, 'a'));
    EXPECT_EQ(Utf8(reader->ReadLine()), std::string(125, 'b') + "가");
    EXPECT_EQ(reader->Peek(), u'c');
    EXPECT_FALSE(reader->get_EndOfStream());
    EXPECT_EQ(reader->Read(), u'c');
    EXPECT_TRUE(reader->get_EndOfStream());
    EXPECT_EQ(reader->Read(), -1);
    EXPECT_TRUE(reader->ReadLine().IsNull());

    reader->Close();
    EXPECT_THROW(reader->Read(), Thrown<System::ObjectDisposedException>);
    EXPECT_THROW(morlat::New<StreamReader>(Ref<System::IO::Stream>()), Thrown<System::ArgumentNullException>);
}

TEST(StreamWriters, WriteUtf8WithoutMarkAndKeepSurrogatePairsWhole)
{
    Ref<MemoryStream> stream = morlat::New<MemoryStream>();
    Ref<StreamWriter> writer =
        morlat::New<StreamWriter>(stream, morlat::New<System::Text::UTF8Encoding>(), 128, true);
    writer->WriteLine(S(u"é"));
    writer->Write(42);
    writer->Write(u',');
    writer->Write(1.5f);
    writer->WriteLine(S(u"|{0:N0}|{1}"), 12000, true);
    EXPECT_EQ(stream->get_Length(), 0); // still in the buffer
    writer->Flush();
    const std::string expected = "\xC3\xA9\n42,1.5|12,000|True\n";
    EXPECT_EQ(ContentOf(stream), TextBytes(expected.begin(), expected.end()));

    // A pair cut by a full buffer still encodes as one four-byte character.
    Ref<MemoryStream> pairs = morlat::New<MemoryStream>();
    Ref<StreamWriter> pairWriter = morlat::New<StreamWriter>(pairs);
    pairWriter->Write(System::String::New(std::u16string(1023, u'x') + u"\U0001F600"));
    pairWriter->Close();
    TextBytes pairBytes = ContentOf(pairs);
    ASSERT_EQ(pairBytes.size(), 1027u);
    EXPECT_EQ(TextBytes(pairBytes.end() - 4, pairBytes.end()), (TextBytes{0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_THROW(pairWriter->Write(u'x'), Thrown<System::ObjectDisposedException>);

    // An encoding with a preamble writes it once, and not at all into a stream that has data.
    Ref<MemoryStream> marked = morlat::New<MemoryStream>();
    Ref<StreamWriter> markedWriter = morlat::New<StreamWriter>(marked, Encoding::get_UTF8());
    markedWriter->Write(S(u"a"));
    markedWriter->Flush();
    markedWriter->Write(S(u"b"));
    markedWriter->Flush();
    EXPECT_EQ(ContentOf(marked), (TextBytes{0xEF, 0xBB, 0xBF, 'a', 'b'}));
    Ref<StreamWriter> appender = morlat::New<StreamWriter>(marked, Encoding::get_UTF8());
    appender->Write(S(u"c"));
    appender->Flush();
    EXPECT_EQ(ContentOf(marked).back(), 'c');
    EXPECT_EQ(ContentOf(marked).size(), 6u);

    // What the writer wrote, the reader reads back.
    Ref<MemoryStream> round = morlat::New<MemoryStream>();
    Ref<StreamWriter> unicode = morlat::New<StreamWriter>(round, Encoding::get_Unicode());
    unicode->WriteLine(S(u"첫 줄"));
    unicode->Write(S(u"둘"));
    unicode->Close();
    Ref<StreamReader> back = morlat::New<StreamReader>(morlat::New<MemoryStream>(round->ToArray()));
    EXPECT_EQ(AllLines(*back.Get()), (std::vector<std::string>{"첫 줄", "둘", "<null>"}));
}

TEST(StringReadersAndWriters, FollowTheSameLineRules)
{
    Ref<StringReader> reader = morlat::New<StringReader>(S(u"one\r\ntwo\rthree\n\nfour"));
    EXPECT_EQ(AllLines(*reader.Get()),
              (std::vector<std::string>{"one", "two", "three", "", "four", "<null>"}));
    Ref<StringReader> rest = morlat::New<StringReader>(S(u"ab\ncd"));
    EXPECT_EQ(rest->Read(), u'a');
    EXPECT_EQ(rest->Peek(), u'b');
    EXPECT_EQ(Utf8(rest->ReadToEnd()), "b\ncd");
    EXPECT_EQ(rest->Read(), -1);
    rest->Dispose();
    EXPECT_THROW(rest->Peek(), Thrown<System::ObjectDisposedException>);

    Ref<StringWriter> writer = morlat::New<StringWriter>();
    writer->Write(S(u"x="));
    writer->WriteLine(7);
    writer->set_NewLine(S(u"\r\n"));
    writer->WriteLine(S(u"{0}-{1}"), u'a', -2);
    EXPECT_EQ(Utf8(writer->ToString()), "x=7\na--2\r\n");
    EXPECT_EQ(writer->get_Encoding()->get_CodePage(), 1200);
    EXPECT_EQ(writer->get_Encoding()->GetPreamble()->get_Length(), 0);
}

} // namespace
