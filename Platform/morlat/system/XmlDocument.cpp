#include "Platform/morlat/system/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <string>
#include <string_view>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/File.h"

namespace System::Xml
{

using morlat::Ref;

namespace
{

Ref<String> XmlUtf8(const xmlChar* text)
{
    if (text == nullptr)
        return String::Empty();
    return String::FromUtf8(std::string_view(reinterpret_cast<const char*>(text)));
}

// A namespace name as libxml2 keeps it without entity substitution: every '&' the text had
// (written "&amp;" or "&#38;") comes as "&#38;", so that its own reader would see the same text.
Ref<String> XmlNamespaceName(const xmlChar* href)
{
    if (href == nullptr)
        return String::Empty();
    std::string_view text(reinterpret_cast<const char*>(href));
    std::string name;
    for (size_t at = 0; at < text.size();)
    {
        if (text.compare(at, 5, "&#38;") == 0)
        {
            name += '&';
            at += 5;
        }
        else
            name += text[at++];
    }
    return String::FromUtf8(name);
}

bool IsXmlWhiteSpaceOnly(const xmlChar* text)
{
    for (const xmlChar* c = text; c != nullptr && *c != 0; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return true;
}

// Written as it is, so anything else would change the document's markup.
void CheckXmlWhitespace(const Ref<String>& text)
{
    if (text.IsNull())
        return;
    for (char16_t c : text->View())
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            morlat::corlib::RaiseArgument(u"The string for white space contains an invalid character.",
                                          nullptr);
}

void SplitXmlName(XmlNode& node, std::u16string_view qualified)
{
    size_t colon = qualified.find(u':');
    node._name = String::New(qualified);
    node._prefix =
        colon == std::u16string_view::npos ? String::Empty() : String::New(qualified.substr(0, colon));
    node._localName =
        colon == std::u16string_view::npos ? node._name : String::New(qualified.substr(colon + 1));
}

std::u16string XmlQualifiedName(const xmlNs* ns, const xmlChar* localName)
{
    std::u16string name;
    if (ns != nullptr && ns->prefix != nullptr)
    {
        name = XmlUtf8(ns->prefix)->View();
        name += u':';
    }
    name += XmlUtf8(localName)->View();
    return name;
}

// libxml2's tree into ours; depth is bounded by libxml2's own nesting limit.
void CopyXmlChildren(XmlDocument& document, XmlNode& parent, xmlNode* first)
{
    for (xmlNode* at = first; at != nullptr; at = at->next)
    {
        switch (at->type)
        {
        case XML_ELEMENT_NODE:
        {
            Ref<XmlElement> element = morlat::New<XmlElement>();
            element->_nodeType = XmlNodeType::Element;
            element->_ownerDocument = Ref<XmlDocument>(&document);
            SplitXmlName(*element.Get(), XmlQualifiedName(at->ns, at->name));
            element->_namespaceURI = at->ns != nullptr ? XmlNamespaceName(at->ns->href) : String::Empty();
            for (xmlNs* declared = at->nsDef; declared != nullptr; declared = declared->next)
            {
                std::u16string name = u"xmlns";
                if (declared->prefix != nullptr)
                    name += u":" + std::u16string(XmlUtf8(declared->prefix)->View());
                Ref<XmlAttribute> attribute = document.CreateAttribute(
                    String::New(name), MORLAT_LITERAL(u"http://www.w3.org/2000/xmlns/"));
                attribute->_value = XmlNamespaceName(declared->href);
                element->AppendAttribute(attribute);
            }
            for (xmlAttr* property = at->properties; property != nullptr; property = property->next)
            {
                Ref<XmlAttribute> attribute = document.CreateAttribute(
                    String::New(XmlQualifiedName(property->ns, property->name)),
                    property->ns != nullptr ? XmlNamespaceName(property->ns->href) : Ref<String>());
                std::u16string value;
                for (xmlNode* part = property->children; part != nullptr; part = part->next)
                    if (part->type == XML_TEXT_NODE)
                        value += XmlUtf8(part->content)->View();
                attribute->_value = String::New(value);
                element->AppendAttribute(attribute);
            }
            parent.AppendChild(element);
            CopyXmlChildren(document, *element.Get(), at->children);
            break;
        }
        case XML_TEXT_NODE:
            if (!IsXmlWhiteSpaceOnly(at->content))
                parent.AppendChild(document.CreateTextNode(XmlUtf8(at->content)));
            else if (at->parent != nullptr && xmlNodeGetSpacePreserve(at->parent) == 1)
                parent.AppendChild(document.CreateSignificantWhitespace(XmlUtf8(at->content)));
            break;
        case XML_CDATA_SECTION_NODE:
        {
            // The reader joins sections that meet, so sections met across dropped white space
            // are joined here too, and a saved document reads back as it was.
            Ref<XmlNode> last = parent._lastChild;
            if (!last.IsNull() && last->_nodeType == XmlNodeType::CDATA)
            {
                last->_value = String::New(std::u16string(last->_value->View()) +
                                           std::u16string(XmlUtf8(at->content)->View()));
                break;
            }
            parent.AppendChild(document.CreateCDataSection(XmlUtf8(at->content)));
            break;
        }
        case XML_COMMENT_NODE:
            parent.AppendChild(document.CreateComment(XmlUtf8(at->content)));
            break;
        case XML_PI_NODE:
        {
            Ref<XmlProcessingInstruction> instruction = morlat::New<XmlProcessingInstruction>();
            instruction->_nodeType = XmlNodeType::ProcessingInstruction;
            instruction->_ownerDocument = Ref<XmlDocument>(&document);
            SplitXmlName(*instruction.Get(), XmlUtf8(at->name)->View());
            instruction->_namespaceURI = String::Empty();
            instruction->_value = XmlUtf8(at->content);
            parent.AppendChild(instruction);
            break;
        }
        default:
            // Entity references stay unresolved and are dropped; the document type goes too.
            break;
        }
    }
}

struct XmlParserHolder
{
    xmlParserCtxtPtr context = nullptr;
    xmlDocPtr tree = nullptr;
    ~XmlParserHolder()
    {
        if (tree != nullptr)
            xmlFreeDoc(tree);
        if (context != nullptr)
            xmlFreeParserCtxt(context);
    }
};

} // namespace

XmlDocument::XmlDocument()
{
    _nodeType = XmlNodeType::Document;
    _name = MORLAT_LITERAL(u"#document");
    _localName = _name;
    _prefix = String::Empty();
    _namespaceURI = String::Empty();
}

Ref<XmlElement> XmlDocument::get_DocumentElement()
{
    for (Ref<XmlNode> child = _firstChild; !child.IsNull(); child = child->_nextSibling)
        if (child->_nodeType == XmlNodeType::Element)
            return Ref<XmlElement>(static_cast<XmlElement*>(child.Get()));
    return Ref<XmlElement>();
}

void XmlDocument::LoadBytes(const uint8_t* bytes, int32_t count)
{
    XmlParserHolder parser;
    parser.context = xmlNewParserCtxt();
    if (parser.context == nullptr)
        morlat::RaiseNew<XmlException>(MORLAT_LITERAL(u"The XML parser could not be created."));
    // No network, no DTD, no entity substitution: the text is all the reader ever sees.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    parser.tree = xmlCtxtReadMemory(parser.context, reinterpret_cast<const char*>(bytes), count, nullptr,
                                    nullptr, options);
    if (parser.tree == nullptr || xmlDocGetRootElement(parser.tree) == nullptr)
    {
        const xmlError* error = xmlCtxtGetLastError(parser.context);
        std::string message =
            error != nullptr && error->message != nullptr ? error->message : "Root element is missing.";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        morlat::RaiseNew<XmlException>(String::FromUtf8(message), error != nullptr ? error->line : 0,
                                       error != nullptr ? error->int2 : 0);
    }
    // Nothing below can fail on the input any more, so the old children may go now.
    while (!_firstChild.IsNull())
        Unlink(*_firstChild.Get());
    CopyXmlChildren(*this, *this, parser.tree->children);
}

void XmlDocument::Load(Ref<String> filename)
{
    Ref<morlat::Array<uint8_t>> bytes = IO::File::ReadAllBytes(filename);
    LoadBytes(bytes->Elements(), bytes->get_Length());
}

void XmlDocument::LoadXml(Ref<String> xml)
{
    if (xml.IsNull())
        morlat::corlib::RaiseArgumentNull(u"xml");
    std::string utf8 = xml->ToUtf8();
    LoadBytes(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int32_t>(utf8.size()));
}

void XmlDocument::Save(Ref<String> filename)
{
    Save(XmlWriter::Create(filename, Ref<XmlWriterSettings>()));
}

void XmlDocument::Save(Ref<XmlWriter> writer)
{
    if (writer.IsNull())
        morlat::corlib::RaiseArgumentNull(u"writer");
    try
    {
        writer->WriteNode(Ref<XmlNode>(this));
        writer->Close();
    }
    catch (...)
    {
        writer->Close();
        throw;
    }
}

Ref<XmlElement> XmlDocument::CreateElement(Ref<String> name)
{
    return CreateElement(name, Ref<String>());
}

Ref<XmlElement> XmlDocument::CreateElement(Ref<String> qualifiedName, Ref<String> namespaceURI)
{
    if (qualifiedName.IsNull() || qualifiedName->get_Length() == 0)
        morlat::corlib::RaiseArgument(
            u"The local name for elements or attributes cannot be null or an empty string.", nullptr);
    Ref<XmlElement> element = morlat::New<XmlElement>();
    element->_nodeType = XmlNodeType::Element;
    element->_ownerDocument = Ref<XmlDocument>(this);
    SplitXmlName(*element.Get(), qualifiedName->View());
    element->_namespaceURI = namespaceURI.IsNull() ? String::Empty() : namespaceURI;
    return element;
}

Ref<XmlAttribute> XmlDocument::CreateAttribute(Ref<String> qualifiedName, Ref<String> namespaceURI)
{
    if (qualifiedName.IsNull() || qualifiedName->get_Length() == 0)
        morlat::corlib::RaiseArgument(
            u"The local name for elements or attributes cannot be null or an empty string.", nullptr);
    Ref<XmlAttribute> attribute = morlat::New<XmlAttribute>();
    attribute->_nodeType = XmlNodeType::Attribute;
    attribute->_ownerDocument = Ref<XmlDocument>(this);
    SplitXmlName(*attribute.Get(), qualifiedName->View());
    attribute->_namespaceURI = namespaceURI.IsNull() ? String::Empty() : namespaceURI;
    attribute->_value = String::Empty();
    return attribute;
}

Ref<XmlText> XmlDocument::CreateTextNode(Ref<String> text)
{
    return morlat::New<XmlText>(text, Ref<XmlDocument>(this));
}

Ref<XmlCDataSection> XmlDocument::CreateCDataSection(Ref<String> data)
{
    return morlat::New<XmlCDataSection>(data, Ref<XmlDocument>(this));
}

Ref<XmlComment> XmlDocument::CreateComment(Ref<String> data)
{
    return morlat::New<XmlComment>(data, Ref<XmlDocument>(this));
}

Ref<XmlWhitespace> XmlDocument::CreateWhitespace(Ref<String> text)
{
    CheckXmlWhitespace(text);
    return morlat::New<XmlWhitespace>(text, Ref<XmlDocument>(this));
}

Ref<XmlSignificantWhitespace> XmlDocument::CreateSignificantWhitespace(Ref<String> text)
{
    CheckXmlWhitespace(text);
    return morlat::New<XmlSignificantWhitespace>(text, Ref<XmlDocument>(this));
}

} // namespace System::Xml
