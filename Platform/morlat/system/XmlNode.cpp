#include "Platform/morlat/system/XmlNode.h"

#include <string>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/XmlDocument.h"

namespace System::Xml
{

using morlat::Ref;

namespace
{

constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

std::u16string_view XmlTextOf(const Ref<String>& text)
{
    return text.IsNull() ? std::u16string_view() : text->View();
}

void AppendXmlInnerText(XmlNode& node, std::u16string& out)
{
    for (Ref<XmlNode> child = node._firstChild; !child.IsNull(); child = child->_nextSibling)
    {
        switch (child->_nodeType)
        {
        case XmlNodeType::Text:
        case XmlNodeType::CDATA:
        case XmlNodeType::Whitespace:
        case XmlNodeType::SignificantWhitespace:
            out += XmlTextOf(child->_value);
            break;
        case XmlNodeType::Element:
            AppendXmlInnerText(*child.Get(), out);
            break;
        default:
            break;
        }
    }
}

} // namespace

void XmlCharacterData::InitCharacterData(XmlNodeType type, Ref<String> name, Ref<String> data,
                                         Ref<XmlDocument> owner)
{
    _nodeType = type;
    _name = name;
    _localName = name;
    _prefix = String::Empty();
    _namespaceURI = String::Empty();
    _value = data.IsNull() ? String::Empty() : data;
    _ownerDocument = owner;
}

XmlText::XmlText(Ref<String> data, Ref<XmlDocument> owner)
{
    InitCharacterData(XmlNodeType::Text, MORLAT_LITERAL(u"#text"), data, owner);
}

XmlCDataSection::XmlCDataSection(Ref<String> data, Ref<XmlDocument> owner)
{
    InitCharacterData(XmlNodeType::CDATA, MORLAT_LITERAL(u"#cdata-section"), data, owner);
}

XmlComment::XmlComment(Ref<String> data, Ref<XmlDocument> owner)
{
    InitCharacterData(XmlNodeType::Comment, MORLAT_LITERAL(u"#comment"), data, owner);
}

XmlWhitespace::XmlWhitespace(Ref<String> data, Ref<XmlDocument> owner)
{
    InitCharacterData(XmlNodeType::Whitespace, MORLAT_LITERAL(u"#whitespace"), data, owner);
}

XmlSignificantWhitespace::XmlSignificantWhitespace(Ref<String> data, Ref<XmlDocument> owner)
{
    InitCharacterData(XmlNodeType::SignificantWhitespace, MORLAT_LITERAL(u"#significant-whitespace"), data,
                      owner);
}

Ref<String> XmlNode::get_InnerText()
{
    std::u16string text;
    AppendXmlInnerText(*this, text);
    return String::New(text);
}

void XmlNode::set_InnerText(Ref<String> value)
{
    while (!_firstChild.IsNull())
        Unlink(*_firstChild.Get());
    if (!_ownerDocument.IsNull())
        AppendChild(_ownerDocument->CreateTextNode(value));
}

void XmlNode::Unlink(XmlNode& child) noexcept
{
    if (child._previousSibling.IsNull())
        _firstChild = child._nextSibling;
    else
        child._previousSibling->_nextSibling = child._nextSibling;
    if (child._nextSibling.IsNull())
        _lastChild = child._previousSibling;
    else
        child._nextSibling->_previousSibling = child._previousSibling;
    child._parent = Ref<XmlNode>();
    child._nextSibling = Ref<XmlNode>();
    child._previousSibling = Ref<XmlNode>();
}

Ref<XmlNode> XmlNode::AppendChild(Ref<XmlNode> newChild)
{
    if (newChild.IsNull())
        morlat::corlib::RaiseArgumentNull(u"newChild");
    XmlDocument* owner =
        _nodeType == XmlNodeType::Document ? static_cast<XmlDocument*>(this) : _ownerDocument.Get();
    if (newChild->_ownerDocument.Get() != owner || newChild->_nodeType == XmlNodeType::Attribute)
        morlat::corlib::RaiseArgument(u"The node to be inserted is from a different document context.",
                                      nullptr);
    for (XmlNode* at = this; at != nullptr; at = at->_parent.Get())
        if (at == newChild.Get())
            morlat::corlib::RaiseArgument(u"The node to be inserted is an ancestor of this node.", nullptr);
    if (!newChild->_parent.IsNull())
        newChild->_parent->Unlink(*newChild.Get());
    newChild->_parent = Ref<XmlNode>(this);
    newChild->_previousSibling = _lastChild;
    if (_lastChild.IsNull())
        _firstChild = newChild;
    else
        _lastChild->_nextSibling = newChild;
    _lastChild = newChild;
    return newChild;
}

Ref<XmlNode> XmlNode::ReplaceChild(Ref<XmlNode> newChild, Ref<XmlNode> oldChild)
{
    if (newChild.IsNull())
        morlat::corlib::RaiseArgumentNull(u"newChild");
    if (oldChild.IsNull() || oldChild->_parent.Get() != this)
        morlat::corlib::RaiseArgument(u"The node to be removed is not a child of this node.", nullptr);
    if (newChild.Get() == oldChild.Get())
        return oldChild;
    Ref<XmlNode> after = oldChild->_nextSibling;
    Unlink(*oldChild.Get());
    AppendChild(newChild);
    if (!after.IsNull())
    {
        // Move the appended node from the end to where the old one stood.
        Unlink(*newChild.Get());
        newChild->_parent = Ref<XmlNode>(this);
        newChild->_nextSibling = after;
        newChild->_previousSibling = after->_previousSibling;
        if (after->_previousSibling.IsNull())
            _firstChild = newChild;
        else
            after->_previousSibling->_nextSibling = newChild;
        after->_previousSibling = newChild;
    }
    return oldChild;
}

Ref<XmlNode> XmlNode::RemoveChild(Ref<XmlNode> oldChild)
{
    if (oldChild.IsNull() || oldChild->_parent.Get() != this)
        morlat::corlib::RaiseArgument(u"The node to be removed is not a child of this node.", nullptr);
    Unlink(*oldChild.Get());
    return oldChild;
}

Ref<String> XmlNode::GetNamespaceOfPrefix(Ref<String> prefix)
{
    std::u16string_view wanted = XmlTextOf(prefix);
    if (wanted == u"xml")
        return MORLAT_LITERAL(u"http://www.w3.org/XML/1998/namespace");
    if (wanted == u"xmlns")
        return String::New(kXmlnsNamespace);
    for (XmlNode* at = this; at != nullptr; at = at->_parent.Get())
    {
        for (Ref<XmlNode> attribute = at->_firstAttribute; !attribute.IsNull();
             attribute = attribute->_nextSibling)
        {
            std::u16string_view name = XmlTextOf(attribute->_name);
            if ((wanted.empty() && name == u"xmlns") ||
                (!wanted.empty() && name.size() == wanted.size() + 6 && name.substr(0, 6) == u"xmlns:" &&
                 name.substr(6) == wanted))
                return attribute->_value.IsNull() ? String::Empty() : attribute->_value;
        }
    }
    return wanted.empty() ? String::Empty() : Ref<String>();
}

Ref<String> XmlNode::GetPrefixOfNamespace(Ref<String> namespaceURI)
{
    std::u16string_view wanted = XmlTextOf(namespaceURI);
    for (XmlNode* at = this; at != nullptr; at = at->_parent.Get())
    {
        for (Ref<XmlNode> attribute = at->_firstAttribute; !attribute.IsNull();
             attribute = attribute->_nextSibling)
        {
            std::u16string_view name = XmlTextOf(attribute->_name);
            if (XmlTextOf(attribute->_value) != wanted)
                continue;
            if (name == u"xmlns")
                return String::Empty();
            if (name.substr(0, 6) == u"xmlns:")
                return String::New(name.substr(6));
        }
    }
    return Ref<String>();
}

void XmlElement::AppendAttribute(Ref<XmlAttribute> attribute)
{
    attribute->_parent = Ref<XmlNode>(this);
    if (_firstAttribute.IsNull())
    {
        _firstAttribute = attribute;
        return;
    }
    Ref<XmlNode> last = _firstAttribute;
    while (!last->_nextSibling.IsNull())
        last = last->_nextSibling;
    last->_nextSibling = attribute;
}

Ref<XmlAttribute> XmlElement::FindAttribute(std::u16string_view name, std::u16string_view namespaceURI,
                                            bool byQualifiedName)
{
    for (Ref<XmlNode> attribute = _firstAttribute; !attribute.IsNull(); attribute = attribute->_nextSibling)
    {
        bool found = byQualifiedName ? XmlTextOf(attribute->_name) == name
                                     : XmlTextOf(attribute->_localName) == name &&
                                           XmlTextOf(attribute->_namespaceURI) == namespaceURI;
        if (found)
            return Ref<XmlAttribute>(static_cast<XmlAttribute*>(attribute.Get()));
    }
    return Ref<XmlAttribute>();
}

Ref<String> XmlElement::GetAttribute(Ref<String> name)
{
    Ref<XmlAttribute> attribute = FindAttribute(XmlTextOf(name), {}, true);
    return attribute.IsNull() ? String::Empty() : attribute->_value;
}

Ref<String> XmlElement::GetAttribute(Ref<String> localName, Ref<String> namespaceURI)
{
    Ref<XmlAttribute> attribute = FindAttribute(XmlTextOf(localName), XmlTextOf(namespaceURI), false);
    return attribute.IsNull() ? String::Empty() : attribute->_value;
}

bool XmlElement::HasAttribute(Ref<String> name)
{
    return !FindAttribute(XmlTextOf(name), {}, true).IsNull();
}

void XmlElement::SetAttribute(Ref<String> name, Ref<String> value)
{
    Ref<XmlAttribute> attribute = FindAttribute(XmlTextOf(name), {}, true);
    if (attribute.IsNull())
    {
        attribute = _ownerDocument->CreateAttribute(name, Ref<String>());
        AppendAttribute(attribute);
    }
    attribute->_value = value.IsNull() ? String::Empty() : value;
}

Ref<String> XmlElement::SetAttribute(Ref<String> localName, Ref<String> namespaceURI, Ref<String> value)
{
    Ref<XmlAttribute> attribute = FindAttribute(XmlTextOf(localName), XmlTextOf(namespaceURI), false);
    if (attribute.IsNull())
    {
        std::u16string qualified(XmlTextOf(localName));
        if (!XmlTextOf(namespaceURI).empty())
        {
            Ref<String> prefix = GetPrefixOfNamespace(namespaceURI);
            if (prefix.IsNull() || prefix->get_Length() == 0)
            {
                prefix = MORLAT_LITERAL(u"d1p1");
                SetAttribute(String::New(u"xmlns:" + std::u16string(prefix->View())), namespaceURI);
            }
            qualified = std::u16string(prefix->View()) + u":" + qualified;
        }
        attribute = _ownerDocument->CreateAttribute(String::New(qualified), namespaceURI);
        AppendAttribute(attribute);
    }
    attribute->_value = value.IsNull() ? String::Empty() : value;
    return attribute->_value;
}

void XmlElement::RemoveAttribute(Ref<String> name)
{
    Ref<XmlNode> previous;
    for (Ref<XmlNode> attribute = _firstAttribute; !attribute.IsNull(); attribute = attribute->_nextSibling)
    {
        if (XmlTextOf(attribute->_name) == XmlTextOf(name))
        {
            if (previous.IsNull())
                _firstAttribute = attribute->_nextSibling;
            else
                previous->_nextSibling = attribute->_nextSibling;
            attribute->_parent = Ref<XmlNode>();
            attribute->_nextSibling = Ref<XmlNode>();
            return;
        }
        previous = attribute;
    }
}

} // namespace System::Xml
