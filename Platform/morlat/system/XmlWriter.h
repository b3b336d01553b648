#pragma once
// System.Xml.XmlWriter and its settings: serialises a document tree to a file or stream as UTF-8
// without a byte-order mark, after an `<?xml version="1.0" encoding="utf-8"?>` declaration. With
// Indent set, elements that hold only elements go one to a line, IndentChars per level; an
// element with text keeps its content on one line, as the text would change otherwise. An empty
// element is written as `<e />`. Line breaks inside values become NewLineChars under
// NewLineHandling Replace. Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/corlib/StreamWriter.h"
#include "Platform/morlat/system/SystemLibrary.h"
#include "Platform/morlat/system/XmlNode.h"

namespace System::Xml
{

enum class NewLineHandling : int32_t
{
    Replace = 0,
    Entitize = 1,
    None = 2,
};

class XmlWriterSettings final : public Object
{
    MORLAT_CLASS(XmlWriterSettings, Object, "System.Xml", "System.Xml", "XmlWriterSettings")
    // No indentation, two spaces when it is turned on, "\n" between lines.
    XmlWriterSettings();

    bool get_Indent() const noexcept { return _indent; }
    void set_Indent(bool value) noexcept { _indent = value; }
    morlat::Ref<String> get_IndentChars() { return _indentChars; }
    void set_IndentChars(morlat::Ref<String> value);
    morlat::Ref<String> get_NewLineChars() { return _newLineChars; }
    void set_NewLineChars(morlat::Ref<String> value);
    NewLineHandling get_NewLineHandling() const noexcept { return _newLineHandling; }
    void set_NewLineHandling(NewLineHandling value) noexcept { _newLineHandling = value; }
    bool get_OmitXmlDeclaration() const noexcept { return _omitXmlDeclaration; }
    void set_OmitXmlDeclaration(bool value) noexcept { _omitXmlDeclaration = value; }

    morlat::Ref<String> _indentChars;
    morlat::Ref<String> _newLineChars;
    NewLineHandling _newLineHandling;
    bool _indent;
    bool _omitXmlDeclaration;
};

class XmlWriter final : public Object, public IDisposable
{
    MORLAT_CLASS(XmlWriter, Object, "System.Xml", "System.Xml", "XmlWriter")
    MORLAT_INTERFACES(XmlWriter, IDisposable);
    XmlWriter() = default;

    // Creates or replaces the file; null settings are the defaults.
    static morlat::Ref<XmlWriter> Create(morlat::Ref<String> outputFileName,
                                         morlat::Ref<XmlWriterSettings> settings);
    // Leaves the stream open when closed.
    static morlat::Ref<XmlWriter> Create(morlat::Ref<IO::Stream> output,
                                         morlat::Ref<XmlWriterSettings> settings);

    // The node and everything below it (a document: the declaration first).
    void WriteNode(morlat::Ref<XmlNode> node);
    void Flush();
    void Close();
    void Dispose() override { Close(); }

    morlat::Ref<IO::StreamWriter> _output;
    morlat::Ref<XmlWriterSettings> _settings;
    bool _wroteDeclaration;

private:
    IO::StreamWriter& Output();
    void WriteText(std::u16string_view text, bool inAttribute);
    void WriteNodeAt(XmlNode& node, int32_t depth, bool indent);
    void WriteLineStart(int32_t depth);
};

} // namespace System::Xml

MORLAT_ENUM(System::Xml::NewLineHandling, "System.Xml", "System.Xml", "NewLineHandling");
