#include "ScriptApi/WebRequest.h"

#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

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
WrapperSlot<void (*)(Self, int32_t)>
    gRequestSetMethodSlot("VemroEngine.Networking.VemroWebRequest::InternalSetMethod(System.Int32)");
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

morlat::Ref<morlat::Array<uint8_t>> DownloadHandlerBuffer::get_data()
{
    return As<morlat::Array<uint8_t>>(gBufferDataSlot.Get()(this));
}

morlat::Ref<System::String> DownloadHandlerBuffer::get_text()
{
    return As<System::String>(gBufferTextSlot.Get()(this));
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(morlat::Ref<System::String> url, uint32_t crc)
{
    InternalCreateAssetBundle(url, crc);
}

morlat::Ref<VemroEngine::Object> DownloadHandlerAssetBundle::get_assetBundle()
{
    return As<VemroEngine::Object>(gBundleGetSlot.Get()(this));
}

void UploadHandler::Dispose()
{
    InternalDestroy();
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
}

VemroWebRequest::VemroWebRequest(morlat::Ref<System::String> url)
{
    InternalCreate();
    set_url(url);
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
    InternalDestroy();
}

void VemroWebRequest::Finalize()
{
    InternalDestroy();
}

morlat::Ref<System::String> VemroWebRequest::get_url()
{
    return As<System::String>(gRequestGetUrlSlot.Get()(this));
}

void VemroWebRequest::set_url(morlat::Ref<System::String> url)
{
    gRequestSetUrlSlot.Get()(this, url.Get());
}

void VemroWebRequest::set_method(int32_t method)
{
    gRequestSetMethodSlot.Get()(this, method);
}

void VemroWebRequest::SetCustomMethod(morlat::Ref<System::String> method)
{
    gRequestSetCustomMethodSlot.Get()(this, method.Get());
}

void VemroWebRequest::SetRequestHeader(morlat::Ref<System::String> name, morlat::Ref<System::String> value)
{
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
}
MORLAT_DESCRIBE(VemroEngine::Networking::DownloadHandlerBuffer, r)
{
    r.property("text", &DownloadHandlerBuffer::get_text);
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
    r.property("isDone", &VemroWebRequest::get_isDone);
    r.property("error", &VemroWebRequest::get_error);
}
