#include "ScriptApi/WebRequestUtils.h"

#include <exception>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Platform/morlat/system/Uri.h"

namespace VemroEngineInternal
{

morlat::Ref<System::Text::RegularExpressions::Regex> WebRequestUtils::domainRegex;

void WebRequestUtils::EnsureStaticsInitialized()
{
    // The managed static initialiser runs before the first use of the class.
    if (domainRegex.Get() == nullptr)
        domainRegex = morlat::New<System::Text::RegularExpressions::Regex>(
            MORLAT_LITERAL(u"^([a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?\\.)+[a-zA-Z0-9-]+(:[0-9]+)?(/.*)?$"));
}

morlat::Ref<System::String> WebRequestUtils::RedirectTo(morlat::Ref<System::String> baseUri,
                                                        morlat::Ref<System::String> redirectUri)
{
    using System::Uri;
    using System::UriKind;
    // Reading the first character of an empty text raises, as indexing does.
    const bool rooted = redirectUri->get_Chars(0) == u'/';
    auto redirect = morlat::New<Uri>(redirectUri, rooted ? UriKind::Relative : UriKind::RelativeOrAbsolute);
    if (redirect->get_IsAbsoluteUri())
        return redirect->get_AbsoluteUri();
    auto base = morlat::New<Uri>(baseUri, UriKind::Absolute);
    return morlat::New<Uri>(base, redirect)->get_AbsoluteUri();
}

morlat::Ref<System::String> WebRequestUtils::MakeInitialUrl(morlat::Ref<System::String> targetUrl,
                                                            morlat::Ref<System::String> localUrl)
{
    using System::Uri;
    EnsureStaticsInitialized();
    auto local = morlat::New<Uri>(localUrl);
    morlat::Ref<System::String> target = targetUrl;
    if (System::StartsWith(target, MORLAT_LITERAL(u"//")))
        target = System::Concat(local->get_Scheme(), MORLAT_LITERAL(u":"), target);
    if (System::StartsWith(target, MORLAT_LITERAL(u"/")))
        target = System::Concat(local->get_Scheme(), MORLAT_LITERAL(u"://"), local->get_Host(), target);
    if (domainRegex->IsMatch(target))
        target = System::Concat(local->get_Scheme(), MORLAT_LITERAL(u"://"), target);

    morlat::Ref<Uri> uri;
    try
    {
        uri = morlat::New<Uri>(target);
    }
    catch (const morlat::Thrown<System::FormatException>&)
    {
        // The first complaint names what was wrong with the text itself.
        std::exception_ptr first = std::current_exception();
        try
        {
            uri = morlat::New<Uri>(local, target);
        }
        catch (const morlat::ThrownBase&)
        {
            std::rethrow_exception(first);
        }
    }
    // The absolute form keeps the escapes the target came with, so a '%' needs no other form.
    return uri->get_AbsoluteUri();
}

} // namespace VemroEngineInternal

MORLAT_DESCRIBE(VemroEngineInternal::WebRequestUtils, r)
{
    r.staticField("domainRegex", &WebRequestUtils::domainRegex);
    r.method("RedirectTo", &WebRequestUtils::RedirectTo);
    r.method("MakeInitialUrl", &WebRequestUtils::MakeInitialUrl);
}
