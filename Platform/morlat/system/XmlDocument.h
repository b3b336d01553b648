#pragma once
// System.Xml.XmlDocument: a document tree read by libxml2 and written by our XmlWriter. The
// reader never reaches outside the text it is given: no network, no DTD loading and no entity
// substitution, so a file that declares an external entity gets an unresolved reference that is
// dropped, never the entity's content. Text that is only white space is not kept, except inside
// xml:space="preserve", where it is significant white space. Malformed text raises XmlException
// and leaves the document as it was. Used by one thread at a time.
#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/system/SystemLibrary.h"
#include "Platform/morlat/system/XmlNode.h"
#include "Platform/morlat/system/XmlWriter.h"

namespace System::Xml
{

class XmlDocument final : public XmlNode
{
    MORLAT_CLASS(XmlDocument, XmlNode, "System.Xml", "System.Xml", "XmlDocument")
    XmlDocument();

    morlat::Ref<XmlElement> get_DocumentElement();

    void Load(morlat::Ref<String> filename);
    void LoadXml(morlat::Ref<String> xml);
    // Through an XmlWriter with the default settings.
    void Save(morlat::Ref<String> filename);
    void Save(morlat::Ref<XmlWriter> writer);

    morlat::Ref<XmlElement> CreateElement(morlat::Ref<String> name);
    // A qualified name's prefix is kept as given.
    morlat::Ref<XmlElement> CreateElement(morlat::Ref<String> qualifiedName,
                                          morlat::Ref<String> namespaceURI);
    morlat::Ref<XmlAttribute> CreateAttribute(morlat::Ref<String> qualifiedName,
                                              morlat::Ref<String> namespaceURI);
    // Null text or data is taken as empty.
    morlat::Ref<XmlText> CreateTextNode(morlat::Ref<String> text);
    morlat::Ref<XmlCDataSection> CreateCDataSection(morlat::Ref<String> data);
    morlat::Ref<XmlComment> CreateComment(morlat::Ref<String> data);
    // ArgumentException unless the text is only spaces, tabs, carriage returns and line feeds.
    morlat::Ref<XmlWhitespace> CreateWhitespace(morlat::Ref<String> text);
    morlat::Ref<XmlSignificantWhitespace> CreateSignificantWhitespace(morlat::Ref<String> text);

    // The parse of UTF-8 (or marked) bytes; replaces the children only when it succeeds.
    void LoadBytes(const uint8_t* bytes, int32_t count);
};

} // namespace System::Xml
