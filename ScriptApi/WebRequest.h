#pragma once
// Scripts' HTTP requests and the handlers that send and receive their bodies. Each object keeps
// its native item's address in its first field (0 once disposed); the engine makes and releases
// the items and does all transport. The managed side checks arguments, maps verbs to their
// numbers, builds the standard requests (GET, asset-bundle GET, form POST) and, unless told
// otherwise, destroys a request's handlers with it. A handler's native item holds
// its script object strongly while linked, so a handler lives until it is disposed. Finalizers
// run on the runtime's finalizer thread; the engine hands their releases to the main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/WWWForm.h"

namespace VemroEngine
{
class Object;

// The kind of audio a clip download decodes; its values are the audio subsystem's.
enum AudioType : int32_t
{
};
} // namespace VemroEngine
MORLAT_ENUM(VemroEngine::AudioType, "VemroEngine.dll", "VemroEngine", "AudioType");

namespace VemroEngine::Networking
{

class DownloadHandler : public System::Object
{
    MORLAT_CLASS(DownloadHandler, System::Object, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandler")
    MORLAT_MEMBERS(DownloadHandler);

    void Dispose();
    void Finalize() override;
    // The received body: null for a handler kind that keeps none.
    virtual morlat::Ref<morlat::Array<uint8_t>> GetData();
    // The body decoded from UTF-8; empty when there is no body.
    virtual morlat::Ref<System::String> GetText();
    morlat::Ref<morlat::Array<uint8_t>> get_data() { return GetData(); }
    morlat::Ref<System::String> get_text() { return GetText(); }

    intptr_t m_Ptr; // 8 bytes: the native handler, 0 for none

protected:
    DownloadHandler() = default;
    void InternalCreateBuffer();
    void InternalCreateAssetBundle(morlat::Ref<System::String> url, uint32_t crc);
    void InternalDestroy();
};

// Keeps the whole body in memory.
class DownloadHandlerBuffer final : public DownloadHandler
{
    MORLAT_CLASS(DownloadHandlerBuffer, DownloadHandler, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandlerBuffer")
    MORLAT_MEMBERS(DownloadHandlerBuffer);
    DownloadHandlerBuffer();

    morlat::Ref<morlat::Array<uint8_t>> GetData() override;
    morlat::Ref<System::String> GetText() override;
};

// Turns the body into an asset bundle while it arrives.
class DownloadHandlerAssetBundle final : public DownloadHandler
{
    MORLAT_CLASS(DownloadHandlerAssetBundle, DownloadHandler, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandlerAssetBundle")
    MORLAT_MEMBERS(DownloadHandlerAssetBundle);
    DownloadHandlerAssetBundle(morlat::Ref<System::String> url, uint32_t crc);

    // The body is a bundle, not bytes or text: both raise NotSupportedException.
    morlat::Ref<morlat::Array<uint8_t>> GetData() override;
    morlat::Ref<System::String> GetText() override;
    morlat::Ref<VemroEngine::Object> get_assetBundle();
};

// Turns the body into an audio clip of the given kind.
class DownloadHandlerAudioClip final : public DownloadHandler
{
    MORLAT_CLASS(DownloadHandlerAudioClip, DownloadHandler, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandlerAudioClip")
    MORLAT_MEMBERS(DownloadHandlerAudioClip);
    DownloadHandlerAudioClip(morlat::Ref<System::String> url, AudioType audioType);

    morlat::Ref<morlat::Array<uint8_t>> GetData() override;
    // Raises NotSupportedException.
    morlat::Ref<System::String> GetText() override;
};

class UploadHandler : public System::Object
{
    MORLAT_CLASS(UploadHandler, System::Object, "VemroEngine.dll", "VemroEngine.Networking", "UploadHandler")
    MORLAT_MEMBERS(UploadHandler);

    void Dispose();
    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native handler, 0 for none

protected:
    UploadHandler() = default;
    void InternalCreateRaw(morlat::Ref<morlat::Array<uint8_t>> data);
    void InternalDestroy();
};

// Sends a copy of the bytes it was made with.
class UploadHandlerRaw final : public UploadHandler
{
    MORLAT_CLASS(UploadHandlerRaw, UploadHandler, "VemroEngine.dll", "VemroEngine.Networking",
                 "UploadHandlerRaw")
    MORLAT_MEMBERS(UploadHandlerRaw);
    explicit UploadHandlerRaw(morlat::Ref<morlat::Array<uint8_t>> data);
};

class VemroWebRequest final : public System::Object
{
    MORLAT_CLASS(VemroWebRequest, System::Object, "VemroEngine.dll", "VemroEngine.Networking",
                 "VemroWebRequest")
    MORLAT_MEMBERS(VemroWebRequest);

    enum class VemroWebRequestMethod : int32_t
    {
        Get = 0,
        Post = 1,
        Put = 2,
        Head = 3,
        Custom = 4,
    };
    // Addresses without a scheme or host are completed against this one.
    static constexpr const char16_t* kLocalUrl = u"http://localhost/";

    VemroWebRequest();
    explicit VemroWebRequest(morlat::Ref<System::String> url);
    VemroWebRequest(morlat::Ref<System::String> url, morlat::Ref<System::String> method);
    // The handlers go to the request as given, null included.
    VemroWebRequest(morlat::Ref<System::String> url, morlat::Ref<System::String> method,
                    morlat::Ref<DownloadHandler> downloadHandler, morlat::Ref<UploadHandler> uploadHandler);

    static morlat::Ref<VemroWebRequest> Get(morlat::Ref<System::String> uri);
    static morlat::Ref<VemroWebRequest> GetAssetBundle(morlat::Ref<System::String> uri);
    static morlat::Ref<VemroWebRequest> GetAssetBundle(morlat::Ref<System::String> uri, uint32_t crc);
    // A POST of the form's body and headers; without a form (or with an empty body) the upload
    // handler is made from null, since native code refuses an empty payload.
    static morlat::Ref<VemroWebRequest> Post(morlat::Ref<System::String> uri, morlat::Ref<WWWForm> formData);

    // Sends the request; the operation is done when the request is.
    morlat::Ref<AsyncOperation> Send();
    void Abort();
    // Destroys the handlers the flags name, then the request.
    void Dispose();
    void Finalize() override;

    morlat::Ref<System::String> get_url();
    // Completed against the local base URL first.
    void set_url(morlat::Ref<System::String> value);
    // GET, POST, PUT and HEAD in any case select their verb; any other text, upper-cased, is sent
    // as it is. Null or empty raises ArgumentException.
    void set_method(morlat::Ref<System::String> value);
    // An empty or null name or a null value raises ArgumentException; an empty value is sent.
    void SetRequestHeader(morlat::Ref<System::String> name, morlat::Ref<System::String> value);
    morlat::Ref<System::String> get_error();
    bool get_isDone();
    bool get_isError();
    float get_downloadProgress();
    uint64_t get_downloadedBytes();
    morlat::Ref<UploadHandler> get_uploadHandler();
    void set_uploadHandler(morlat::Ref<UploadHandler> handler);
    morlat::Ref<DownloadHandler> get_downloadHandler();
    void set_downloadHandler(morlat::Ref<DownloadHandler> handler);
    bool get_disposeDownloadHandlerOnDispose() { return disposeDownloadHandlerOnDispose; }
    void set_disposeDownloadHandlerOnDispose(bool value) { disposeDownloadHandlerOnDispose = value; }
    bool get_disposeUploadHandlerOnDispose() { return disposeUploadHandlerOnDispose; }
    void set_disposeUploadHandlerOnDispose(bool value) { disposeUploadHandlerOnDispose = value; }

    // The verb by number, or a custom verb's text (native code sends it as verb 4).
    void InternalSetMethod(VemroWebRequestMethod methodType);
    void InternalSetCustomMethod(morlat::Ref<System::String> customMethodName);

    intptr_t m_Ptr;                       // 8 bytes: the native request, 0 once disposed
    bool disposeDownloadHandlerOnDispose; // crosses to native code as a 32-bit integer
    bool disposeUploadHandlerOnDispose;

private:
    void InternalCreate();
    void InternalDestroy();
    void DisposeHandlers();
    morlat::Ref<DownloadHandler> GetDownloadHandler();
    morlat::Ref<UploadHandler> GetUploadHandler();
};

} // namespace VemroEngine::Networking
