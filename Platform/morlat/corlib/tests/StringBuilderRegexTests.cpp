#include <gtest/gtest.h>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Regex.h"
#include "Platform/morlat/corlib/StringBuilder.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::Text::StringBuilder;
using System::Text::RegularExpressions::Match;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexOptions;

namespace
{

TEST(StringBuilderText, AppendsEditsAndGrows)
{
    Ref<StringBuilder> b = morlat::New<StringBuilder>();
    b->Append(S(u"score "))->Append(12000)->Append(u' ')->Append(2.5)->Append(true)->Append(nullptr);
    b->AppendFormat(S(u" [{0:N0}]"), 1234567)->AppendLine()->Append(u'-', 3);
    EXPECT_EQ(Utf8(b->ToString()), "score 12000 2.5True [1,234,567]\n---");
    b->Insert(0, S(u">> "))->Remove(3, 6)->Replace(S(u"True"), S(u"!"))->Replace(u'-', u'=');
    EXPECT_EQ(Utf8(b->ToString()), ">> 12000 2.5! [1,234,567]\n===");
    EXPECT_EQ(Utf8(b->ToString(3, 5)), "12000");
    b->set_Length(2);
    EXPECT_EQ(Utf8(b->ToString()), ">>");
    b->set_Length(4);
    EXPECT_EQ(b->get_Chars(3), u'\0');
    b->Clear();
    EXPECT_EQ(b->get_Length(), 0);

    // Growth keeps what was written.
    for (int32_t i = 0; i < 1000; ++i)
        b->Append(i % 10);
    EXPECT_EQ(b->get_Length(), 1000);
    EXPECT_EQ(b->get_Chars(999), u'9');
    EXPECT_GE(b->get_Capacity(), 1000);
}

TEST(StringBuilderText, BoundsAndTheMaximumCapacity)
{
    Ref<StringBuilder> b = morlat::New<StringBuilder>(S(u"abc"));
    EXPECT_THROW(b->get_Chars(3), Thrown<System::IndexOutOfRangeException>);
    EXPECT_THROW(b->Insert(4, S(u"x")), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(b->Remove(2, 2), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(b->Append(S(u"abc"), 2, 2), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(b->Replace(S(u""), S(u"x")), Thrown<System::ArgumentException>);
    EXPECT_THROW(b->AppendFormat(S(u"{1}"), 1), Thrown<System::FormatException>);

    // A builder with a small maximum refuses to pass it and keeps its text.
    Ref<StringBuilder> small = morlat::New<StringBuilder>(4, 8);
    small->Append(S(u"12345678"));
    EXPECT_THROW(small->Append(u'9'), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(small->Replace(S(u"1"), S(u"xx")), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_EQ(Utf8(small->ToString()), "12345678");
    EXPECT_THROW(small->Append(u'x', -1), Thrown<System::ArgumentOutOfRangeException>);
}

TEST(RegexMatching, IsMatchMatchAndGroups)
{
    EXPECT_TRUE(Regex::IsMatch(S(u"ABC"), S(u"^ab"), RegexOptions::IgnoreCase));
    EXPECT_FALSE(Regex::IsMatch(S(u"ABC"), S(u"^ab")));

    Ref<Regex> domain = morlat::New<Regex>(S(u"^([a-z0-9-]+\\.)+[a-z]{2,}(:(?<port>[0-9]+))?(/|$)"));
    EXPECT_TRUE(domain->IsMatch(S(u"example.com/path")));
    EXPECT_FALSE(domain->IsMatch(S(u"/path")));
    Ref<Match> m = domain->Match(S(u"game.example.kr:8080/"));
    ASSERT_TRUE(m->get_Success());
    EXPECT_EQ(Utf8(m->get_Value()), "game.example.kr:8080/");
    EXPECT_EQ(Utf8(m->get_Groups()->get_Item(S(u"port"))->get_Value()), "8080");
    EXPECT_EQ(Utf8(m->get_Groups()->get_Item(1)->get_Value()), "example.");
    EXPECT_FALSE(m->get_Groups()->get_Item(S(u"missing"))->get_Success());

    Ref<Match> numbers = Regex::Match(S(u"a1b22c333"), S(u"[0-9]+"));
    std::string found;
    for (Ref<Match> n = numbers; n->get_Success(); n = n->NextMatch())
        found += Utf8(n->get_Value()) + "@" + std::to_string(n->get_Index()) + " ";
    EXPECT_EQ(found, "1@1 22@3 333@6 ");

    // Empty matches move on by one character instead of repeating.
    int32_t count = 0;
    for (Ref<Match> n = Regex::Match(S(u"abc"), S(u"x*")); n->get_Success() && count < 10; n = n->NextMatch())
        ++count;
    EXPECT_EQ(count, 4);
    // "." stops only at "\n", as in the class library.
    EXPECT_TRUE(Regex::IsMatch(S(u"a\rb"), S(u"^a.b$")));
    EXPECT_FALSE(Regex::IsMatch(S(u"a\nb"), S(u"^a.b$")));
    EXPECT_TRUE(Regex::IsMatch(S(u"a\nb"), S(u"^a.b$"), RegexOptions::Singleline));
}

TEST(RegexMatching, BadPatternsOptionsAndArguments)
{
    EXPECT_THROW(morlat::New<Regex>(S(u"(unclosed")), Thrown<System::ArgumentException>);
    EXPECT_THROW(morlat::New<Regex>(Ref<System::String>()), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(morlat::New<Regex>(S(u"a"), RegexOptions::RightToLeft),
                 Thrown<System::NotSupportedException>);
    EXPECT_THROW(morlat::New<Regex>(S(u"a"), static_cast<RegexOptions>(1 << 20)),
                 Thrown<System::ArgumentOutOfRangeException>);
    Ref<Regex> r = morlat::New<Regex>(S(u"a"));
    EXPECT_THROW(r->IsMatch(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(r->Match(S(u"abc"), 4), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_FALSE(r->Match(S(u"bcd"))->get_Success());
    EXPECT_EQ(Utf8(r->Match(S(u"bcd"))->get_Value()), "");
    EXPECT_EQ(Utf8(r->ToString()), "a");
}

} // namespace
