#include "ScriptApi/WWW.h"

#include "Runtime/core/hash/Hash128.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ValueTypes.h"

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
}
