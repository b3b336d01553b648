// The internal calls of scripts' web requests and their handlers. A request refuses every change
// once sent; its state advances on the request's workers meanwhile, so the setters that convert an
// argument first look at the state again right before they change the request. Handlers keep a
// strong handle to their script object, so a request can hand the same object back for them.
//
// Main thread, except the destroy calls, which a finalizer may reach on its own thread: they then
// take the item out of the script object at once and leave its release to the main thread.
#include <cstring>
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/DownloadHandlerAssetBundle.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// Unlinks a previous script object (telling the handler), then holds the new one strongly; null
// only unlinks.
template <class Handler>
void LinkHandlerToWrapper(Handler& handler, MorlatObject* wrapper) noexcept
{
    ScriptingGCHandle& handle = handler.GetManagedWrapperHandle();
    if (handle.HasTarget())
    {
        handler.OnWrapperDetached();
        handle.Release();
    }
    if (wrapper == nullptr)
        return;
    handle.AcquireStrong(wrapper);
    handler.OnWrapperAttached();
}

VemroWebRequest* RequestOrRaise(MorlatObject* self)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        RaiseNullReferenceException("VemroWebRequest has already been destroyed");
    return static_cast<VemroWebRequest*>(native);
}

template <class Handler>
Handler* HandlerOrRaise(MorlatObject* self, const char* message)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        RaiseNullReferenceException("%s", message);
    return static_cast<Handler*>(native);
}

void RequireUnsent(const VemroWebRequest& request, const char* message)
{
    if (request.GetState() != kWebRequestCreated)
        RaiseInvalidOperationException("%s", message);
}

[[noreturn]] void RaiseWebError(int32_t code)
{
    const char* text = GetWebErrorString(code);
    RaiseInvalidOperationException("%s", text != nullptr ? text : "");
}

// The managed object a handler hands back: null without a handler; a handler whose script object
// was destroyed (no handle, or nothing behind it) raises `message`.
template <class Handler>
MorlatObject* HandlerWrapperOrRaise(Handler* handler, const char* message)
{
    if (handler == nullptr)
        return nullptr;
    ScriptingGCHandle& handle = handler->GetManagedWrapperHandle();
    MorlatObject* wrapper = handle.HasTarget() ? handle.Resolve() : nullptr;
    if (wrapper == nullptr)
        RaiseNullReferenceException("%s", message);
    return wrapper;
}

bool OnMainThread() noexcept
{
    return Thread::CurrentThreadIsMainThread();
}

void DestroyRequestNow(void* item) noexcept
{
    VemroWebRequest* request = static_cast<VemroWebRequest*>(item);
    request->Abort();
    request->Release();
}

template <class Handler>
void DestroyHandlerNow(void* item) noexcept
{
    Handler* handler = static_cast<Handler*>(item);
    LinkHandlerToWrapper(*handler, nullptr);
    handler->Release();
}

// ---- VemroWebRequest ------------------------------------------------------------------------

void VemroWebRequest_InternalCreate(MorlatObject* self)
{
    VemroWebRequest* request = VemroWebRequest::Create();
    if (request == nullptr)
    {
        ErrorString("Unable to initialize VemroWebRequest");
        return;
    }
    ScriptingObjectSetCachedPtr(self, request);
}

void VemroWebRequest_InternalDestroy(MorlatObject* self)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    if (OnMainThread())
        DestroyRequestNow(native);
    else
        morlat_post_to_main_thread(&DestroyRequestNow, native);
}

MorlatObject* VemroWebRequest_InternalBegin(MorlatObject* self)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request, "VemroWebRequest has already been sent; cannot begin sending the request again");
    // One reference for this call (handed to the script object) and one the request adds.
    VemroWebRequestAsyncOperation* operation =
        VEMRO_NEW(VemroWebRequestAsyncOperation, kMemWebRequest)(request);
    request->SetAsyncOperation(operation);
    const WebError started = request->Begin();
    if (started != kWebErrorOK && started != kWebErrorOKCached)
    {
        if (request->GetState() == kWebRequestCreated)
            request->SetAsyncOperation(nullptr);
        operation->Release();
        RaiseWebError(started);
    }
    ScriptingClass* klass = GetCoreScriptingClasses().asyncOperation;
    MorlatObject* wrapper = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptingObjectSetCachedPtr(wrapper, static_cast<AsyncOperation*>(operation));
    return wrapper;
}

void VemroWebRequest_InternalAbort(MorlatObject* self)
{
    RequestOrRaise(self)->Abort();
}

void VemroWebRequest_InternalSetMethod(MorlatObject* self, int32_t method)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request,
                  "VemroWebRequest has already been sent and its request method can no longer be altered");
    request->SetMethod(method);
}

void VemroWebRequest_InternalSetCustomMethod(MorlatObject* self, System::String* method)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request,
                  "VemroWebRequest has already been sent and its request method can no longer be altered");
    const core::string text = ScriptingStringToCoreString(method);
    if (request->GetState() != kWebRequestCreated)
        RaiseWebError(kWebErrorCannotModifyRequest);
    request->SetCustomMethod(text);
}

System::String* VemroWebRequest_get_error(MorlatObject* self)
{
    VemroWebRequest* request = RequestOrRaise(self);
    if (request->GetState() != kWebRequestFailed)
        return nullptr;
    const char* text = GetWebErrorString(request->GetResult());
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

System::String* VemroWebRequest_InternalGetUrl(MorlatObject* self)
{
    const core::string& url = RequestOrRaise(self)->GetUrl();
    return ScriptingStringNewLen(url.c_str(), uint32_t(url.size()));
}

void VemroWebRequest_InternalSetUrl(MorlatObject* self, System::String* url)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request, "VemroWebRequest has already been sent and its URL cannot be altered");
    const core::string text = ScriptingStringToCoreString(url);
    if (request->GetState() != kWebRequestCreated)
        RaiseWebError(kWebErrorCannotModifyRequest);
    request->SetUrl(text);
}

bool VemroWebRequest_get_isDone(MorlatObject* self)
{
    return RequestOrRaise(self)->IsDone();
}

bool VemroWebRequest_get_isError(MorlatObject* self)
{
    return RequestOrRaise(self)->IsError();
}

float VemroWebRequest_get_downloadProgress(MorlatObject* self)
{
    VemroWebRequest* request = RequestOrRaise(self);
    if (request->GetState() == kWebRequestCreated)
        return -1.0f;
    return request->GetDownloadProgress();
}

uint64_t VemroWebRequest_get_downloadedBytes(MorlatObject* self)
{
    return RequestOrRaise(self)->GetDownloadedBytes();
}

void VemroWebRequest_InternalSetRequestHeader(MorlatObject* self, System::String* name, System::String* value)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request,
                  "VemroWebRequest has already been sent and its request headers cannot be altered");
    const core::string nameText = ScriptingStringToCoreString(name);
    const core::string valueText = ScriptingStringToCoreString(value);
    const WebError code = request->SetRequestHeader(nameText, valueText, true);
    if (code != kWebErrorOK)
        RaiseWebError(code);
}

MorlatObject* VemroWebRequest_GetUploadHandler(MorlatObject* self)
{
    return HandlerWrapperOrRaise(RequestOrRaise(self)->GetUploadHandler(),
                                 "UploadHandler has already been destroyed");
}

void VemroWebRequest_set_uploadHandler(MorlatObject* self, MorlatObject* handler)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request, "VemroWebRequest has already been sent; cannot modify the upload handler");
    UploadHandler* native =
        handler != nullptr ? static_cast<UploadHandler*>(ScriptingObjectGetCachedPtr(handler)) : nullptr;
    const WebError code = request->SetUploadHandler(native);
    if (code != kWebErrorOK)
        RaiseWebError(code);
}

MorlatObject* VemroWebRequest_GetDownloadHandler(MorlatObject* self)
{
    return HandlerWrapperOrRaise(RequestOrRaise(self)->GetDownloadHandler(),
                                 "DownloadHandler has already been destroyed");
}

void VemroWebRequest_set_downloadHandler(MorlatObject* self, MorlatObject* handler)
{
    VemroWebRequest* request = RequestOrRaise(self);
    RequireUnsent(*request, "VemroWebRequest has already been sent; cannot modify the download handler");
    DownloadHandler* native =
        handler != nullptr ? static_cast<DownloadHandler*>(ScriptingObjectGetCachedPtr(handler)) : nullptr;
    // The request refuses the change itself once it has left state 1.
    const WebError code = request->SetDownloadHandler(native);
    if (code != kWebErrorOK)
        RaiseWebError(kWebErrorCannotModifyRequest);
}

// ---- Handlers -------------------------------------------------------------------------------

void DownloadHandler_InternalCreateBuffer(MorlatObject* self)
{
    DownloadHandlerBuffer* handler = new DownloadHandlerBuffer();
    ScriptingObjectSetCachedPtr(self, static_cast<DownloadHandler*>(handler));
    LinkHandlerToWrapper(*handler, self);
}

void DownloadHandler_InternalCreateAssetBundle(MorlatObject* self, System::String* url, uint32_t crc)
{
    const core::string text = ScriptingStringToCoreString(url);
    DownloadHandlerAssetBundle* handler = new DownloadHandlerAssetBundle(text, crc);
    ScriptingObjectSetCachedPtr(self, static_cast<DownloadHandler*>(handler));
    LinkHandlerToWrapper(*handler, self);
}

template <class Handler>
void DestroyHandlerOf(MorlatObject* self)
{
    void* native = self != nullptr ? ScriptingObjectGetCachedPtr(self) : nullptr;
    if (native == nullptr)
        return;
    ScriptingObjectSetCachedPtr(self, nullptr);
    if (OnMainThread())
        DestroyHandlerNow<Handler>(native);
    else
        morlat_post_to_main_thread(&DestroyHandlerNow<Handler>, native);
}

void DownloadHandler_InternalDestroy(MorlatObject* self)
{
    DestroyHandlerOf<DownloadHandler>(self);
}

// The body is the connection thread's until the handler has it all: it may still grow (and move)
// while it arrives, so only a complete body is copied.
bool HasCompleteBody(const DownloadHandler& handler) noexcept
{
    return handler.IsDone() && handler.GetData() != nullptr && handler.GetDataLength() != 0;
}

MorlatArray* DownloadHandlerBuffer_InternalGetData(MorlatObject* self)
{
    DownloadHandler* handler =
        HandlerOrRaise<DownloadHandler>(self, "DownloadHandlerBuffer has already been destroyed");
    const size_t length = HasCompleteBody(*handler) ? handler->GetDataLength() : 0;
    MorlatArray* array = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, length);
    if (array != nullptr && length != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 1, 0), handler->GetData(), length);
    return array;
}

System::String* DownloadHandlerBuffer_InternalGetText(MorlatObject* self)
{
    DownloadHandler* handler =
        HandlerOrRaise<DownloadHandler>(self, "DownloadHandlerBuffer has already been destroyed");
    if (!HasCompleteBody(*handler))
        return ScriptingStringNew("");
    return ScriptingStringNewLen(reinterpret_cast<const char*>(handler->GetData()),
                                 uint32_t(handler->GetDataLength()));
}

MorlatObject* DownloadHandlerAssetBundle_get_assetBundle(MorlatObject* self)
{
    DownloadHandler* handler =
        HandlerOrRaise<DownloadHandler>(self, "DownloadHandlerAssetBundle has already been destroyed");
    AssetBundle* bundle = static_cast<DownloadHandlerAssetBundle*>(handler)->GetAssetBundle();
    return bundle != nullptr ? ScriptingWrapperFor(bundle) : nullptr;
}

void UploadHandler_InternalCreateRaw(MorlatObject* self, MorlatArray* data)
{
    UploadHandlerRaw* handler = nullptr;
    if (data != nullptr)
    {
        const uintptr_t length = ScriptingArraySize(data);
        if (length == 0)
            RaiseArgumentException("%s", "Cannot create a data handler without payload data");
        handler = new UploadHandlerRaw(ScriptingArrayElementAddress(data, 1, 0), size_t(length));
    }
    else
        handler = new UploadHandlerRaw(nullptr, 0);
    ScriptingObjectSetCachedPtr(self, static_cast<UploadHandler*>(handler));
    LinkHandlerToWrapper(*handler, self);
}

void UploadHandler_InternalDestroy(MorlatObject* self)
{
    DestroyHandlerOf<UploadHandler>(self);
}

const morlat::InternalCallEntry kWebRequestInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalCreate",
                         &VemroWebRequest_InternalCreate),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalDestroy",
                         &VemroWebRequest_InternalDestroy),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalBegin",
                         &VemroWebRequest_InternalBegin),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalAbort",
                         &VemroWebRequest_InternalAbort),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetMethod",
                         &VemroWebRequest_InternalSetMethod),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetCustomMethod",
                         &VemroWebRequest_InternalSetCustomMethod),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_error", &VemroWebRequest_get_error),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalGetUrl",
                         &VemroWebRequest_InternalGetUrl),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetUrl",
                         &VemroWebRequest_InternalSetUrl),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_isDone", &VemroWebRequest_get_isDone),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_isError", &VemroWebRequest_get_isError),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_downloadProgress",
                         &VemroWebRequest_get_downloadProgress),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_downloadedBytes",
                         &VemroWebRequest_get_downloadedBytes),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetRequestHeader",
                         &VemroWebRequest_InternalSetRequestHeader),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::GetUploadHandler",
                         &VemroWebRequest_GetUploadHandler),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::set_uploadHandler",
                         &VemroWebRequest_set_uploadHandler),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::GetDownloadHandler",
                         &VemroWebRequest_GetDownloadHandler),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::get_downloadHandler",
                         &VemroWebRequest_GetDownloadHandler),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::set_downloadHandler",
                         &VemroWebRequest_set_downloadHandler),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalCreateBuffer",
                         &DownloadHandler_InternalCreateBuffer),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalCreateAssetBundle",
                         &DownloadHandler_InternalCreateAssetBundle),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalDestroy",
                         &DownloadHandler_InternalDestroy),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandlerBuffer::InternalGetData",
                         &DownloadHandlerBuffer_InternalGetData),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandlerBuffer::InternalGetText",
                         &DownloadHandlerBuffer_InternalGetText),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandlerAssetBundle::get_assetBundle",
                         &DownloadHandlerAssetBundle_get_assetBundle),
    morlat::InternalCall("VemroEngine.Networking.UploadHandler::InternalCreateRaw",
                         &UploadHandler_InternalCreateRaw),
    morlat::InternalCall("VemroEngine.Networking.UploadHandler::InternalDestroy",
                         &UploadHandler_InternalDestroy),
};
} // namespace

InternalCallTable GetWebRequestBindingsTable() noexcept
{
    return InternalCallTable{kWebRequestInternalCalls, std::size(kWebRequestInternalCalls)};
}
