#pragma once
// What the engine asks of managed code about web addresses: the target of a redirect, resolved
// from the request's address and the server's "Location" (native code calls RedirectTo by
// name), and the address a request starts with, completed against a local base for texts that
// omit the scheme or the host. The class library's URI type does the parsing and resolution.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Regex.h"

namespace VemroEngineInternal
{

class WebRequestUtils final : public System::Object
{
    MORLAT_CLASS(WebRequestUtils, System::Object, "VemroEngine.dll", "VemroEngineInternal", "WebRequestUtils")
    MORLAT_MEMBERS(WebRequestUtils);

    // The absolute address the redirect names. An empty redirect raises IndexOutOfRangeException;
    // a text that is no URI, UriFormatException.
    static morlat::Ref<System::String> RedirectTo(morlat::Ref<System::String> baseUri,
                                                  morlat::Ref<System::String> redirectUri);
    // "//host/x" takes the local scheme, "/x" the local scheme and host, "host.tld/x" the local
    // scheme; what still is no absolute URI is resolved against the local one.
    static morlat::Ref<System::String> MakeInitialUrl(morlat::Ref<System::String> targetUrl,
                                                      morlat::Ref<System::String> localUrl);

    // A host name with at least one dot, an optional port, then the end or a path: a text a user
    // would type without a scheme.
    static morlat::Ref<System::Text::RegularExpressions::Regex> domainRegex;

private:
    WebRequestUtils() = default;
    static void EnsureStaticsInitialized();
};

} // namespace VemroEngineInternal
