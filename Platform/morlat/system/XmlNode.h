#pragma once
// System.Xml's document tree: nodes linked to their parent and siblings, elements with their
// attributes (namespace declarations included, as xmlns attributes), processing instructions,
// and the character data under one base, XmlCharacterData: text, CDATA sections, comments,
// white space and significant white space. Names keep their prefix; namespaces are looked up
// through the xmlns attributes of the element and its ancestors. A tree is used by one thread at
// a time.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Xml
{

enum class XmlNodeType : int32_t
{
    None = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CDATA = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    Whitespace = 13,
    SignificantWhitespace = 14,
};

class XmlException : public SystemException
{
    MORLAT_CLASS(XmlException, SystemException, "System.Xml", "System.Xml", "XmlException")
    XmlException(morlat::Ref<String> message, int32_t lineNumber, int32_t linePosition) noexcept
        : SystemException(message), _lineNumber(lineNumber), _linePosition(linePosition)
    {
    }
    explicit XmlException(morlat::Ref<String> message) noexcept : SystemException(message) {}
    XmlException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : SystemException(message, inner)
    {
    }
    int32_t get_LineNumber() const noexcept { return _lineNumber; }
    int32_t get_LinePosition() const noexcept { return _linePosition; }

    int32_t _lineNumber;
    int32_t _linePosition;
};

class XmlDocument;

class XmlNode : public Object
{
    MORLAT_CLASS(XmlNode, Object, "System.Xml", "System.Xml", "XmlNode")

    XmlNodeType get_NodeType() const noexcept { return _nodeType; }
    // The qualified name ("p:name"), or "#text", "#comment", "#document".
    morlat::Ref<String> get_Name() { return _name; }
    morlat::Ref<String> get_LocalName() { return _localName; }
    morlat::Ref<String> get_Prefix() { return _prefix; }
    morlat::Ref<String> get_NamespaceURI() { return _namespaceURI; }
    morlat::Ref<String> get_Value() { return _value; }
    void set_Value(morlat::Ref<String> value) { _value = value; }
    morlat::Ref<XmlNode> get_ParentNode() { return _parent; }
    morlat::Ref<XmlNode> get_FirstChild() { return _firstChild; }
    morlat::Ref<XmlNode> get_LastChild() { return _lastChild; }
    morlat::Ref<XmlNode> get_NextSibling() { return _nextSibling; }
    morlat::Ref<XmlNode> get_PreviousSibling() { return _previousSibling; }
    bool get_HasChildNodes() const noexcept { return !_firstChild.IsNull(); }
    morlat::Ref<XmlDocument> get_OwnerDocument() { return _ownerDocument; }
    // The text of every descendant text node; setting it replaces the children by one text node.
    virtual morlat::Ref<String> get_InnerText();
    virtual void set_InnerText(morlat::Ref<String> value);

    // A node of another document or one of the new child's own ancestors raises
    // ArgumentException; a node that has a parent leaves it first.
    morlat::Ref<XmlNode> AppendChild(morlat::Ref<XmlNode> newChild);
    // Puts newChild where oldChild was; oldChild must be a child (ArgumentException otherwise).
    morlat::Ref<XmlNode> ReplaceChild(morlat::Ref<XmlNode> newChild, morlat::Ref<XmlNode> oldChild);
    morlat::Ref<XmlNode> RemoveChild(morlat::Ref<XmlNode> oldChild);
    // The namespace bound to the prefix here or above ("" for the empty prefix unbound), null
    // when the prefix is unbound.
    morlat::Ref<String> GetNamespaceOfPrefix(morlat::Ref<String> prefix);
    // The nearest prefix bound to the namespace, null when none is.
    morlat::Ref<String> GetPrefixOfNamespace(morlat::Ref<String> namespaceURI);

    XmlNodeType _nodeType;
    morlat::Ref<String> _name;
    morlat::Ref<String> _localName;
    morlat::Ref<String> _prefix;
    morlat::Ref<String> _namespaceURI;
    morlat::Ref<String> _value;
    morlat::Ref<XmlDocument> _ownerDocument;
    morlat::Ref<XmlNode> _parent;
    morlat::Ref<XmlNode> _firstChild;
    morlat::Ref<XmlNode> _lastChild;
    morlat::Ref<XmlNode> _nextSibling;
    morlat::Ref<XmlNode> _previousSibling;
    morlat::Ref<XmlNode> _firstAttribute; // elements only, linked through _nextSibling

protected:
    XmlNode() = default;
    void Unlink(XmlNode& child) noexcept;
};

class XmlAttribute final : public XmlNode
{
    MORLAT_CLASS(XmlAttribute, XmlNode, "System.Xml", "System.Xml", "XmlAttribute")
    XmlAttribute() = default;
    morlat::Ref<String> get_InnerText() override { return _value; }
    void set_InnerText(morlat::Ref<String> value) override { _value = value; }
};

class XmlElement final : public XmlNode
{
    MORLAT_CLASS(XmlElement, XmlNode, "System.Xml", "System.Xml", "XmlElement")
    XmlElement() = default;

    // "" when absent.
    morlat::Ref<String> GetAttribute(morlat::Ref<String> name);
    morlat::Ref<String> GetAttribute(morlat::Ref<String> localName, morlat::Ref<String> namespaceURI);
    bool HasAttribute(morlat::Ref<String> name);
    void SetAttribute(morlat::Ref<String> name, morlat::Ref<String> value);
    // The attribute takes the prefix bound to the namespace here or above; a namespace bound
    // nowhere gets a declaration of a made-up prefix on this element.
    morlat::Ref<String> SetAttribute(morlat::Ref<String> localName, morlat::Ref<String> namespaceURI,
                                     morlat::Ref<String> value);
    void RemoveAttribute(morlat::Ref<String> name);

    // Kept in order, for the loader and the writer.
    void AppendAttribute(morlat::Ref<XmlAttribute> attribute);
    morlat::Ref<XmlAttribute> FindAttribute(std::u16string_view localName, std::u16string_view namespaceURI,
                                            bool byQualifiedName);
};

// The nodes whose content is their text; Data, Value and InnerText are that text, never null.
class XmlCharacterData : public XmlNode
{
    MORLAT_CLASS(XmlCharacterData, XmlNode, "System.Xml", "System.Xml", "XmlCharacterData")
    morlat::Ref<String> get_Data() { return _value; }
    void set_Data(morlat::Ref<String> value) { _value = value.IsNull() ? String::Empty() : value; }
    morlat::Ref<String> get_InnerText() override { return _value; }
    void set_InnerText(morlat::Ref<String> value) override { set_Data(value); }

protected:
    XmlCharacterData() = default;
    // Sets what every kind shares: its node type and fixed name ("#text", ...), no namespace.
    void InitCharacterData(XmlNodeType type, morlat::Ref<String> name, morlat::Ref<String> data,
                           morlat::Ref<XmlDocument> owner);
};

class XmlText final : public XmlCharacterData
{
    MORLAT_CLASS(XmlText, XmlCharacterData, "System.Xml", "System.Xml", "XmlText")
    XmlText() = default;
    XmlText(morlat::Ref<String> data, morlat::Ref<XmlDocument> owner);
};

class XmlCDataSection final : public XmlCharacterData
{
    MORLAT_CLASS(XmlCDataSection, XmlCharacterData, "System.Xml", "System.Xml", "XmlCDataSection")
    XmlCDataSection() = default;
    XmlCDataSection(morlat::Ref<String> data, morlat::Ref<XmlDocument> owner);
};

class XmlComment final : public XmlCharacterData
{
    MORLAT_CLASS(XmlComment, XmlCharacterData, "System.Xml", "System.Xml", "XmlComment")
    XmlComment() = default;
    XmlComment(morlat::Ref<String> data, morlat::Ref<XmlDocument> owner);
};

// White space the reader or the caller chose to keep; written out as it is.
class XmlWhitespace final : public XmlCharacterData
{
    MORLAT_CLASS(XmlWhitespace, XmlCharacterData, "System.Xml", "System.Xml", "XmlWhitespace")
    XmlWhitespace() = default;
    XmlWhitespace(morlat::Ref<String> data, morlat::Ref<XmlDocument> owner);
};

class XmlSignificantWhitespace final : public XmlCharacterData
{
    MORLAT_CLASS(XmlSignificantWhitespace, XmlCharacterData, "System.Xml", "System.Xml",
                 "XmlSignificantWhitespace")
    XmlSignificantWhitespace() = default;
    XmlSignificantWhitespace(morlat::Ref<String> data, morlat::Ref<XmlDocument> owner);
};

// Not character data: its name is its target and its value the rest of the instruction.
class XmlProcessingInstruction final : public XmlNode
{
    MORLAT_CLASS(XmlProcessingInstruction, XmlNode, "System.Xml", "System.Xml", "XmlProcessingInstruction")
    XmlProcessingInstruction() = default;
    morlat::Ref<String> get_Target() { return _name; }
    morlat::Ref<String> get_Data() { return _value; }
    morlat::Ref<String> get_InnerText() override { return _value; }
    void set_InnerText(morlat::Ref<String> value) override { _value = value; }
};

} // namespace System::Xml

MORLAT_ENUM(System::Xml::XmlNodeType, "System.Xml", "System.Xml", "XmlNodeType");
