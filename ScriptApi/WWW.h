#pragma once
// The legacy download object scripts poll from coroutines, in its least form: one wrapper per
// internal call. It keeps the native download's address in its first field (0 once disposed).
// Dispose cancels the download; the finalizer (on the runtime's finalizer thread) only releases it.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Hash128.h"

namespace VemroEngine
{
class Object;

class WWW final : public System::Object
{
    MORLAT_CLASS(WWW, System::Object, "VemroEngine.dll", "VemroEngine", "WWW")
    MORLAT_MEMBERS(WWW);
    // A GET without `postData`; `headers` alternate names and values and may be null.
    WWW(morlat::Ref<System::String> url, morlat::Ref<morlat::Array<uint8_t>> postData,
        morlat::Ref<morlat::Array<morlat::Ref<System::String>>> headers);
    // A download kept in the download cache under the URL and version.
    WWW(morlat::Ref<System::String> url, Hash128 version, uint32_t crc);

    void Dispose();
    void Finalize() override;

    bool get_isDone();
    float get_progress();
    morlat::Ref<System::String> get_error();
    morlat::Ref<System::String> get_url();
    morlat::Ref<System::String> get_responseHeadersString();
    morlat::Ref<morlat::Array<uint8_t>> get_bytes();
    morlat::Ref<VemroEngine::Object> get_assetBundle();

    intptr_t m_Ptr; // 8 bytes: the native download, 0 once disposed

private:
    void DestroyWWW(bool cancel);
};

} // namespace VemroEngine
