#include "ScriptApi/WebRequest.h"

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/GC.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/WebRequestUtils.h"

namespace VemroEngine::Networking
{
namespace
{
using Self = System::Object*;
using Text = System::String*;
using Bytes = System::Array*;

WrapperSlot<void (*)(Self)> gRequestCreateSlot("VemroEngine.Networking.VemroWebRequest::InternalCreate()");
WrapperSlot<void (*)(Self)> gRequestDestroySlot("VemroEngine.Networking.VemroWebRequest::InternalDestroy()");
WrapperSlot<Self (*)(Self)> gRequestBeginSlot("VemroEngine.Networking.VemroWebRequest::InternalBegin()");
WrapperSlot<void (*)(Self)> gRequestAbortSlot("VemroEngine.Networking.VemroWebRequest::InternalAbort()");
WrapperSlot<void (*)(Self, int32_t)> gRequestSetMethodSlot("VemroEngine.Networking.VemroWebRequest::"
                                                           "InternalSetMethod(VemroEngine.Networking."
                                                           "VemroWebRequest/VemroWebRequestMethod)");
WrapperSlot<void (*)(Self, Text)> gRequestSetCustomMethodSlot(
    "VemroEngine.Networking.VemroWebRequest::InternalSetCustomMethod(System.String)");
WrapperSlot<Text (*)(Self)> gRequestErrorSlot("VemroEngine.Networking.VemroWebRequest::get_error()");
WrapperSlot<Text (*)(Self)> gRequestGetUrlSlot("VemroEngine.Networking.VemroWebRequest::InternalGetUrl()");
WrapperSlot<void (*)(Self, Text)>
    gRequestSetUrlSlot("VemroEngine.Networking.VemroWebRequest::InternalSetUrl(System.String)");
WrapperSlot<bool (*)(Self)> gRequestIsDoneSlot("VemroEngine.Networking.VemroWebRequest::get_isDone()");
WrapperSlot<bool (*)(Self)> gRequestIsErrorSlot("VemroEngine.Networking.VemroWebRequest::get_isError()");
WrapperSlot<float (*)(Self)>
    gRequestProgressSlot("VemroEngine.Networking.VemroWebRequest::get_downloadProgress()");
WrapperSlot<uint64_t (*)(Self)>
    gRequestBytesSlot("VemroEngine.Networking.VemroWebRequest::get_downloadedBytes()");
WrapperSlot<void (*)(Self, Text, Text)> gRequestSetHeaderSlot(
    "VemroEngine.Networking.VemroWebRequest::InternalSetRequestHeader(System.String,System.String)");
WrapperSlot<Self (*)(Self)>
    gRequestGetUploadSlot("VemroEngine.Networking.VemroWebRequest::GetUploadHandler()");
WrapperSlot<void (*)(Self, Self)> gRequestSetUploadSlot(
    "VemroEngine.Networking.VemroWebRequest::set_uploadHandler(VemroEngine.Networking.UploadHandler)");
WrapperSlot<Self (*)(Self)>
    gRequestGetDownloadSlot("VemroEngine.Networking.VemroWebRequest::get_downloadHandler()");
WrapperSlot<Self (*)(Self)>
    gRequestLookUpDownloadSlot("VemroEngine.Networking.VemroWebRequest::GetDownloadHandler()");
WrapperSlot<void (*)(Self, Self)> gRequestSetDownloadSlot(
    "VemroEngine.Networking.VemroWebRequest::set_downloadHandler(VemroEngine.Networking.DownloadHandler)");

WrapperSlot<void (*)(Self)>
    gDownloadCreateBufferSlot("VemroEngine.Networking.DownloadHandler::InternalCreateBuffer()");
WrapperSlot<void (*)(Self, Text, uint32_t)> gDownloadCreateBundleSlot(
    "VemroEngine.Networking.DownloadHandler::InternalCreateAssetBundle(System.String,System.UInt32)");
WrapperSlot<void (*)(Self)> gDownloadDestroySlot("VemroEngine.Networking.DownloadHandler::InternalDestroy()");
WrapperSlot<Bytes (*)(Self)>
    gBufferDataSlot("VemroEngine.Networking.DownloadHandlerBuffer::InternalGetData()");
WrapperSlot<Text (*)(Self)>
    gBufferTextSlot("VemroEngine.Networking.DownloadHandlerBuffer::InternalGetText()");
WrapperSlot<Self (*)(Self)>
    gBundleGetSlot("VemroEngine.Networking.DownloadHandlerAssetBundle::get_assetBundle()");
WrapperSlot<void (*)(Self, Text, int32_t)>
    gAudioCreateSlot("VemroEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip(System.String,"
                     "VemroEngine.AudioType)");
WrapperSlot<Bytes (*)(Self)>
    gAudioDataSlot("VemroEngine.Networking.DownloadHandlerAudioClip::InternalGetData()");
WrapperSlot<void (*)(Self, Bytes)>
    gUploadCreateRawSlot("VemroEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])");
WrapperSlot<void (*)(Self)> gUploadDestroySlot("VemroEngine.Networking.UploadHandler::InternalDestroy()");

template <class T>
morlat::Ref<T> As(System::Object* object)
{
    return morlat::Ref<T>(static_cast<T*>(object));
}
} // namespace

void DownloadHandler::Dispose()
{
    InternalDestroy();
    System::GC::SuppressFinalize(morlat::Ref<System::Object>(this));
}

morlat::Ref<morlat::Array<uint8_t>> DownloadHandler::GetData()
{
    return nullptr;
}

morlat::Ref<System::String> DownloadHandler::GetText()
{
    morlat::Ref<morlat::Array<uint8_t>> data = GetData();
    if (data.IsNull() || data->get_Length() < 1)
        return System::String::Empty();
    return System::Text::Encoding::get_UTF8()->GetString(data, 0, data->get_Length());
}

void DownloadHandler::Finalize()
{
    InternalDestroy();
}

void DownloadHandler::InternalCreateBuffer()
{
    gDownloadCreateBufferSlot.Get()(this);
}

void DownloadHandler::InternalCreateAssetBundle(morlat::Ref<System::String> url, uint32_t crc)
{
    gDownloadCreateBundleSlot.Get()(this, url.Get(), crc);
}

void DownloadHandler::InternalDestroy()
{
    gDownloadDestroySlot.Get()(this);
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    InternalCreateBuffer();
}

morlat::Ref<morlat::Array<uint8_t>> DownloadHandlerBuffer::GetData()
{
    return As<morlat::Array<uint8_t>>(gBufferDataSlot.Get()(this));
}

morlat::Ref<System::String> DownloadHandlerBuffer::GetText()
{
    return As<System::String>(gBufferTextSlot.Get()(this));
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(morlat::Ref<System::String> url, uint32_t crc)
{
    InternalCreateAssetBundle(url, crc);
}

morlat::Ref<morlat::Array<uint8_t>> DownloadHandlerAssetBundle::GetData()
{
    morlat::RaiseNew<System::NotSupportedException>(
        MORLAT_LITERAL(u"Raw data access is not supported for asset bundles"));
}

morlat::Ref<System::String> DownloadHandlerAssetBundle::GetText()
{
    morlat::RaiseNew<System::NotSupportedException>(
        MORLAT_LITERAL(u"String access is not supported for asset bundles"));
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(morlat::Ref<System::String> url, AudioType audioType)
{
    gAudioCreateSlot.Get()(this, url.Get(), int32_t(audioType));
}

morlat::Ref<morlat::Array<uint8_t>> DownloadHandlerAudioClip::GetData()
{
    return As<morlat::Array<uint8_t>>(gAudioDataSlot.Get()(this));
}

morlat::Ref<System::String> DownloadHandlerAudioClip::GetText()
{
    morlat::RaiseNew<System::NotSupportedException>(
        MORLAT_LITERAL(u"String access is not supported for audio clips"));
}

morlat::Ref<VemroEngine::Object> DownloadHandlerAssetBundle::get_assetBundle()
{
    return As<VemroEngine::Object>(gBundleGetSlot.Get()(this));
}

void UploadHandler::Dispose()
{
    InternalDestroy();
    System::GC::SuppressFinalize(morlat::Ref<System::Object>(this));
}

void UploadHandler::Finalize()
{
    InternalDestroy();
}

void UploadHandler::InternalCreateRaw(morlat::Ref<morlat::Array<uint8_t>> data)
{
    gUploadCreateRawSlot.Get()(this, data.Get());
}

void UploadHandler::InternalDestroy()
{
    gUploadDestroySlot.Get()(this);
}

UploadHandlerRaw::UploadHandlerRaw(morlat::Ref<morlat::Array<uint8_t>> data)
{
    InternalCreateRaw(data);
}

VemroWebRequest::VemroWebRequest()
{
    InternalCreate();
    disposeDownloadHandlerOnDispose = true;
    disposeUploadHandlerOnDispose = true;
}

VemroWebRequest::VemroWebRequest(morlat::Ref<System::String> url) : VemroWebRequest()
{
    set_url(url);
}

VemroWebRequest::VemroWebRequest(morlat::Ref<System::String> url, morlat::Ref<System::String> method)
    : VemroWebRequest()
{
    set_url(url);
    set_method(method);
}

VemroWebRequest::VemroWebRequest(morlat::Ref<System::String> url, morlat::Ref<System::String> method,
                                 morlat::Ref<DownloadHandler> downloadHandler,
                                 morlat::Ref<UploadHandler> uploadHandler)
    : VemroWebRequest(url, method)
{
    set_downloadHandler(downloadHandler);
    set_uploadHandler(uploadHandler);
}

morlat::Ref<VemroWebRequest> VemroWebRequest::Get(morlat::Ref<System::String> uri)
{
    return morlat::New<VemroWebRequest>(uri, MORLAT_LITERAL(u"GET"), morlat::New<DownloadHandlerBuffer>(),
                                        morlat::Ref<UploadHandler>());
}

morlat::Ref<VemroWebRequest> VemroWebRequest::GetAssetBundle(morlat::Ref<System::String> uri)
{
    return GetAssetBundle(uri, 0);
}

morlat::Ref<VemroWebRequest> VemroWebRequest::GetAssetBundle(morlat::Ref<System::String> uri, uint32_t crc)
{
    return morlat::New<VemroWebRequest>(uri, MORLAT_LITERAL(u"GET"),
                                        morlat::New<DownloadHandlerAssetBundle>(uri, crc),
                                        morlat::Ref<UploadHandler>());
}

morlat::Ref<VemroWebRequest> VemroWebRequest::Post(morlat::Ref<System::String> uri,
                                                   morlat::Ref<WWWForm> formData)
{
    auto request = morlat::New<VemroWebRequest>(uri, MORLAT_LITERAL(u"POST"));
    morlat::Ref<morlat::Array<uint8_t>> data;
    if (!formData.IsNull())
    {
        data = formData->get_data();
        if (data->get_Length() == 0)
            data = nullptr;
    }
    request->set_uploadHandler(morlat::New<UploadHandlerRaw>(data));
    request->set_downloadHandler(morlat::New<DownloadHandlerBuffer>());
    if (formData.IsNull())
        return request;
    auto headers = formData->get_headers()->GetEnumerator();
    while (headers->MoveNext())
    {
        const auto header = headers->get_Current();
        request->SetRequestHeader(header.key, header.value);
    }
    return request;
}

morlat::Ref<AsyncOperation> VemroWebRequest::Send()
{
    return As<AsyncOperation>(gRequestBeginSlot.Get()(this));
}

void VemroWebRequest::Abort()
{
    gRequestAbortSlot.Get()(this);
}

void VemroWebRequest::Dispose()
{
    DisposeHandlers();
    InternalDestroy();
    System::GC::SuppressFinalize(morlat::Ref<System::Object>(this));
}

void VemroWebRequest::Finalize()
{
    // A handler the game destroyed itself makes the lookup raise; the request is released all the
    // same, or nothing would ever release it.
    try
    {
        DisposeHandlers();
    }
    catch (const morlat::ThrownBase&)
    {
        InternalDestroy();
        throw;
    }
    InternalDestroy();
}

void VemroWebRequest::DisposeHandlers()
{
    if (disposeDownloadHandlerOnDispose)
    {
        morlat::Ref<DownloadHandler> handler = GetDownloadHandler();
        if (!handler.IsNull())
            handler->Dispose();
    }
    if (disposeUploadHandlerOnDispose)
    {
        morlat::Ref<UploadHandler> handler = GetUploadHandler();
        if (!handler.IsNull())
            handler->Dispose();
    }
}

morlat::Ref<System::String> VemroWebRequest::get_url()
{
    return As<System::String>(gRequestGetUrlSlot.Get()(this));
}

void VemroWebRequest::set_url(morlat::Ref<System::String> value)
{
    morlat::Ref<System::String> url =
        VemroEngineInternal::WebRequestUtils::MakeInitialUrl(value, System::String::New(kLocalUrl));
    gRequestSetUrlSlot.Get()(this, url.Get());
}

void VemroWebRequest::set_method(morlat::Ref<System::String> value)
{
    if (value.IsNull() || value->get_Length() == 0)
        morlat::RaiseNew<System::ArgumentException>(
            MORLAT_LITERAL(u"Cannot set a VemroWebRequest's method to an empty or null string"));
    morlat::Ref<System::String> verb = System::ToUpper(value);
    const std::u16string_view text = verb->View();
    if (text == u"GET")
        InternalSetMethod(VemroWebRequestMethod::Get);
    else if (text == u"POST")
        InternalSetMethod(VemroWebRequestMethod::Post);
    else if (text == u"PUT")
        InternalSetMethod(VemroWebRequestMethod::Put);
    else if (text == u"HEAD")
        InternalSetMethod(VemroWebRequestMethod::Head);
    else
        InternalSetCustomMethod(verb);
}

void VemroWebRequest::InternalSetMethod(VemroWebRequestMethod methodType)
{
    gRequestSetMethodSlot.Get()(this, int32_t(methodType));
}

void VemroWebRequest::InternalSetCustomMethod(morlat::Ref<System::String> customMethodName)
{
    gRequestSetCustomMethodSlot.Get()(this, customMethodName.Get());
}

void VemroWebRequest::SetRequestHeader(morlat::Ref<System::String> name, morlat::Ref<System::String> value)
{
    if (name.IsNull() || name->get_Length() == 0)
        morlat::RaiseNew<System::ArgumentException>(
            MORLAT_LITERAL(u"Cannot set a Request Header with a null or empty name"));
    if (value.IsNull())
        morlat::RaiseNew<System::ArgumentException>(
            MORLAT_LITERAL(u"Cannot set a Request header with a null value"));
    gRequestSetHeaderSlot.Get()(this, name.Get(), value.Get());
}

morlat::Ref<System::String> VemroWebRequest::get_error()
{
    return As<System::String>(gRequestErrorSlot.Get()(this));
}

bool VemroWebRequest::get_isDone()
{
    return gRequestIsDoneSlot.Get()(this);
}

bool VemroWebRequest::get_isError()
{
    return gRequestIsErrorSlot.Get()(this);
}

float VemroWebRequest::get_downloadProgress()
{
    return gRequestProgressSlot.Get()(this);
}

uint64_t VemroWebRequest::get_downloadedBytes()
{
    return gRequestBytesSlot.Get()(this);
}

morlat::Ref<UploadHandler> VemroWebRequest::get_uploadHandler()
{
    return As<UploadHandler>(gRequestGetUploadSlot.Get()(this));
}

void VemroWebRequest::set_uploadHandler(morlat::Ref<UploadHandler> handler)
{
    gRequestSetUploadSlot.Get()(this, handler.Get());
}

morlat::Ref<DownloadHandler> VemroWebRequest::get_downloadHandler()
{
    return As<DownloadHandler>(gRequestGetDownloadSlot.Get()(this));
}

morlat::Ref<DownloadHandler> VemroWebRequest::GetDownloadHandler()
{
    return As<DownloadHandler>(gRequestLookUpDownloadSlot.Get()(this));
}

morlat::Ref<UploadHandler> VemroWebRequest::GetUploadHandler()
{
    return get_uploadHandler();
}

void VemroWebRequest::set_downloadHandler(morlat::Ref<DownloadHandler> handler)
{
    gRequestSetDownloadSlot.Get()(this, handler.Get());
}

void VemroWebRequest::InternalCreate()
{
    gRequestCreateSlot.Get()(this);
}

void VemroWebRequest::InternalDestroy()
{
    gRequestDestroySlot.Get()(this);
}

} // namespace VemroEngine::Networking

MORLAT_DESCRIBE(VemroEngine::Networking::DownloadHandler, r)
{
    r.field("m_Ptr", &DownloadHandler::m_Ptr);
    r.property("data", &DownloadHandler::get_data);
    r.property("text", &DownloadHandler::get_text);
}
MORLAT_DESCRIBE(VemroEngine::Networking::DownloadHandlerBuffer, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Networking::DownloadHandlerAudioClip, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Networking::DownloadHandlerAssetBundle, r)
{
    r.property("assetBundle", &DownloadHandlerAssetBundle::get_assetBundle);
}
MORLAT_DESCRIBE(VemroEngine::Networking::UploadHandler, r)
{
    r.field("m_Ptr", &UploadHandler::m_Ptr);
}
MORLAT_DESCRIBE(VemroEngine::Networking::UploadHandlerRaw, r)
{
    (void)r;
}
MORLAT_DESCRIBE(VemroEngine::Networking::VemroWebRequest, r)
{
    r.field("m_Ptr", &VemroWebRequest::m_Ptr);
    r.field("disposeDownloadHandlerOnDispose", &VemroWebRequest::disposeDownloadHandlerOnDispose);
    r.field("disposeUploadHandlerOnDispose", &VemroWebRequest::disposeUploadHandlerOnDispose);
    r.property("isDone", &VemroWebRequest::get_isDone);
    r.property("error", &VemroWebRequest::get_error);
}
