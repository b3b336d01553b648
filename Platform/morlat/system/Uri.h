#pragma once
// System.Uri: URI references after RFC 3986. An absolute URI is kept in its canonical parts:
// scheme and host in lower case, the scheme's default port dropped (http 80, https 443, ftp 21),
// dot segments removed from the path, and an empty path of http, https or ftp shown as "/".
// AbsoluteUri escapes what may not stand in a URI (spaces, controls, non-ASCII as UTF-8 bytes, a
// '%' that starts no escape) and keeps the escapes it was given; ToString shows the escapes of
// plain printable characters decoded. A relative URI keeps its text, and is resolved against an
// absolute base by the reference resolution of the RFC. Instances never change.
#include <cstdint>

#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System
{

enum class UriKind : int32_t
{
    RelativeOrAbsolute = 0,
    Absolute = 1,
    Relative = 2,
};

class UriFormatException : public FormatException
{
    MORLAT_CLASS(UriFormatException, FormatException, "System", "System", "UriFormatException")
    UriFormatException(); // "Invalid URI: The format of the URI could not be determined."
    explicit UriFormatException(morlat::Ref<String> message) noexcept : FormatException(message) {}
    UriFormatException(morlat::Ref<String> message, morlat::Ref<Exception> inner) noexcept
        : FormatException(message, inner)
    {
    }
};

} // namespace System

MORLAT_ENUM(System::UriKind, "System", "System", "UriKind");

namespace System
{

class Uri final : public Object
{
    MORLAT_CLASS(Uri, Object, "System", "System", "Uri")

    // Null raises ArgumentNullException; a text that is no absolute URI UriFormatException.
    explicit Uri(morlat::Ref<String> uriString);
    // Relative takes any text without a scheme; RelativeOrAbsolute takes a text with a scheme as
    // absolute and any other as relative.
    Uri(morlat::Ref<String> uriString, UriKind uriKind);
    // The reference resolved against the base, which must be absolute (ArgumentOutOfRangeException
    // otherwise); an absolute reference stands for itself.
    Uri(morlat::Ref<Uri> baseUri, morlat::Ref<String> relativeUri);
    Uri(morlat::Ref<Uri> baseUri, morlat::Ref<Uri> relativeUri);

    bool get_IsAbsoluteUri() const noexcept { return _isAbsolute; }
    morlat::Ref<String> get_OriginalString() { return _originalString; }
    // Every getter below but ToString raises InvalidOperationException on a relative URI.
    morlat::Ref<String> get_AbsoluteUri();
    morlat::Ref<String> get_Scheme();
    morlat::Ref<String> get_Host();
    // The given port, else the scheme's default, else -1.
    int32_t get_Port();
    bool get_IsDefaultPort();
    // Host, then ":port" unless the port is the default.
    morlat::Ref<String> get_Authority();
    morlat::Ref<String> get_AbsolutePath();
    morlat::Ref<String> get_PathAndQuery();
    // With its leading '?' or '#'; empty when absent.
    morlat::Ref<String> get_Query();
    morlat::Ref<String> get_Fragment();
    morlat::Ref<String> ToString() override;

    morlat::Ref<String> _originalString;
    // Of an absolute URI, escaped as AbsoluteUri shows them.
    morlat::Ref<String> _scheme;
    morlat::Ref<String> _userInfo; // with its '@'; empty when absent
    morlat::Ref<String> _host;
    morlat::Ref<String> _path;
    morlat::Ref<String> _query;    // with its '?'; empty when absent
    morlat::Ref<String> _fragment; // with its '#'; empty when absent
    int32_t _port;                 // -1 when none was given or it was the default
    bool _hasAuthority;
    bool _isAbsolute;

private:
    void EnsureAbsolute();
};

} // namespace System
