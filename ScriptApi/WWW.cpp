#include "ScriptApi/WWW.h"

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/StringComparer.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Runtime/core/hash/Hash128.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ValueTypes.h"
#include "ScriptApi/WWWForm.h"

namespace VemroEngine
{
namespace
{
using Self = System::Object*;
using Text = System::String*;
using Bytes = System::Array*;

WrapperSlot<void (*)(Self, Text, Bytes, Bytes)>
    gInitSlot("VemroEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])");
// The native side takes the engine's own hash, laid out as the managed one.
WrapperSlot<void (*)(Self, Text, ::Hash128*, uint32_t)> gCachedSlot(
    "VemroEngine.WWW::INTERNAL_CALL_WWW(VemroEngine.WWW,System.String,VemroEngine.Hash128&,System.UInt32)");
WrapperSlot<void (*)(Self, bool)> gDestroySlot("VemroEngine.WWW::DestroyWWW(System.Boolean)");
WrapperSlot<bool (*)(Self)> gIsDoneSlot("VemroEngine.WWW::get_isDone()");
WrapperSlot<float (*)(Self)> gProgressSlot("VemroEngine.WWW::get_progress()");
WrapperSlot<Text (*)(Self)> gErrorSlot("VemroEngine.WWW::get_error()");
WrapperSlot<Text (*)(Self)> gUrlSlot("VemroEngine.WWW::get_url()");
WrapperSlot<Text (*)(Self)> gHeadersSlot("VemroEngine.WWW::get_responseHeadersString()");
WrapperSlot<Bytes (*)(Self)> gBytesSlot("VemroEngine.WWW::get_bytes()");
WrapperSlot<Self (*)(Self)> gBundleSlot("VemroEngine.WWW::get_assetBundle()");

template <class T>
morlat::Ref<T> As(System::Object* object)
{
    return morlat::Ref<T>(static_cast<T*>(object));
}
} // namespace

WWW::WWW(morlat::Ref<System::String> url) : WWW(url, nullptr, morlat::Ref<StringArray>()) {}

// The form's body and headers are read (and a null form raises) before the download starts.
WWW::WWW(morlat::Ref<System::String> url, morlat::Ref<WWWForm> form)
    : WWW(url, form->get_data(), FlattenedHeadersFrom(form->get_headers()))
{
}

WWW::WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData)
    : WWW(url, postData, morlat::Ref<StringArray>())
{
}

WWW::WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData,
         morlat::Ref<Headers> headers)
    : WWW(url, postData, FlattenedHeadersFrom(headers))
{
}

WWW::WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData,
         morlat::Ref<morlat::Array<morlat::Ref<System::String>>> headers)
{
    gInitSlot.Get()(this, url.Get(), postData.Get(), headers.Get());
}

WWW::WWW(morlat::Ref<System::String> url, Hash128 version, uint32_t crc)
{
    ::Hash128 stored = SameLayout<::Hash128>(version);
    gCachedSlot.Get()(this, url.Get(), &stored, crc);
}

morlat::Ref<WWW> WWW::LoadFromCacheOrDownload(morlat::Ref<System::String> url, int32_t version)
{
    return LoadFromCacheOrDownload(url, version, 0);
}

morlat::Ref<WWW> WWW::LoadFromCacheOrDownload(morlat::Ref<System::String> url, int32_t version, uint32_t crc)
{
    // A plain version number is the last word of the cache's hash.
    return LoadFromCacheOrDownload(url, Hash128(0, 0, 0, uint32_t(version)), crc);
}

morlat::Ref<WWW> WWW::LoadFromCacheOrDownload(morlat::Ref<System::String> url, Hash128 hash)
{
    return LoadFromCacheOrDownload(url, hash, 0);
}

morlat::Ref<WWW> WWW::LoadFromCacheOrDownload(morlat::Ref<System::String> url, Hash128 hash, uint32_t crc)
{
    return morlat::New<WWW>(url, hash, crc);
}

morlat::Ref<WWW::StringArray> WWW::FlattenedHeadersFrom(morlat::Ref<Headers> headers)
{
    if (headers.IsNull())
        return nullptr;
    auto flat = StringArray::New(int64_t(headers->get_Count()) * 2);
    int64_t i = 0;
    auto entries = headers->GetEnumerator();
    while (entries->MoveNext())
    {
        const auto entry = entries->get_Current();
        (*flat)[i++] = entry.key;
        (*flat)[i++] = entry.value;
    }
    return flat;
}

morlat::Ref<WWW::Headers> WWW::ParseHTTPHeaderString(morlat::Ref<System::String> input)
{
    if (input.IsNull())
        morlat::RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"input"),
                                                        MORLAT_LITERAL(u"input was null to parse headers"));
    auto headers = morlat::New<Headers>(
        morlat::Ref<System::Collections::Generic::IEqualityComparer<morlat::Ref<System::String>>>(
            System::StringComparer::get_OrdinalIgnoreCase()));
    const std::u16string_view text = input->View();
    bool first = true;
    size_t at = 0;
    // Lines end at CR, LF or CR LF, as a text reader reads them; a final line break opens no line.
    while (at < text.size())
    {
        size_t end = at;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const std::u16string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size() && text[at] == u'\r')
            ++at;
        if (end < text.size() && text[end] == u'\r' && at < text.size() && text[at] == u'\n')
            ++at;
        else if (end < text.size() && text[end] == u'\n')
            ++at;
        if (first)
        {
            first = false;
            if (line.substr(0, 5) == u"HTTP/")
            {
                headers->set_Item(MORLAT_LITERAL(u"STATUS"), System::String::New(line));
                continue;
            }
        }
        const size_t separator = line.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        morlat::Ref<System::String> key = System::ToUpper(System::String::New(line.substr(0, separator)));
        morlat::Ref<System::String> value = System::String::New(line.substr(separator + 2));
        morlat::Ref<System::String> held;
        if (headers->TryGetValue(key, held))
            value = System::Concat(held, MORLAT_LITERAL(u", "), value);
        headers->set_Item(key, value);
    }
    return headers;
}

morlat::Ref<WWW::Headers> WWW::get_responseHeaders()
{
    if (!get_isDone())
        morlat::RaiseNew<VemroException>(MORLAT_LITERAL(u"WWW is not finished downloading yet"));
    return ParseHTTPHeaderString(get_responseHeadersString());
}

morlat::Ref<System::String> WWW::get_text()
{
    if (!get_isDone())
        morlat::RaiseNew<VemroException>(MORLAT_LITERAL(u"WWW is not ready downloading yet"));
    morlat::Ref<morlat::Array<uint8_t>> data = get_bytes();
    return GetTextEncoder()->GetString(data, 0, data->get_Length());
}

morlat::Ref<System::Text::Encoding> WWW::GetTextEncoder()
{
    return TextEncodingFor(get_responseHeaders());
}

morlat::Ref<System::Text::Encoding> WWW::TextEncodingFor(morlat::Ref<Headers> headers)
{
    using System::Text::Encoding;
    morlat::Ref<System::String> contentType;
    if (!headers->TryGetValue(MORLAT_LITERAL(u"CONTENT-TYPE"), contentType))
        return Encoding::get_UTF8();
    const int32_t charset =
        System::IndexOf(contentType, MORLAT_LITERAL(u"charset"), System::StringComparison::OrdinalIgnoreCase);
    if (charset < 0)
        return Encoding::get_UTF8();
    const int32_t equals = System::IndexOf(contentType, u'=', charset);
    if (equals < 0)
        return Encoding::get_UTF8();
    // The value ends at the first ";" before its quotes are trimmed: trimmed first, a quoted name
    // followed by more parameters ('utf-16'; x) would keep its closing quote and name nothing.
    morlat::Ref<System::String> name = System::Substring(contentType, equals + 1);
    const int32_t semicolon = System::IndexOf(name, u';');
    if (semicolon >= 0)
        name = System::Substring(name, 0, semicolon);
    name = System::Trim(System::Trim(System::Trim(name), {u'\'', u'"'}));
    try
    {
        return Encoding::GetEncoding(name);
    }
    catch (const morlat::ThrownBase&)
    {
        Debug::Log(System::Concat(MORLAT_LITERAL(u"Unsupported encoding: '"), name, MORLAT_LITERAL(u"'")));
        return Encoding::get_UTF8();
    }
}

void WWW::Dispose()
{
    DestroyWWW(true);
}

void WWW::Finalize()
{
    DestroyWWW(false);
}

void WWW::DestroyWWW(bool cancel)
{
    gDestroySlot.Get()(this, cancel);
}

bool WWW::get_isDone()
{
    return gIsDoneSlot.Get()(this);
}

float WWW::get_progress()
{
    return gProgressSlot.Get()(this);
}

morlat::Ref<System::String> WWW::get_error()
{
    return As<System::String>(gErrorSlot.Get()(this));
}

morlat::Ref<System::String> WWW::get_url()
{
    return As<System::String>(gUrlSlot.Get()(this));
}

morlat::Ref<System::String> WWW::get_responseHeadersString()
{
    return As<System::String>(gHeadersSlot.Get()(this));
}

morlat::Ref<morlat::Array<uint8_t>> WWW::get_bytes()
{
    return As<morlat::Array<uint8_t>>(gBytesSlot.Get()(this));
}

morlat::Ref<VemroEngine::Object> WWW::get_assetBundle()
{
    return As<VemroEngine::Object>(gBundleSlot.Get()(this));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::WWW, r)
{
    r.field("m_Ptr", &WWW::m_Ptr);
    r.property("isDone", &WWW::get_isDone);
    r.property("error", &WWW::get_error);
    r.property("text", &WWW::get_text);
    r.property("responseHeaders", &WWW::get_responseHeaders);
}
