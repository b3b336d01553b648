#include "Platform/morlat/system/SystemLibrary.h"

#include "Platform/morlat/ClassLibraryHooks.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/system/FileStream.h"
#include "Platform/morlat/system/Stopwatch.h"
#include "Platform/morlat/system/SymmetricAlgorithm.h"
#include "Platform/morlat/system/TcpClient.h"
#include "Platform/morlat/system/Uri.h"
#include "Platform/morlat/system/WebRequest.h"
#include "Platform/morlat/system/XmlDocument.h"

namespace morlat::system
{
namespace
{

// Member names of the module's enums, so their values print and parse by name.
constexpr EnumMember kFileModeMembers[] = {{"CreateNew", 1},    {"Create", 2},   {"Open", 3},
                                           {"OpenOrCreate", 4}, {"Truncate", 5}, {"Append", 6}};
constexpr EnumMember kFileAccessMembers[] = {{"Read", 1}, {"Write", 2}, {"ReadWrite", 3}};
constexpr EnumMember kUriKindMembers[] = {{"RelativeOrAbsolute", 0}, {"Absolute", 1}, {"Relative", 2}};

template <class E, size_t N>
void RegisterSystemEnum(const EnumMember (&members)[N]) noexcept
{
    RegisterEnumMembers(ValueClass<E>::Get(), members, static_cast<uint32_t>(N));
}

void RegisterSystemClasses() noexcept
{
    RegisterSystemEnum<System::IO::FileMode>(kFileModeMembers);
    RegisterSystemEnum<System::IO::FileAccess>(kFileAccessMembers);
    RegisterSystemEnum<System::UriKind>(kUriKindMembers);
    System::IO::FileStream::StaticClass();
    System::Diagnostics::Stopwatch::StaticClass();
    System::UriFormatException::StaticClass();
    System::Uri::StaticClass();
    System::Net::IPAddress::StaticClass();
    System::ComponentModel::Win32Exception::StaticClass();
    System::Net::Sockets::SocketException::StaticClass();
    System::Net::Sockets::Socket::StaticClass();
    System::Net::Sockets::NetworkStream::StaticClass();
    System::Net::Sockets::ConnectAsyncResult::StaticClass();
    System::Net::Sockets::TcpClient::StaticClass();
    System::Security::Cryptography::CryptographicException::StaticClass();
    System::Security::Cryptography::SymmetricTransform::StaticClass();
    System::Security::Cryptography::Aes::StaticClass();
    System::Security::Cryptography::RijndaelManaged::StaticClass();
    System::Security::Cryptography::RandomNumberGenerator::StaticClass();
    System::Xml::XmlException::StaticClass();
    System::Xml::XmlAttribute::StaticClass();
    System::Xml::XmlElement::StaticClass();
    System::Xml::XmlCharacterData::StaticClass();
    System::Xml::XmlText::StaticClass();
    System::Xml::XmlCDataSection::StaticClass();
    System::Xml::XmlComment::StaticClass();
    System::Xml::XmlWhitespace::StaticClass();
    System::Xml::XmlSignificantWhitespace::StaticClass();
    System::Xml::XmlProcessingInstruction::StaticClass();
    System::Xml::XmlDocument::StaticClass();
    System::Xml::XmlWriterSettings::StaticClass();
    System::Xml::XmlWriter::StaticClass();
    System::Net::ProtocolViolationException::StaticClass();
    System::Net::NetworkCredential::StaticClass();
    System::Net::FtpWebResponse::StaticClass();
    System::Net::WebException::StaticClass();
    System::Net::HttpWebRequest::StaticClass();
    System::Net::FtpWebRequest::StaticClass();
}

} // namespace

const bool g_SystemLibraryRegistered = AddLibraryClassRegistration(&RegisterSystemClasses);

} // namespace morlat::system
