#pragma once
// Scripts' HTTP requests and the handlers that send and receive their bodies, in their least
// form: one wrapper per internal call. Each object keeps its native item's address in its first
// field (0 once disposed); the engine makes and releases the items. A handler's native item holds
// its script object strongly while linked, so a handler lives until it is disposed. Finalizers
// run on the runtime's finalizer thread; the engine hands their releases to the main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Coroutine.h"

namespace VemroEngine
{
class Object;
}

namespace VemroEngine::Networking
{

class DownloadHandler : public System::Object
{
    MORLAT_CLASS(DownloadHandler, System::Object, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandler")
    MORLAT_MEMBERS(DownloadHandler);

    void Dispose();
    void Finalize() override;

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

    morlat::Ref<morlat::Array<uint8_t>> get_data();
    morlat::Ref<System::String> get_text();
};

// Turns the body into an asset bundle while it arrives.
class DownloadHandlerAssetBundle final : public DownloadHandler
{
    MORLAT_CLASS(DownloadHandlerAssetBundle, DownloadHandler, "VemroEngine.dll", "VemroEngine.Networking",
                 "DownloadHandlerAssetBundle")
    MORLAT_MEMBERS(DownloadHandlerAssetBundle);
    DownloadHandlerAssetBundle(morlat::Ref<System::String> url, uint32_t crc);

    morlat::Ref<VemroEngine::Object> get_assetBundle();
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
    VemroWebRequest();
    explicit VemroWebRequest(morlat::Ref<System::String> url);

    // Sends the request; the operation is done when the request is.
    morlat::Ref<AsyncOperation> Send();
    void Abort();
    void Dispose();
    void Finalize() override;

    morlat::Ref<System::String> get_url();
    void set_url(morlat::Ref<System::String> url);
    // 0 GET, 1 POST, 2 PUT, 3 HEAD.
    void set_method(int32_t method);
    void SetCustomMethod(morlat::Ref<System::String> method);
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

    intptr_t m_Ptr; // 8 bytes: the native request, 0 once disposed

private:
    void InternalCreate();
    void InternalDestroy();
};

} // namespace VemroEngine::Networking
