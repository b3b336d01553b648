#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/corlib/BinaryReader.h"
#include "Platform/morlat/corlib/BinaryWriter.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/TextBuffer.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Array;
using morlat::Ref;
using morlat::Thrown;
using System::IO::BinaryReader;
using System::IO::BinaryWriter;
using System::IO::MemoryStream;
using System::IO::SeekOrigin;
using System::Text::Encoding;
using StreamReaderType = System::IO::StreamReader;

namespace
{

using ByteList = std::vector<uint8_t>;

Ref<Array<uint8_t>> ByteArrayOf(const ByteList& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->Elements()[i] = bytes[i];
    return array;
}

ByteList ByteListOf(const Ref<Array<uint8_t>>& array)
{
    return ByteList(array->Elements(), array->Elements() + array->get_Length());
}

ByteList WrittenByWriter(const std::function<void(BinaryWriter&)>& write)
{
    Ref<MemoryStream> stream = morlat::New<MemoryStream>();
    Ref<BinaryWriter> writer = morlat::New<BinaryWriter>(stream);
    write(*writer.Get());
    return ByteListOf(stream->ToArray());
}

std::string Hex(const Ref<Array<uint8_t>>& array)
{
    return HexBytes(array->Elements(), static_cast<size_t>(array->get_Length()));
}

std::string Lines(const Ref<StreamReaderType>& reader)
{
    std::string text;
    for (int i = 0; i < 8; ++i)
    {
        Ref<System::String> line = reader->ReadLine();
        text += (i == 0 ? "" : "|") + Utf8(line);
        if (line.IsNull())
            break;
    }
    return text;
}

TEST(StreamsAndEncodings, DocumentedCases)
{
    struct Case
    {
        const char* what;
        std::function<std::string()> run;
        const char* expected;
    };
    const Case cases[] = {
        {"writer: (short)-2, 1.0f, 0x01020304, true, \"é\"",
         []
         {
             Ref<MemoryStream> s = morlat::New<MemoryStream>();
             Ref<BinaryWriter> w = morlat::New<BinaryWriter>(s);
             w->Write(static_cast<int16_t>(-2));
             w->Write(1.0f);
             w->Write(int32_t{0x01020304});
             w->Write(true);
             w->Write(S(u"é"));
             return Hex(s->ToArray());
         },
         "FE FF 00 00 80 3F 04 03 02 01 01 02 C3 A9"},
        {"4 bytes left: ReadBytes(10)",
         []
         {
             return Hex(morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({1, 2, 3, 4})))
                            ->ReadBytes(10));
         },
         "01 02 03 04"},
        {"4 bytes left: ReadBytes(10), then ReadByte",
         []
         {
             Ref<BinaryReader> r =
                 morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({1, 2, 3, 4})));
             r->ReadBytes(10);
             return std::to_string(r->ReadByte());
         },
         "System.IO.EndOfStreamException"},
        {"3 bytes left: ReadInt32",
         []
         {
             return std::to_string(
                 morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({1, 2, 3})))->ReadInt32());
         },
         "System.IO.EndOfStreamException"},
        {"empty stream, position 5, write AA",
         []
         {
             Ref<MemoryStream> s = morlat::New<MemoryStream>();
             s->set_Position(5);
             s->WriteByte(0xAA);
             return std::to_string(s->get_Length()) + ": " + Hex(s->ToArray());
         },
         "6: 00 00 00 00 00 AA"},
        {"over new byte[4]: write 5 bytes",
         []
         {
             morlat::New<MemoryStream>(Array<uint8_t>::New(4))->Write(Array<uint8_t>::New(5), 0, 5);
             return std::string("written");
         },
         "System.NotSupportedException"},
        {"over new byte[4]: Seek(-1)",
         [] {
             return std::to_string(
                 morlat::New<MemoryStream>(Array<uint8_t>::New(4))->Seek(-1, SeekOrigin::Begin));
         },
         "System.IO.IOException"},
        {"UTF-8 of \"é\"", [] { return Hex(Encoding::get_UTF8()->GetBytes(S(u"é"))); }, "C3 A9"},
        {"UTF-8 of \"\\uD800\"", [] { return Hex(Encoding::get_UTF8()->GetBytes(S(u"\xD800"))); },
         "EF BF BD"},
        {"UTF-8 decode C3", [] { return Utf8(Encoding::get_UTF8()->GetString(ByteArrayOf({0xC3}))); },
         "\xEF\xBF\xBD"},
        {"Unicode of \"A가\"", [] { return Hex(Encoding::get_Unicode()->GetBytes(S(u"A가"))); },
         "41 00 00 AC"},
        {"Unicode decode 41 00 42",
         [] {
             return Utf8(Encoding::get_Unicode()->GetString(ByteArrayOf({0x41, 0x00, 0x42})));
         },
         "A\xEF\xBF\xBD"},
        {"ASCII of \"é\"", [] { return Hex(Encoding::get_ASCII()->GetBytes(S(u"é"))); }, "3F"},
        {"ASCII decode E9", [] { return Utf8(Encoding::get_ASCII()->GetString(ByteArrayOf({0xE9}))); }, "?"},
        {"GetEncoding(\"UTF-16\")",
         [] { return Utf8(Encoding::GetEncoding(S(u"UTF-16"))->get_EncodingName()); }, "Unicode"},
        {"GetEncoding(\"Utf-8\")", [] { return Utf8(Encoding::GetEncoding(S(u"Utf-8"))->get_WebName()); },
         "utf-8"},
        {"GetEncoding(\"x-nope\")", [] { return Utf8(Encoding::GetEncoding(S(u"x-nope"))->get_WebName()); },
         "System.ArgumentException"},
        {"StreamReader over EF BB BF 61 0D 0A 0D 0A 62",
         []
         {
             return Lines(morlat::New<System::IO::StreamReader>(morlat::New<MemoryStream>(
                 ByteArrayOf({0xEF, 0xBB, 0xBF, 0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62}))));
         },
         "a||b|<null>"},
        {"StreamReader over FF FE 41 00",
         []
         {
             return Lines(morlat::New<System::IO::StreamReader>(
                 morlat::New<MemoryStream>(ByteArrayOf({0xFF, 0xFE, 0x41, 0x00}))));
         },
         "A|<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultOrException(c.run), c.expected) << c.what;
}

TEST(BinaryStreams, WriterPutsValuesLittleEndianAndStringsWithTheirByteCount)
{
    struct Case
    {
        const char* what;
        std::function<void(BinaryWriter&)> write;
        ByteList expected;
    };
    const Case cases[] = {
        {"-1L", [](BinaryWriter& w) { w.Write(int64_t{-1}); }, ByteList(8, 0xFF)},
        {"0.5", [](BinaryWriter& w) { w.Write(0.5); }, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
        {"empty string", [](BinaryWriter& w) { w.Write(S(u"")); }, {0x00}},
        {"300 as 7-bit", [](BinaryWriter& w) { w.Write7BitEncodedInt(300); }, {0xAC, 0x02}},
        {"char 가", [](BinaryWriter& w) { w.Write(u'가'); }, {0xEA, 0xB0, 0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrittenByWriter(c.write), c.expected) << c.what;

    // A string of 200 bytes needs two count bytes.
    ByteList longText =
        WrittenByWriter([](BinaryWriter& w) { w.Write(System::String::New(std::u16string(200, u'x'))); });
    ASSERT_EQ(longText.size(), 202u);
    EXPECT_EQ(longText[0], 0xC8);
    EXPECT_EQ(longText[1], 0x01);
}

TEST(BinaryStreams, ReaderGivesBackWhatTheWriterWroteAndStopsAtTheEnd)
{
    Ref<MemoryStream> stream = morlat::New<MemoryStream>();
    Ref<BinaryWriter> writer = morlat::New<BinaryWriter>(stream);
    writer->Write(static_cast<int16_t>(-2));
    writer->Write(uint16_t{65535});
    writer->Write(int32_t{-123456});
    writer->Write(uint32_t{4000000000u});
    writer->Write(int64_t{-9000000000});
    writer->Write(1.5f);
    writer->Write(-2.25);
    writer->Write(S(u"A가\U0001F600"));
    writer->Write(uint8_t{2}); // any non-zero byte reads as true
    writer->Write(System::String::New(std::u16string(5000, u'k')));

    stream->set_Position(0);
    Ref<BinaryReader> reader = morlat::New<BinaryReader>(stream);
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_EQ(reader->ReadUInt16(), 65535);
    EXPECT_EQ(reader->ReadInt32(), -123456);
    EXPECT_EQ(reader->ReadUInt32(), 4000000000u);
    EXPECT_EQ(reader->ReadInt64(), -9000000000);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_EQ(reader->ReadDouble(), -2.25);
    EXPECT_EQ(Utf8(reader->ReadString()), "A가\U0001F600");
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadString()->get_Length(), 5000);
    EXPECT_THROW(reader->ReadByte(), Thrown<System::IO::EndOfStreamException>);

    // Past the end ReadBytes gives an empty array; a negative count is refused.
    Ref<BinaryReader> three = morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({1, 2, 3})));
    EXPECT_EQ(three->ReadBytes(5)->get_Length(), 3);
    EXPECT_EQ(three->ReadBytes(3)->get_Length(), 0);
    EXPECT_THROW(three->ReadBytes(-1), Thrown<System::ArgumentOutOfRangeException>);
}

TEST(BinaryStreams, CorruptLengthsFailCleanly)
{
    // A string that announces 2^31 - 1 bytes and brings three must fail without reserving the
    // announced size; a count of five 7-bit bytes past 32 bits is malformed.
    Ref<BinaryReader> huge = morlat::New<BinaryReader>(
        morlat::New<MemoryStream>(ByteArrayOf({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b', 'c'})));
    EXPECT_THROW(huge->ReadString(), Thrown<System::IO::EndOfStreamException>);
    Ref<BinaryReader> negative =
        morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})));
    EXPECT_THROW(negative->ReadString(), Thrown<System::IO::IOException>);
    Ref<BinaryReader> tooLong = morlat::New<BinaryReader>(
        morlat::New<MemoryStream>(ByteArrayOf({0x80, 0x80, 0x80, 0x80, 0x80, 0x01})));
    EXPECT_THROW(tooLong->ReadString(), Thrown<System::FormatException>);
    Ref<BinaryReader> cut = morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({0x80})));
    EXPECT_THROW(cut->Read7BitEncodedInt(), Thrown<System::IO::EndOfStreamException>);
    // A gigabyte asked of a three-byte stream gives three bytes.
    Ref<BinaryReader> small = morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({7, 8, 9})));
    EXPECT_EQ(ByteListOf(small->ReadBytes(1 << 30)), (ByteList{7, 8, 9}));
}

TEST(MemoryStreams, GrowZeroFillAndRefuseWhatTheyCannotDo)
{
    // Writing past the end leaves zeros before the new byte.
    Ref<MemoryStream> empty = morlat::New<MemoryStream>();
    empty->set_Position(5);
    empty->WriteByte(0xAA);
    EXPECT_EQ(empty->get_Length(), 6);
    EXPECT_EQ(ByteListOf(empty->ToArray()), (ByteList{0, 0, 0, 0, 0, 0xAA}));
    EXPECT_EQ(empty->get_Capacity(), 256);
    empty->Write(ByteArrayOf(ByteList(300, 1)), 0, 300);
    EXPECT_EQ(empty->get_Capacity(), 512);

    // A shortened stream that grows again shows zeros, not the old bytes.
    empty->SetLength(2);
    empty->set_Position(4);
    empty->WriteByte(0xBB);
    EXPECT_EQ(ByteListOf(empty->ToArray()), (ByteList{0, 0, 0, 0, 0xBB}));

    // Over a given array: no growth; Seek before the start raises IOException.
    Ref<MemoryStream> fixed = morlat::New<MemoryStream>(Array<uint8_t>::New(4));
    EXPECT_THROW(fixed->Write(ByteArrayOf({1, 2, 3, 4, 5}), 0, 5), Thrown<System::NotSupportedException>);
    EXPECT_EQ(fixed->get_Position(), 0);
    EXPECT_THROW(fixed->Seek(-1, SeekOrigin::Begin), Thrown<System::IO::IOException>);
    EXPECT_EQ(fixed->Seek(-1, SeekOrigin::End), 3);
    EXPECT_THROW(fixed->set_Position(-1), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(fixed->GetBuffer(), Thrown<System::UnauthorizedAccessException>);

    // Read-only and a window of an array.
    Ref<MemoryStream> window = morlat::New<MemoryStream>(ByteArrayOf({9, 1, 2, 3, 9}), 1, 3, false);
    EXPECT_FALSE(window->get_CanWrite());
    EXPECT_THROW(window->WriteByte(1), Thrown<System::NotSupportedException>);
    EXPECT_EQ(ByteListOf(window->ToArray()), (ByteList{1, 2, 3}));
    EXPECT_THROW(window->Seek(-2, SeekOrigin::Current), Thrown<System::IO::IOException>);
    Ref<Array<uint8_t>> into = Array<uint8_t>::New(8);
    EXPECT_EQ(window->Read(into, 0, 8), 3);
    EXPECT_EQ(window->Read(into, 0, 8), 0);
    EXPECT_EQ(window->ReadByte(), -1);
    EXPECT_THROW(window->Read(into, 6, 4), Thrown<System::ArgumentException>);

    // Past 2^31 - 1 bytes the stream refuses rather than wrap.
    Ref<MemoryStream> big = morlat::New<MemoryStream>();
    big->Seek(0x7FFFFFFF, SeekOrigin::Begin);
    EXPECT_THROW(big->WriteByte(1), Thrown<System::IO::IOException>);
    EXPECT_EQ(big->get_Length(), 0);

    // A writer over a memory stream takes its shortcut only where the stream's own rules allow.
    Ref<MemoryStream> target = morlat::New<MemoryStream>(Array<uint8_t>::New(6));
    Ref<BinaryWriter> shortcut = morlat::New<BinaryWriter>(target);
    shortcut->Write(int32_t{-1});
    EXPECT_THROW(shortcut->Write(int32_t{7}), Thrown<System::NotSupportedException>);
    EXPECT_EQ(target->get_Position(), 4);
    Ref<MemoryStream> gap = morlat::New<MemoryStream>();
    Ref<BinaryWriter> gapWriter = morlat::New<BinaryWriter>(gap);
    gapWriter->Write(uint16_t{0x0101});
    gap->SetLength(1);
    gap->set_Position(3);
    gapWriter->Write(uint8_t{9});
    EXPECT_EQ(ByteListOf(gap->ToArray()), (ByteList{1, 0, 0, 9}));
    gap->Close();
    EXPECT_THROW(gapWriter->Write(1.0), Thrown<System::ObjectDisposedException>);

    // Closed: every use but ToArray raises ObjectDisposedException.
    Ref<MemoryStream> closed = morlat::New<MemoryStream>(ByteArrayOf({1, 2}));
    closed->Dispose();
    EXPECT_FALSE(closed->get_CanRead());
    EXPECT_THROW(closed->ReadByte(), Thrown<System::ObjectDisposedException>);
    EXPECT_THROW(closed->get_Length(), Thrown<System::ObjectDisposedException>);
    EXPECT_THROW(closed->WriteByte(1), Thrown<System::ObjectDisposedException>);
    EXPECT_EQ(ByteListOf(closed->ToArray()), (ByteList{1, 2}));
    Ref<BinaryReader> onClosed = morlat::New<BinaryReader>(morlat::New<MemoryStream>(ByteArrayOf({1})));
    onClosed->Close();
    EXPECT_THROW(onClosed->ReadByte(), Thrown<System::ObjectDisposedException>);
}

TEST(TextEncodings, EncodeAndDecodeWithReplacementsAndNames)
{
    struct EncodeCase
    {
        const char* what;
        Ref<Encoding> encoding;
        std::u16string text;
        ByteList expected;
    };
    const EncodeCase encodes[] = {
        {"UTF-8 pair", Encoding::get_UTF8(), u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
        {"UTF-8 low then high", Encoding::get_UTF8(), u"\xDC00\xD800", {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
        {"BigEndianUnicode A가", Encoding::get_BigEndianUnicode(), u"A가", {0x00, 0x41, 0xAC, 0x00}},
        {"ASCII pair is one ?", Encoding::get_ASCII(), u"\U0001F600", {0x3F}},
        {"Latin-1", Encoding::GetEncoding(S(u"ISO-8859-1")), u"é가", {0xE9, 0x3F}},
    };
    for (const EncodeCase& c : encodes)
    {
        EXPECT_EQ(ByteListOf(c.encoding->GetBytes(System::String::New(c.text))), c.expected) << c.what;
        EXPECT_EQ(c.encoding->GetByteCount(System::String::New(c.text)),
                  static_cast<int32_t>(c.expected.size()))
            << c.what;
    }

    struct DecodeCase
    {
        const char* what;
        Ref<Encoding> encoding;
        ByteList bytes;
        std::u16string expected;
    };
    const DecodeCase decodes[] = {
        {"UTF-8 cut three-byte then ASCII",
         Encoding::get_UTF8(),
         {0xE3, 0x81, 0x41},
         u"\xFFFD"
         u"A"},
        {"UTF-8 overlong", Encoding::get_UTF8(), {0xC0, 0xAF}, u"\xFFFD\xFFFD"},
        {"UTF-8 encoded surrogate", Encoding::get_UTF8(), {0xED, 0xA0, 0x80}, u"\xFFFD\xFFFD\xFFFD"},
        {"UTF-8 past U+10FFFF", Encoding::get_UTF8(), {0xF4, 0x90, 0x80, 0x80}, u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"UTF-8 four-byte", Encoding::get_UTF8(), {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {"Unicode lone low",
         Encoding::get_Unicode(),
         {0x00, 0xDC, 0x41, 0x00},
         u"\xFFFD"
         u"A"},
        {"Unicode high at end", Encoding::get_Unicode(), {0x3D, 0xD8}, u"\xFFFD"},
        {"BigEndianUnicode", Encoding::get_BigEndianUnicode(), {0xAC, 0x00}, u"가"},
        {"Latin-1", Encoding::GetEncoding(S(u"iso-8859-1")), {0xE9}, u"é"},
    };
    for (const DecodeCase& c : decodes)
    {
        EXPECT_EQ(c.encoding->GetString(ByteArrayOf(c.bytes))->View(), c.expected) << c.what;
        EXPECT_EQ(c.encoding->GetCharCount(ByteArrayOf(c.bytes)), static_cast<int32_t>(c.expected.size()))
            << c.what;
    }
    EXPECT_EQ(Utf8(Encoding::get_UTF8()->GetString(ByteArrayOf({0x61, 0x62, 0x63}), 1, 2)), "bc");
    EXPECT_THROW(Encoding::get_UTF8()->GetString(ByteArrayOf({1}), 1, 1),
                 Thrown<System::ArgumentOutOfRangeException>);

    // Names, any letter case; unknown names raise ArgumentException.
    EXPECT_EQ(Encoding::GetEncoding(S(u"unicode")).Get(), Encoding::get_Unicode().Get());
    EXPECT_EQ(Encoding::GetEncoding(S(u"utf-16be")).Get(), Encoding::get_BigEndianUnicode().Get());
    EXPECT_EQ(Encoding::GetEncoding(S(u"ASCII")).Get(), Encoding::get_ASCII().Get());
    EXPECT_EQ(Utf8(Encoding::GetEncoding(S(u"US-ASCII"))->get_WebName()), "us-ascii");
    EXPECT_THROW(Encoding::GetEncoding(nullptr), Thrown<System::ArgumentNullException>);

    // Preambles: the shared UTF-8 and UTF-16 carry their marks, a plain UTF8Encoding none.
    EXPECT_EQ(ByteListOf(Encoding::get_UTF8()->GetPreamble()), (ByteList{0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(ByteListOf(Encoding::get_Unicode()->GetPreamble()), (ByteList{0xFF, 0xFE}));
    EXPECT_EQ(ByteListOf(Encoding::get_BigEndianUnicode()->GetPreamble()), (ByteList{0xFE, 0xFF}));
    EXPECT_TRUE(morlat::New<System::Text::UTF8Encoding>()->GetPreamble()->get_Length() == 0);
    EXPECT_FALSE(morlat::New<System::Text::UTF8Encoding>()->Equals(Encoding::get_UTF8()));
    EXPECT_EQ(Encoding::get_UTF8()->get_CodePage(), 65001);
}

TEST(TextEncodings, OtherCharacterSetsConvertThroughIconv)
{
    struct EncodeCase
    {
        const char16_t* name;
        std::u16string text;
        ByteList expected;
    };
    const EncodeCase encodes[] = {
        {u"EUC-KR", u"가A", {0xB0, 0xA1, 0x41}},
        {u"windows-1252", u"a가€", {0x61, 0x3F, 0x80}},
        // A pair the set lacks is one "?", a lone surrogate another.
        {u"euc-kr", u"\U0001F600\xD800x", {0x3F, 0x3F, 0x78}},
        // A stateful set announces itself and shifts back in at the end.
        {u"iso-2022-kr", u"가", {0x1B, 0x24, 0x29, 0x43, 0x0E, 0x30, 0x21, 0x0F}},
    };
    for (const EncodeCase& c : encodes)
    {
        Ref<Encoding> encoding = Encoding::GetEncoding(System::String::New(c.name));
        const std::string what = Utf8(System::String::New(c.name));
        EXPECT_EQ(ByteListOf(encoding->GetBytes(System::String::New(c.text))), c.expected) << what;
        EXPECT_EQ(encoding->GetByteCount(System::String::New(c.text)),
                  static_cast<int32_t>(c.expected.size()))
            << what;
    }

    // A byte the set cannot read and a sequence cut by the end each decode as U+FFFD.
    Ref<Encoding> eucKr = Encoding::GetEncoding(S(u"euc-kr"));
    const ByteList bytes = {0xB0, 0xA1, 0xFF, 0x41, 0xB0};
    EXPECT_EQ(eucKr->GetString(ByteArrayOf(bytes))->View(), u"가\xFFFD"
                                                            u"A\xFFFD");
    EXPECT_EQ(eucKr->GetCharCount(ByteArrayOf(bytes)), 4);
    EXPECT_EQ(eucKr->GetString(ByteArrayOf(bytes), 3, 1)->View(), u"A");
    EXPECT_EQ(Utf8(Encoding::GetEncoding(S(u"EUC-KR"))->get_WebName()), "euc-kr");
    EXPECT_TRUE(Encoding::GetEncoding(S(u"EUC-KR"))->Equals(eucKr));
    EXPECT_FALSE(eucKr->Equals(Encoding::get_UTF8()));
    EXPECT_EQ(eucKr->GetPreamble()->get_Length(), 0);

    // Names iconv does not know, and names that would reach its "//" options, raise.
    for (const char16_t* name : {u"x-nope", u"", u"euc-kr//TRANSLIT", u"utf-8//IGNORE", u"euc kr",
                                 u"abcdefghijklmnopqrstuvwxyz-abcdef"})
        EXPECT_THROW(Encoding::GetEncoding(System::String::New(name)), Thrown<System::ArgumentException>)
            << Utf8(System::String::New(name));

    // Readers and writers decode in pieces, which iconv's state cannot wait between.
    EXPECT_THROW(morlat::New<StreamReaderType>(morlat::New<MemoryStream>(ByteArrayOf({0x41})), eucKr),
                 Thrown<System::NotSupportedException>);
    EXPECT_THROW(morlat::New<BinaryWriter>(morlat::New<MemoryStream>(), eucKr),
                 Thrown<System::NotSupportedException>);
}

TEST(TextEncodings, PiecewiseDecodingMatchesWholeDecoding)
{
    // Every way of cutting a mixed text in two decodes to the same characters.
    const ByteList text = {0x41, 0xC3, 0xA9, 0xEA, 0xB0, 0x80, 0xF0, 0x9F, 0x98, 0x80, 0xC3, 0x42, 0xFF};
    const std::u16string whole = u"Aé가\U0001F600\xFFFD"
                                 u"B\xFFFD";
    for (size_t cut = 0; cut <= text.size(); ++cut)
    {
        morlat::corlib::TextDecoderState state{};
        morlat::corlib::TextBuffer out;
        morlat::corlib::DecodeText(morlat::corlib::TextCodecKind::kUtf8, text.data(), cut, state, false, out);
        morlat::corlib::DecodeText(morlat::corlib::TextCodecKind::kUtf8, text.data() + cut, text.size() - cut,
                                   state, true, out);
        EXPECT_EQ(std::u16string(out.View()), whole) << "cut at " << cut;
    }
}

} // namespace
