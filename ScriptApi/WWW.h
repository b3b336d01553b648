#pragma once
// The legacy download object scripts poll from coroutines. The constructor starts the native
// download at once; the object keeps its address in its first field (0 once disposed). Dispose
// cancels the download; the finalizer (on the runtime's finalizer thread) only releases it. The
// managed side flattens request headers, parses the response header block (keys in upper case,
// found in any case, repeated keys joined) and picks the text's encoding from its charset.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "ScriptApi/Hash128.h"

namespace VemroEngine
{
class Object;
class WWWForm;

class WWW final : public System::Object
{
    MORLAT_CLASS(WWW, System::Object, "VemroEngine.dll", "VemroEngine", "WWW")
    MORLAT_MEMBERS(WWW);
    using Headers =
        System::Collections::Generic::Dictionary<morlat::Ref<System::String>, morlat::Ref<System::String>>;
    using StringArray = morlat::Array<morlat::Ref<System::String>>;

    explicit WWW(morlat::Ref<System::String> url);
    // A null form raises NullReferenceException before anything starts.
    WWW(morlat::Ref<System::String> url, morlat::Ref<WWWForm> form);
    WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData);
    WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData,
        morlat::Ref<Headers> headers);
    // A GET without `postData`; `headers` alternate names and values and may be null.
    WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData,
        morlat::Ref<morlat::Array<morlat::Ref<System::String>>> headers);
    // A download kept in the download cache under the URL and version.
    WWW(morlat::Ref<System::String> url, Hash128 version, uint32_t crc);

    static morlat::Ref<WWW> LoadFromCacheOrDownload(morlat::Ref<System::String> url, int32_t version);
    static morlat::Ref<WWW> LoadFromCacheOrDownload(morlat::Ref<System::String> url, int32_t version,
                                                    uint32_t crc);
    static morlat::Ref<WWW> LoadFromCacheOrDownload(morlat::Ref<System::String> url, Hash128 hash);
    static morlat::Ref<WWW> LoadFromCacheOrDownload(morlat::Ref<System::String> url, Hash128 hash,
                                                    uint32_t crc);

    void Dispose();
    void Finalize() override;

    bool get_isDone();
    float get_progress();
    morlat::Ref<System::String> get_error();
    morlat::Ref<System::String> get_url();
    morlat::Ref<System::String> get_responseHeadersString();
    morlat::Ref<morlat::Array<uint8_t>> get_bytes();
    morlat::Ref<VemroEngine::Object> get_assetBundle();
    // Both raise VemroException until the download is done.
    morlat::Ref<Headers> get_responseHeaders();
    morlat::Ref<System::String> get_text();

    // Key, value, key, value in the dictionary's order; null for null.
    static morlat::Ref<StringArray> FlattenedHeadersFrom(morlat::Ref<Headers> headers);
    // The header block as a dictionary keyed in any case: a first line opening with "HTTP/" under
    // "STATUS", every "Key: value" line under its key in upper case, a repeated key's values joined
    // with ", ". Lines without ": " are skipped. A null text raises ArgumentNullException.
    static morlat::Ref<Headers> ParseHTTPHeaderString(morlat::Ref<System::String> input);
    // The encoding the response's charset names (the class library's own or any plain name iconv
    // converts); UTF-8 when it names none, or one the runtime does not know (logged).
    morlat::Ref<System::Text::Encoding> GetTextEncoder();
    // The choice itself, over parsed headers (the part that reads server input).
    static morlat::Ref<System::Text::Encoding> TextEncodingFor(morlat::Ref<Headers> headers);

    intptr_t m_Ptr; // 8 bytes: the native download, 0 once disposed

private:
    void DestroyWWW(bool cancel);
};

} // namespace VemroEngine
