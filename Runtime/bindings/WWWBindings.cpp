// The internal calls of the scripts' legacy download object. The script object keeps the native
// download in its first field and owns one reference to it; null there means disposed. The
// download's answers change between frames only: its transport hands data over through the content
// layer, which publishes a body only once it is complete.
//
// Main thread, except DestroyWWW, which the script object's finalizer reaches on its own thread.
#include <cstring>
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/WWW.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
WWW* DownloadOrRaise(MorlatObject* self)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        RaiseNullReferenceException("WWW class has already been disposed.");
    return static_cast<WWW*>(native);
}

// Names and values alternate; a later value for a name replaces the earlier one, and a name
// without a value (an odd count) is left out.
WWWHeaders HeadersFromArray(MorlatArray* headers)
{
    WWWHeaders map;
    if (headers == nullptr)
        return map;
    const uintptr_t length = ScriptingArraySize(headers);
    for (uintptr_t i = 0; i + 1 < length; i += 2)
    {
        auto* name = static_cast<System::String*>(ScriptingArrayGetElementPointer(headers, i));
        auto* value = static_cast<System::String*>(ScriptingArrayGetElementPointer(headers, i + 1));
        map[ScriptingStringToCoreString(name)] = ScriptingStringToCoreString(value);
    }
    return map;
}

void WWW_InitWWW(MorlatObject* self, System::String* url, MorlatArray* postData, MorlatArray* headers)
{
    const core::string urlText = ScriptingStringToCoreString(url);
    const WWWHeaders map = HeadersFromArray(headers);
    const void* data = nullptr;
    int64_t length = -1; // no body: a GET
    if (postData != nullptr)
    {
        length = int64_t(ScriptingArraySize(postData));
        data = ScriptingArrayElementAddress(postData, 1, 0);
    }
    WWW* download = CreatePlatformWWW(urlText, data, length, map, false, Hash128(), 0);
    ScriptingObjectSetCachedPtr(self, download);
}

void WWW_INTERNAL_CALL_WWW(MorlatObject* self, System::String* url, Hash128* version, uint32_t crc)
{
    const core::string urlText = ScriptingStringToCoreString(url);
    WWW* download = VEMRO_NEW(WWWCached, kMemWebRequest)(urlText, *version, crc);
    ScriptingObjectSetCachedPtr(self, download);
}

void ReleaseCancelledDownload(void* download)
{
    WWW* www = static_cast<WWW*>(download);
    www->Cancel();
    www->Release();
}

void WWW_DestroyWWW(MorlatObject* self, bool cancel)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (self != nullptr)
        ScriptingObjectSetCachedPtr(self, nullptr);
    if (native == nullptr)
        return;
    WWW* download = static_cast<WWW*>(native);
    // Releasing waits for the transport to stop, which must not hold up the caller.
    BackgroundJobQueue* queue = cancel ? GetBackgroundJobQueue() : nullptr;
    if (queue != nullptr)
        queue->ScheduleJob(&ReleaseCancelledDownload, download);
    else
        download->Release();
}

bool WWW_get_isDone(MorlatObject* self)
{
    return DownloadOrRaise(self)->IsDone();
}

float WWW_get_progress(MorlatObject* self)
{
    return DownloadOrRaise(self)->GetProgress();
}

System::String* WWW_get_error(MorlatObject* self)
{
    const core::string error = DownloadOrRaise(self)->GetError();
    if (error.empty())
        return nullptr;
    return ScriptingStringNewLen(error.c_str(), uint32_t(error.size()));
}

System::String* WWW_get_url(MorlatObject* self)
{
    const core::string& url = DownloadOrRaise(self)->GetUrl();
    return ScriptingStringNewLen(url.c_str(), uint32_t(url.size()));
}

System::String* WWW_get_responseHeadersString(MorlatObject* self)
{
    const core::string headers = DownloadOrRaise(self)->GetResponseHeaders();
    return ScriptingStringNewLen(headers.c_str(), uint32_t(headers.size()));
}

MorlatArray* WWW_get_bytes(MorlatObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download->GetType() == kWWWTypeCached)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    ScriptingClass* byteClass = GetCommonScriptingClasses().byte;
    if (download->GetError().empty() && !download->IsDownloadDone())
        return ScriptingArrayNew(byteClass, 1, 0);
    const uint8_t* data = download->GetData();
    const size_t size = data != nullptr ? download->GetSize() : 0;
    MorlatArray* bytes = ScriptingArrayNew(byteClass, 1, size);
    if (bytes != nullptr && size != 0)
        std::memcpy(ScriptingArrayElementAddress(bytes, 1, 0), data, size);
    return bytes;
}

MorlatObject* WWW_get_assetBundle(MorlatObject* self)
{
    AssetBundle* bundle = DownloadOrRaise(self)->GetAssetBundle();
    return bundle != nullptr ? ScriptingWrapperFor(bundle) : nullptr;
}

const morlat::InternalCallEntry kWWWInternalCalls[] = {
    morlat::InternalCall("VemroEngine.WWW::InitWWW", &WWW_InitWWW),
    morlat::InternalCall("VemroEngine.WWW::INTERNAL_CALL_WWW", &WWW_INTERNAL_CALL_WWW),
    morlat::InternalCall("VemroEngine.WWW::DestroyWWW", &WWW_DestroyWWW),
    morlat::InternalCall("VemroEngine.WWW::get_isDone", &WWW_get_isDone),
    morlat::InternalCall("VemroEngine.WWW::get_progress", &WWW_get_progress),
    morlat::InternalCall("VemroEngine.WWW::get_error", &WWW_get_error),
    morlat::InternalCall("VemroEngine.WWW::get_url", &WWW_get_url),
    morlat::InternalCall("VemroEngine.WWW::get_responseHeadersString", &WWW_get_responseHeadersString),
    morlat::InternalCall("VemroEngine.WWW::get_bytes", &WWW_get_bytes),
    morlat::InternalCall("VemroEngine.WWW::get_assetBundle", &WWW_get_assetBundle),
};
} // namespace

InternalCallTable GetWWWBindingsTable() noexcept
{
    return InternalCallTable{kWWWInternalCalls, std::size(kWWWInternalCalls)};
}
