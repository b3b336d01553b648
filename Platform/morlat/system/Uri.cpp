#include "Platform/morlat/system/Uri.h"

#include <string>
#include <string_view>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System
{

using morlat::Ref;

namespace
{

// One reference split as the RFC's appendix B does; "has" flags tell an empty part from none.
struct UriReferenceParts
{
    std::u16string scheme;
    std::u16string authority;
    std::u16string path;
    std::u16string query;    // without '?'
    std::u16string fragment; // without '#'
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

bool UriIsAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool UriIsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool UriIsHex(char16_t c)
{
    return UriIsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int UriHexValue(char16_t c)
{
    return UriIsDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
}

std::u16string UriLower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

bool UriIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

UriReferenceParts SplitUriReference(std::u16string_view text)
{
    UriReferenceParts parts;
    size_t at = 0;
    if (!text.empty() && UriIsAlpha(text[0]))
    {
        size_t end = 1;
        while (end < text.size() && (UriIsAlpha(text[end]) || UriIsDigit(text[end]) || text[end] == u'+' ||
                                     text[end] == u'-' || text[end] == u'.'))
            ++end;
        if (end < text.size() && text[end] == u':')
        {
            parts.hasScheme = true;
            parts.scheme = text.substr(0, end);
            at = end + 1;
        }
    }
    if (text.substr(at, 2) == u"//")
    {
        size_t end = text.find_first_of(u"/?#", at + 2);
        if (end == std::u16string_view::npos)
            end = text.size();
        parts.hasAuthority = true;
        parts.authority = text.substr(at + 2, end - at - 2);
        at = end;
    }
    size_t pathEnd = text.find_first_of(u"?#", at);
    if (pathEnd == std::u16string_view::npos)
        pathEnd = text.size();
    parts.path = text.substr(at, pathEnd - at);
    at = pathEnd;
    if (at < text.size() && text[at] == u'?')
    {
        size_t end = text.find(u'#', at);
        if (end == std::u16string_view::npos)
            end = text.size();
        parts.hasQuery = true;
        parts.query = text.substr(at + 1, end - at - 1);
        at = end;
    }
    if (at < text.size() && text[at] == u'#')
    {
        parts.hasFragment = true;
        parts.fragment = text.substr(at + 1);
    }
    return parts;
}

// The RFC's remove_dot_segments.
std::u16string RemoveUriDotSegments(std::u16string_view input)
{
    std::u16string out;
    while (!input.empty())
    {
        if (input.substr(0, 3) == u"../")
            input.remove_prefix(3);
        else if (input.substr(0, 2) == u"./")
            input.remove_prefix(2);
        else if (input.substr(0, 3) == u"/./")
            input.remove_prefix(2);
        else if (input == u"/.")
            input = u"/";
        else if (input.substr(0, 4) == u"/../" || input == u"/..")
        {
            input = input.size() == 3 ? std::u16string_view(u"/") : input.substr(3);
            size_t slash = out.find_last_of(u'/');
            out.erase(slash == std::u16string::npos ? 0 : slash);
        }
        else if (input == u"." || input == u"..")
            input = {};
        else
        {
            size_t next = input.find(u'/', 1);
            if (next == std::u16string_view::npos)
                next = input.size();
            out += input.substr(0, next);
            input.remove_prefix(next);
        }
    }
    return out;
}

// The RFC's merge of a base path with a relative path.
std::u16string MergeUriPaths(const Uri& base, std::u16string_view relative)
{
    std::u16string_view basePath = base._path->View();
    if (base._hasAuthority && basePath.empty())
        return u"/" + std::u16string(relative);
    size_t slash = basePath.find_last_of(u'/');
    if (slash == std::u16string_view::npos)
        return std::u16string(relative);
    return std::u16string(basePath.substr(0, slash + 1)) + std::u16string(relative);
}

void AppendUriEscapedByte(std::u16string& out, unsigned value)
{
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    out += u'%';
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
}

// What AbsoluteUri shows: escapes kept, anything that may not stand in a URI escaped.
std::u16string EscapeUriPart(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c == u'%' && i + 2 < text.size() && UriIsHex(text[i + 1]) && UriIsHex(text[i + 2]))
            out += u'%';
        else if (c == u'%')
            AppendUriEscapedByte(out, '%');
        else if (c > 0x20 && c < 0x7F &&
                 std::u16string_view(u"\"<>\\^`{|}").find(char16_t(c)) == std::u16string_view::npos)
            out += char16_t(c);
        else
        {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD; // a lone surrogate has no UTF-8 form
            char bytes[4];
            int count = 0;
            if (c < 0x80)
                bytes[count++] = char(c);
            else if (c < 0x800)
            {
                bytes[count++] = char(0xC0 | (c >> 6));
                bytes[count++] = char(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                bytes[count++] = char(0xE0 | (c >> 12));
                bytes[count++] = char(0x80 | ((c >> 6) & 0x3F));
                bytes[count++] = char(0x80 | (c & 0x3F));
            }
            else
            {
                bytes[count++] = char(0xF0 | (c >> 18));
                bytes[count++] = char(0x80 | ((c >> 12) & 0x3F));
                bytes[count++] = char(0x80 | ((c >> 6) & 0x3F));
                bytes[count++] = char(0x80 | (c & 0x3F));
            }
            for (int b = 0; b < count; ++b)
                AppendUriEscapedByte(out, static_cast<uint8_t>(bytes[b]));
        }
    }
    return out;
}

// What ToString shows: escapes of printable ASCII decoded, except those whose character would
// change how the URI splits (delimiters and '%' itself).
std::u16string UnescapeUriForDisplay(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'%' && i + 2 < text.size() && UriIsHex(text[i + 1]) && UriIsHex(text[i + 2]))
        {
            char16_t c = static_cast<char16_t>(UriHexValue(text[i + 1]) * 16 + UriHexValue(text[i + 2]));
            if (c >= 0x20 && c < 0x7F &&
                std::u16string_view(u":/?#[]@!$&'()*+,;=%").find(c) == std::u16string_view::npos)
            {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

int32_t DefaultUriPort(std::u16string_view scheme)
{
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    if (scheme == u"ftp")
        return 21;
    return -1;
}

[[noreturn]] void RaiseUriFormat(const char16_t* message)
{
    morlat::RaiseNew<UriFormatException>(String::New(std::u16string_view(message)));
}

Ref<String> UriText(std::u16string_view text)
{
    return String::New(text);
}

// Fills the canonical parts of an absolute URI; raises UriFormatException for a bad authority.
void SetAbsoluteUriParts(Uri& uri, const UriReferenceParts& parts)
{
    std::u16string scheme = UriLower(parts.scheme);
    int32_t defaultPort = DefaultUriPort(scheme);
    std::u16string userInfo, host;
    int32_t port = -1;
    if (parts.hasAuthority)
    {
        std::u16string_view authority = parts.authority;
        size_t at = authority.find_last_of(u'@');
        if (at != std::u16string_view::npos)
        {
            userInfo = EscapeUriPart(authority.substr(0, at + 1));
            authority.remove_prefix(at + 1);
        }
        size_t hostEnd = authority.size();
        if (!authority.empty() && authority[0] == u'[')
        {
            hostEnd = authority.find(u']');
            if (hostEnd == std::u16string_view::npos)
                RaiseUriFormat(u"Invalid URI: The hostname could not be parsed.");
            ++hostEnd;
        }
        else if (size_t colon = authority.find(u':'); colon != std::u16string_view::npos)
            hostEnd = colon;
        host = UriLower(std::u16string(authority.substr(0, hostEnd)));
        std::u16string_view portText = authority.substr(hostEnd);
        if (!portText.empty())
        {
            if (portText[0] != u':')
                RaiseUriFormat(u"Invalid URI: The hostname could not be parsed.");
            portText.remove_prefix(1);
            if (!portText.empty())
            {
                int64_t value = 0;
                for (char16_t c : portText)
                {
                    if (!UriIsDigit(c) || (value = value * 10 + (c - u'0')) > 65535)
                        RaiseUriFormat(u"Invalid URI: Invalid port specified.");
                }
                port = static_cast<int32_t>(value);
            }
        }
        for (char16_t c : host)
            if (c <= 0x20 || c >= 0x7F ||
                std::u16string_view(u"\"<>\\^`{|}/?#@%").find(c) != std::u16string_view::npos)
                RaiseUriFormat(u"Invalid URI: The hostname could not be parsed.");
        if (host.empty() && defaultPort != -1)
            RaiseUriFormat(u"Invalid URI: The hostname could not be parsed.");
        if (port == defaultPort)
            port = -1;
    }
    std::u16string path = parts.path;
    if (parts.hasAuthority || (!path.empty() && path[0] == u'/'))
        path = RemoveUriDotSegments(path);
    if (path.empty() && parts.hasAuthority && defaultPort != -1)
        path = u"/";
    // Without an authority a path that starts with "//" would read back as one.
    if (!parts.hasAuthority && path.size() >= 2 && path[0] == u'/' && path[1] == u'/')
        path = u"/." + path;
    uri._scheme = UriText(scheme);
    uri._userInfo = UriText(userInfo);
    uri._host = UriText(host);
    uri._port = port;
    uri._hasAuthority = parts.hasAuthority;
    uri._path = UriText(EscapeUriPart(path));
    uri._query = UriText(parts.hasQuery ? u"?" + EscapeUriPart(parts.query) : std::u16string());
    uri._fragment = UriText(parts.hasFragment ? u"#" + EscapeUriPart(parts.fragment) : std::u16string());
    uri._isAbsolute = true;
}

std::u16string_view TrimUriText(std::u16string_view text)
{
    while (!text.empty() && UriIsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && UriIsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

UriFormatException::UriFormatException()
    : FormatException(MORLAT_LITERAL(u"Invalid URI: The format of the URI could not be determined."))
{
}

Uri::Uri(Ref<String> uriString) : Uri(uriString, UriKind::Absolute) {}

Uri::Uri(Ref<String> uriString, UriKind uriKind)
{
    if (uriString.IsNull())
        morlat::corlib::RaiseArgumentNull(u"uriString");
    if (uriKind < UriKind::RelativeOrAbsolute || uriKind > UriKind::Relative)
        morlat::corlib::RaiseArgument(u"The value of the UriKind parameter is invalid.", u"uriKind");
    _originalString = uriString;
    std::u16string_view text = TrimUriText(uriString->View());
    UriReferenceParts parts = SplitUriReference(text);
    if (parts.hasScheme && uriKind != UriKind::Relative)
    {
        SetAbsoluteUriParts(*this, parts);
        return;
    }
    if (uriKind == UriKind::Absolute)
        RaiseUriFormat(text.empty() ? u"Invalid URI: The URI is empty."
                                    : u"Invalid URI: The format of the URI could not be determined.");
    if (parts.hasScheme)
        RaiseUriFormat(u"A relative URI cannot be created because the 'uriString' parameter represents "
                       u"an absolute URI.");
}

Uri::Uri(Ref<Uri> baseUri, Ref<String> relativeUri)
    : Uri(baseUri,
          relativeUri.IsNull() ? Ref<Uri>() : morlat::New<Uri>(relativeUri, UriKind::RelativeOrAbsolute))
{
}

Uri::Uri(Ref<Uri> baseUri, Ref<Uri> relativeUri)
{
    if (baseUri.IsNull())
        morlat::corlib::RaiseArgumentNull(u"baseUri");
    if (relativeUri.IsNull())
        morlat::corlib::RaiseArgumentNull(u"relativeUri");
    if (!baseUri->_isAbsolute)
        morlat::corlib::RaiseArgumentOutOfRange(u"baseUri",
                                                u"This operation is not supported for a relative URI.");
    _originalString = relativeUri->_originalString;
    if (relativeUri->_isAbsolute)
    {
        Uri& source = *relativeUri.Get();
        _scheme = source._scheme;
        _userInfo = source._userInfo;
        _host = source._host;
        _path = source._path;
        _query = source._query;
        _fragment = source._fragment;
        _port = source._port;
        _hasAuthority = source._hasAuthority;
        _isAbsolute = true;
        return;
    }
    // The RFC's transform of a reference against a base, on the base's canonical parts.
    const Uri& base = *baseUri.Get();
    UriReferenceParts reference = SplitUriReference(TrimUriText(relativeUri->_originalString->View()));
    UriReferenceParts target;
    target.hasScheme = true;
    target.scheme = base._scheme->View();
    if (reference.hasAuthority)
    {
        target.hasAuthority = true;
        target.authority = reference.authority;
        target.path = reference.path;
        target.hasQuery = reference.hasQuery;
        target.query = reference.query;
    }
    else
    {
        target.hasAuthority = base._hasAuthority;
        target.authority = std::u16string(base._userInfo->View()) + std::u16string(base._host->View());
        if (base._port >= 0)
            target.authority += u":" + std::u16string(String::FromUtf8(std::to_string(base._port))->View());
        if (reference.path.empty())
        {
            target.path = base._path->View();
            target.hasQuery = reference.hasQuery || base._query->get_Length() > 0;
            target.query = reference.hasQuery
                               ? reference.query
                               : std::u16string(base._query->View().substr(target.hasQuery ? 1 : 0));
        }
        else
        {
            target.path = reference.path[0] == u'/' ? reference.path : MergeUriPaths(base, reference.path);
            target.hasQuery = reference.hasQuery;
            target.query = reference.query;
        }
    }
    target.hasFragment = reference.hasFragment;
    target.fragment = reference.fragment;
    SetAbsoluteUriParts(*this, target);
}

void Uri::EnsureAbsolute()
{
    if (!_isAbsolute)
        morlat::RaiseNew<InvalidOperationException>(
            MORLAT_LITERAL(u"This operation is not supported for a relative URI."));
}

Ref<String> Uri::get_Scheme()
{
    EnsureAbsolute();
    return _scheme;
}

Ref<String> Uri::get_Host()
{
    EnsureAbsolute();
    return _host;
}

int32_t Uri::get_Port()
{
    EnsureAbsolute();
    return _port >= 0 ? _port : DefaultUriPort(_scheme->View());
}

bool Uri::get_IsDefaultPort()
{
    EnsureAbsolute();
    return _port < 0;
}

Ref<String> Uri::get_Authority()
{
    EnsureAbsolute();
    if (_port < 0)
        return _host;
    return UriText(std::u16string(_host->View()) + u":" +
                   std::u16string(String::FromUtf8(std::to_string(_port))->View()));
}

Ref<String> Uri::get_AbsolutePath()
{
    EnsureAbsolute();
    return _path;
}

Ref<String> Uri::get_PathAndQuery()
{
    EnsureAbsolute();
    return UriText(std::u16string(_path->View()) + std::u16string(_query->View()));
}

Ref<String> Uri::get_Query()
{
    EnsureAbsolute();
    return _query;
}

Ref<String> Uri::get_Fragment()
{
    EnsureAbsolute();
    return _fragment;
}

Ref<String> Uri::get_AbsoluteUri()
{
    EnsureAbsolute();
    std::u16string text(_scheme->View());
    text += u':';
    if (_hasAuthority)
    {
        text += u"//";
        text += _userInfo->View();
        text += get_Authority()->View();
    }
    text += _path->View();
    text += _query->View();
    text += _fragment->View();
    return UriText(text);
}

Ref<String> Uri::ToString()
{
    if (!_isAbsolute)
        return _originalString;
    return UriText(UnescapeUriForDisplay(get_AbsoluteUri()->View()));
}

} // namespace System
