#include "Platform/morlat/system/XmlWriter.h"

#include <string>

#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/File.h"
#include "Platform/morlat/system/XmlDocument.h"

namespace System::Xml
{

using morlat::Ref;

namespace
{

bool IsXmlTextLike(XmlNodeType type) noexcept
{
    return type == XmlNodeType::Text || type == XmlNodeType::CDATA || type == XmlNodeType::Whitespace ||
           type == XmlNodeType::SignificantWhitespace;
}

bool PreservesXmlSpace(XmlElement& element)
{
    Ref<XmlAttribute> space = element.FindAttribute(u"xml:space", {}, true);
    return !space.IsNull() && !space->_value.IsNull() && space->_value->View() == u"preserve";
}

} // namespace

XmlWriterSettings::XmlWriterSettings()
{
    _indentChars = MORLAT_LITERAL(u"  ");
    _newLineChars = MORLAT_LITERAL(u"\n");
    _newLineHandling = NewLineHandling::Replace;
}

void XmlWriterSettings::set_IndentChars(Ref<String> value)
{
    if (value.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    _indentChars = value;
}

void XmlWriterSettings::set_NewLineChars(Ref<String> value)
{
    if (value.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    _newLineChars = value;
}

Ref<XmlWriter> XmlWriter::Create(Ref<String> outputFileName, Ref<XmlWriterSettings> settings)
{
    Ref<IO::FileStream> file =
        morlat::New<IO::FileStream>(outputFileName, IO::FileMode::Create, IO::FileAccess::Write);
    Ref<XmlWriter> writer = morlat::New<XmlWriter>();
    writer->_output = morlat::New<IO::StreamWriter>(file, morlat::New<Text::UTF8Encoding>(), 4096, false);
    writer->_settings = settings.IsNull() ? morlat::New<XmlWriterSettings>() : settings;
    return writer;
}

Ref<XmlWriter> XmlWriter::Create(Ref<IO::Stream> output, Ref<XmlWriterSettings> settings)
{
    if (output.IsNull())
        morlat::corlib::RaiseArgumentNull(u"output");
    Ref<XmlWriter> writer = morlat::New<XmlWriter>();
    writer->_output = morlat::New<IO::StreamWriter>(output, morlat::New<Text::UTF8Encoding>(), 4096, true);
    writer->_settings = settings.IsNull() ? morlat::New<XmlWriterSettings>() : settings;
    return writer;
}

IO::StreamWriter& XmlWriter::Output()
{
    if (_output.IsNull())
        morlat::corlib::RaiseObjectDisposed(u"The writer is closed.");
    return *_output.Get();
}

void XmlWriter::Flush()
{
    Output().Flush();
}

void XmlWriter::Close()
{
    if (_output.IsNull())
        return;
    Ref<IO::StreamWriter> output = _output;
    _output = Ref<IO::StreamWriter>();
    output->Close();
}

void XmlWriter::WriteText(std::u16string_view text, bool inAttribute)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        switch (c)
        {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += inAttribute ? u"&quot;" : u"\"";
            break;
        case u'\t':
            // A reader turns a plain tab in an attribute into a space.
            out += inAttribute ? u"&#x9;" : u"\t";
            break;
        case u'\r':
        case u'\n':
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (_settings->_newLineHandling == NewLineHandling::Replace && !inAttribute)
                out += _settings->_newLineChars->View();
            else if (_settings->_newLineHandling == NewLineHandling::None)
                out += c;
            else
                out += c == u'\r' ? u"&#xD;" : u"&#xA;";
            break;
        default:
            out += c;
        }
    }
    Output().Write(String::New(out));
}

void XmlWriter::WriteLineStart(int32_t depth)
{
    Output().Write(_settings->_newLineChars);
    for (int32_t i = 0; i < depth; ++i)
        Output().Write(_settings->_indentChars);
}

void XmlWriter::WriteNodeAt(XmlNode& node, int32_t depth, bool indent)
{
    IO::StreamWriter& out = Output();
    switch (node._nodeType)
    {
    case XmlNodeType::Element:
    {
        out.Write(u'<');
        out.Write(node._name);
        for (Ref<XmlNode> attribute = node._firstAttribute; !attribute.IsNull();
             attribute = attribute->_nextSibling)
        {
            out.Write(u' ');
            out.Write(attribute->_name);
            out.Write(MORLAT_LITERAL(u"=\""));
            WriteText(attribute->_value.IsNull() ? std::u16string_view() : attribute->_value->View(), true);
            out.Write(u'"');
        }
        if (node._firstChild.IsNull())
        {
            out.Write(MORLAT_LITERAL(u" />"));
            return;
        }
        out.Write(u'>');
        // Text among the children would change if line breaks were added around it, and so would
        // everything inside xml:space="preserve".
        bool onlyElements = indent && !PreservesXmlSpace(static_cast<XmlElement&>(node));
        for (Ref<XmlNode> child = node._firstChild; !child.IsNull() && onlyElements;
             child = child->_nextSibling)
            onlyElements = !IsXmlTextLike(child->_nodeType);
        for (Ref<XmlNode> child = node._firstChild; !child.IsNull(); child = child->_nextSibling)
        {
            if (onlyElements)
                WriteLineStart(depth + 1);
            WriteNodeAt(*child.Get(), depth + 1, onlyElements);
        }
        if (onlyElements)
            WriteLineStart(depth);
        out.Write(MORLAT_LITERAL(u"</"));
        out.Write(node._name);
        out.Write(u'>');
        return;
    }
    case XmlNodeType::Text:
    case XmlNodeType::Whitespace:
    case XmlNodeType::SignificantWhitespace:
        WriteText(node._value.IsNull() ? std::u16string_view() : node._value->View(), false);
        return;
    case XmlNodeType::CDATA:
        out.Write(MORLAT_LITERAL(u"<![CDATA["));
        out.Write(node._value);
        out.Write(MORLAT_LITERAL(u"]]>"));
        return;
    case XmlNodeType::Comment:
        out.Write(MORLAT_LITERAL(u"<!--"));
        out.Write(node._value);
        out.Write(MORLAT_LITERAL(u"-->"));
        return;
    case XmlNodeType::ProcessingInstruction:
        out.Write(MORLAT_LITERAL(u"<?"));
        out.Write(node._name);
        if (!node._value.IsNull() && node._value->get_Length() > 0)
        {
            out.Write(u' ');
            out.Write(node._value);
        }
        out.Write(MORLAT_LITERAL(u"?>"));
        return;
    default:
        return;
    }
}

void XmlWriter::WriteNode(Ref<XmlNode> node)
{
    if (node.IsNull())
        morlat::corlib::RaiseArgumentNull(u"node");
    if (node->_nodeType != XmlNodeType::Document)
    {
        WriteNodeAt(*node.Get(), 0, _settings->_indent);
        return;
    }
    bool first = true;
    if (!_settings->_omitXmlDeclaration && !_wroteDeclaration)
    {
        Output().Write(MORLAT_LITERAL(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        _wroteDeclaration = true;
        first = false;
    }
    for (Ref<XmlNode> child = node->_firstChild; !child.IsNull(); child = child->_nextSibling)
    {
        if (!first && _settings->_indent)
            Output().Write(_settings->_newLineChars);
        WriteNodeAt(*child.Get(), 0, _settings->_indent);
        first = false;
    }
}

} // namespace System::Xml
