#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/system/XmlDocument.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"
#include "TestSupport/TempFolder.h"

using namespace systemtest;
using morlat::Ref;
using namespace System::Xml;

namespace
{

void PutXmlFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string XmlFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Ref<XmlElement> XmlChildNamed(const Ref<XmlNode>& parent, const char16_t* name)
{
    for (Ref<XmlNode> child = parent->get_FirstChild(); !child.IsNull(); child = child->get_NextSibling())
        if (child->get_NodeType() == XmlNodeType::Element && child->get_Name()->View() == name)
            return Ref<XmlElement>(static_cast<XmlElement*>(child.Get()));
    return Ref<XmlElement>();
}

const char kXmlSource[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<config xmlns:p=\"urn:example:platform\">\r\n"
                          "  <!-- settings -->\r\n"
                          "  <section>\r\n"
                          "    <entry p:name=\"one\" p:value=\"1\"/>\r\n"
                          "    <entry p:name=\"two\" p:value=\"2\"></entry>\r\n"
                          "  </section>\r\n"
                          "  <label kind=\"a&quot;b\">Fish &amp; chips</label>\r\n"
                          "</config>\r\n";

const char kXmlSaved[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<config xmlns:p=\"urn:example:platform\">\n"
                         "    <!-- settings -->\n"
                         "    <section>\n"
                         "        <entry p:name=\"one\" p:value=\"uno\" />\n"
                         "        <entry p:name=\"two\" p:value=\"2\" />\n"
                         "        <entry p:name=\"three\" p:value=\"3\" />\n"
                         "    </section>\n"
                         "    <label kind=\"a&quot;b\">Fish &amp; chips</label>\n"
                         "</config>";

} // namespace

TEST(XmlDocuments, EditAndSaveWithTheWritersSettingsGivesTheExactBytes)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string path = folder.Path("config.xml");
    PutXmlFile(path, kXmlSource);

    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    document->Load(System::String::FromUtf8(path));
    Ref<XmlElement> section = XmlChildNamed(XmlChildNamed(document, u"config"), u"section");
    ASSERT_FALSE(section.IsNull());
    Ref<System::String> ns = section->GetNamespaceOfPrefix(S(u"p"));
    EXPECT_EQ(Utf8(ns), "urn:example:platform");
    EXPECT_EQ(Utf8(section->GetNamespaceOfPrefix(S(u"q"))), "<null>");

    auto entry = [&](const char16_t* name, const char16_t* value)
    {
        Ref<XmlElement> element = document->CreateElement(S(u"entry"));
        section->AppendChild(element); // placed first, so the prefix is found above it
        element->SetAttribute(S(u"name"), ns, S(name));
        element->SetAttribute(S(u"value"), ns, S(value));
        return element;
    };
    Ref<XmlElement> replacement = entry(u"one", u"uno");
    Ref<XmlElement> first = Ref<XmlElement>(static_cast<XmlElement*>(section->get_FirstChild().Get()));
    EXPECT_EQ(Utf8(first->GetAttribute(S(u"name"), ns)), "one");
    section->ReplaceChild(replacement, first);
    entry(u"three", u"3");
    EXPECT_EQ(Utf8(XmlChildNamed(document->get_DocumentElement(), u"label")->get_InnerText()),
              "Fish & chips");

    Ref<XmlWriterSettings> settings = morlat::New<XmlWriterSettings>();
    settings->set_Indent(true);
    settings->set_IndentChars(S(u"    "));
    settings->set_NewLineChars(S(u"\n"));
    settings->set_NewLineHandling(NewLineHandling::Replace);
    document->Save(XmlWriter::Create(System::String::FromUtf8(path), settings));
    EXPECT_EQ(XmlFileText(path), kXmlSaved);

    // Read back, the saved file gives the same bytes again.
    Ref<XmlDocument> again = morlat::New<XmlDocument>();
    again->Load(System::String::FromUtf8(path));
    Ref<System::IO::MemoryStream> stream = morlat::New<System::IO::MemoryStream>();
    again->Save(XmlWriter::Create(stream, settings));
    Ref<morlat::Array<uint8_t>> bytes = stream->ToArray();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes->Elements()), size_t(bytes->get_Length())),
              kXmlSaved);
}

TEST(XmlDocuments, MalformedTextAndOutsideReferencesAreRefused)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string secret = folder.Path("secret.txt");
    PutXmlFile(secret, "SECRET");

    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    document->LoadXml(S(u"<kept><a/></kept>"));
    std::string bad = folder.Path("bad.xml");
    for (const char* text : {"<a><b></a>", "", "<a>&undefined;</a><b/>", "no markup", "<a x='1' x='2'/>"})
    {
        PutXmlFile(bad, text);
        EXPECT_EQ(ResultOrException(
                      [&]
                      {
                          document->Load(System::String::FromUtf8(bad));
                          return std::string("loaded");
                      }),
                  "System.Xml.XmlException")
            << text;
        EXPECT_EQ(XmlFileText(bad), text); // nothing saved over it
    }
    EXPECT_EQ(Utf8(document->get_DocumentElement()->get_Name()), "kept");

    // An external entity is never read, from a file or over the network.
    std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                         "\"><!ENTITY y SYSTEM \"http://127.0.0.1:1/x\">]><r>a&x;b&y;c</r>";
    PutXmlFile(bad, entity);
    std::string outcome = ResultOrException(
        [&]
        {
            document->Load(System::String::FromUtf8(bad));
            return Utf8(document->get_DocumentElement()->get_InnerText());
        });
    EXPECT_EQ(outcome.find("SECRET"), std::string::npos) << outcome;
    EXPECT_TRUE(outcome == "abc" || outcome == "System.Xml.XmlException") << outcome;

    // Sections that meet once white space is dropped are one section, as they read back.
    document->LoadXml(S(u"<r><![CDATA[a<]]> <![CDATA[b]]>\t<e k='1\t2'/></r>"));
    Ref<System::IO::MemoryStream> stream = morlat::New<System::IO::MemoryStream>();
    document->Save(XmlWriter::Create(stream, Ref<XmlWriterSettings>()));
    Ref<morlat::Array<uint8_t>> bytes = stream->ToArray();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes->Elements()), size_t(bytes->get_Length())),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><![CDATA[a<b]]><e k=\"1 2\" /></r>");
}

namespace
{

std::string SavedXmlText(const Ref<XmlDocument>& document, bool indent)
{
    Ref<XmlWriterSettings> settings = morlat::New<XmlWriterSettings>();
    settings->set_Indent(indent);
    settings->set_OmitXmlDeclaration(true);
    Ref<System::IO::MemoryStream> stream = morlat::New<System::IO::MemoryStream>();
    document->Save(XmlWriter::Create(stream, settings));
    Ref<morlat::Array<uint8_t>> bytes = stream->ToArray();
    return std::string(reinterpret_cast<char*>(bytes->Elements()), size_t(bytes->get_Length()));
}

} // namespace

TEST(XmlDocuments, TextSectionsCommentsAndWhiteSpaceShareTheCharacterDataBase)
{
    using Make = Ref<XmlCharacterData> (*)(XmlDocument&);
    struct Case
    {
        Make make;
        const char* className;
        XmlNodeType type;
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {[](XmlDocument& d) -> Ref<XmlCharacterData> { return d.CreateTextNode(S(u"a<b")); },
         "System.Xml.XmlText", XmlNodeType::Text, "#text", "a&lt;b"},
        {[](XmlDocument& d) -> Ref<XmlCharacterData> { return d.CreateCDataSection(S(u"a<b")); },
         "System.Xml.XmlCDataSection", XmlNodeType::CDATA, "#cdata-section", "<![CDATA[a<b]]>"},
        {[](XmlDocument& d) -> Ref<XmlCharacterData> { return d.CreateComment(S(u" c ")); },
         "System.Xml.XmlComment", XmlNodeType::Comment, "#comment", "\n  <!-- c -->\n"},
        {[](XmlDocument& d) -> Ref<XmlCharacterData> { return d.CreateWhitespace(S(u" \t")); },
         "System.Xml.XmlWhitespace", XmlNodeType::Whitespace, "#whitespace", " \t"},
        {[](XmlDocument& d) -> Ref<XmlCharacterData> { return d.CreateSignificantWhitespace(S(u"\n ")); },
         "System.Xml.XmlSignificantWhitespace", XmlNodeType::SignificantWhitespace, "#significant-whitespace",
         "\n "},
    };
    for (const Case& c : cases)
    {
        Ref<XmlDocument> document = morlat::New<XmlDocument>();
        Ref<XmlElement> root = document->CreateElement(S(u"r"));
        document->AppendChild(root);
        Ref<XmlCharacterData> node = c.make(*document.Get());
        morlat::Class* klass = node->GetClass();
        EXPECT_EQ(morlat::GetClassFullName(klass), std::string(c.className));
        EXPECT_EQ(klass->parent, XmlCharacterData::StaticClass()) << c.className;
        EXPECT_EQ(node->get_NodeType(), c.type) << c.className;
        EXPECT_EQ(Utf8(node->get_Name()), c.name);
        EXPECT_EQ(Utf8(node->get_Data()), Utf8(node->get_Value())) << c.className;
        // Text of any kind among the children keeps the writer from indenting around it; a comment
        // is markup and is indented.
        root->AppendChild(node);
        EXPECT_EQ(SavedXmlText(document, true), "<r>" + std::string(c.written) + "</r>") << c.className;
    }

    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    EXPECT_EQ(Utf8(document->CreateTextNode(Ref<System::String>())->get_Data()), "");
    EXPECT_EQ(ResultOrException(
                  [&]
                  {
                      document->CreateWhitespace(S(u" x "));
                      return std::string("made");
                  }),
              "System.ArgumentException");
}

TEST(XmlDocuments, LoadingMakesEachKindOfNodeAndKeepsOnlySignificantWhiteSpace)
{
    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    document->LoadXml(
        S(u"<?go fast?><r>\n  <!--c--><![CDATA[d]]>t\n  <p xml:space='preserve'> <q/>\t</p>\n</r>"));
    std::vector<std::string> kinds;
    std::function<void(const Ref<XmlNode>&)> walk = [&](const Ref<XmlNode>& parent)
    {
        for (Ref<XmlNode> child = parent->get_FirstChild(); !child.IsNull(); child = child->get_NextSibling())
        {
            kinds.push_back(morlat::GetClassFullName(child->GetClass()));
            walk(child);
        }
    };
    walk(document);
    EXPECT_EQ(kinds, (std::vector<std::string>{"System.Xml.XmlProcessingInstruction", "System.Xml.XmlElement",
                                               "System.Xml.XmlComment", "System.Xml.XmlCDataSection",
                                               "System.Xml.XmlText", "System.Xml.XmlElement",
                                               "System.Xml.XmlSignificantWhitespace", "System.Xml.XmlElement",
                                               "System.Xml.XmlSignificantWhitespace"}));
    EXPECT_EQ(Utf8(document->get_DocumentElement()->get_InnerText()), "dt\n   \t");

    // Character data stops indenting in its parent, xml:space="preserve" in the whole element, so
    // the saved text reads back the same.
    std::string saved = SavedXmlText(document, true);
    EXPECT_EQ(saved, "<?go fast?>\n<r><!--c--><![CDATA[d]]>t\n  <p xml:space=\"preserve\"> <q />\t</p></r>");
    Ref<XmlDocument> again = morlat::New<XmlDocument>();
    again->LoadXml(System::String::FromUtf8(saved));
    EXPECT_EQ(SavedXmlText(again, true), saved);

    document->LoadXml(S(u"<r><p xml:space='preserve'><q/><q/></p><s><q/></s></r>"));
    saved = SavedXmlText(document, true);
    EXPECT_EQ(saved, "<r>\n  <p xml:space=\"preserve\"><q /><q /></p>\n  <s>\n    <q />\n  </s>\n</r>");
    again->LoadXml(System::String::FromUtf8(saved));
    EXPECT_EQ(SavedXmlText(again, true), saved);
}

TEST(XmlDocuments, AnAmpersandInANamespaceNameIsOneCharacterHoweverItWasWritten)
{
    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    document->LoadXml(S(u"<p:r xmlns:p='urn:a&amp;b&#38;c' p:k='v'/>"));
    EXPECT_EQ(Utf8(document->get_DocumentElement()->get_NamespaceURI()), "urn:a&b&c");
    std::string saved = SavedXmlText(document, true);
    EXPECT_EQ(saved, "<p:r xmlns:p=\"urn:a&amp;b&amp;c\" p:k=\"v\" />");
    Ref<XmlDocument> again = morlat::New<XmlDocument>();
    again->LoadXml(System::String::FromUtf8(saved));
    EXPECT_EQ(SavedXmlText(again, true), saved);
}
