#include "ScriptApi/tests/www/DownloadStandIns.h"

#include <cstring>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/hash/Hash128.h"

namespace DownloadStandIn
{
namespace
{
std::string Text(System::String* text)
{
    return text == nullptr ? "null" : text->ToUtf8();
}

void InitWWW(System::Object*, System::String* url, System::Array* post, System::Array* headers)
{
    std::string line = "InitWWW(" + Text(url) + ",";
    if (post == nullptr)
        line += "null";
    else
    {
        auto* bytes = static_cast<morlat::Array<uint8_t>*>(post);
        line.append(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->get_Length()));
    }
    line += ",";
    if (headers == nullptr)
        line += "null";
    else
    {
        auto* texts = static_cast<morlat::Array<morlat::Ref<System::String>>*>(headers);
        for (int64_t i = 0; i < texts->get_Length(); ++i)
            line += (i > 0 ? "|" : "") + Text((*texts)[i].Get());
    }
    Recorded().calls.push_back(line + ")");
}

// The engine's hash holds the managed one's four words in memory order.
void CachedWWW(System::Object*, System::String* url, ::Hash128* hash, uint32_t crc)
{
    uint32_t words[4];
    std::memcpy(words, hash->u64, sizeof(words));
    Recorded().calls.push_back("CachedWWW(" + Text(url) + "," + std::to_string(words[0]) + "," +
                               std::to_string(words[1]) + "," + std::to_string(words[2]) + "," +
                               std::to_string(words[3]) + "," + std::to_string(crc) + ")");
}

void DestroyWWW(System::Object*, bool) {}

bool IsDone(System::Object*)
{
    return Recorded().done;
}

System::String* ResponseHeaders(System::Object*)
{
    if (Recorded().nullHeaders)
        return nullptr;
    return System::String::FromUtf8(Recorded().headers).Get();
}

System::Array* Bytes(System::Object*)
{
    const std::string& body = Recorded().body;
    auto bytes = morlat::Array<uint8_t>::New(int64_t(body.size()));
    if (!body.empty())
        std::memcpy(bytes->Elements(), body.data(), body.size());
    return bytes.Get();
}

int32_t RandomRangeInt(int32_t min, int32_t)
{
    State& state = Recorded();
    return state.nextDraw < state.draws.size() ? state.draws[state.nextDraw++] : min;
}

void InternalLog(int32_t, System::String* message, System::Object*)
{
    Recorded().logged.push_back(Text(message));
}

void Record(std::string line)
{
    Recorded().calls.push_back(std::move(line));
}

std::string Payload(System::Array* data)
{
    if (data == nullptr)
        return "null";
    auto* bytes = static_cast<morlat::Array<uint8_t>*>(data);
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->get_Length()));
}

void RequestCreate(System::Object*)
{
    Record("Create");
}
void RequestDestroy(System::Object*)
{
    Record("Destroy");
}
void SetUrl(System::Object*, System::String* url)
{
    Record("SetUrl(" + Text(url) + ")");
}
void SetMethod(System::Object*, int32_t verb)
{
    Record("SetMethod(" + std::to_string(verb) + ")");
}
void SetCustomMethod(System::Object*, System::String* verb)
{
    Record("SetCustomMethod(" + Text(verb) + ")");
}
void SetHeader(System::Object*, System::String* name, System::String* value)
{
    Record("SetHeader(" + Text(name) + "," + Text(value) + ")");
}
System::Object* GetUpload(System::Object*)
{
    Record("GetUploadHandler");
    return Recorded().uploadHandler;
}
System::Object* GetDownload(System::Object*)
{
    Record("GetDownloadHandler");
    return Recorded().downloadHandler;
}
void SetUpload(System::Object*, System::Object* handler)
{
    Record(std::string("SetUpload(") +
           (handler ? morlat_class_get_name(morlat_object_get_class(handler)) : "null") + ")");
}
void SetDownload(System::Object*, System::Object* handler)
{
    Record(std::string("SetDownload(") +
           (handler ? morlat_class_get_name(morlat_object_get_class(handler)) : "null") + ")");
}
void CreateBuffer(System::Object*)
{
    Record("CreateBuffer");
}
void CreateBundle(System::Object*, System::String* url, uint32_t crc)
{
    Record("CreateBundle(" + Text(url) + "," + std::to_string(crc) + ")");
}
void CreateAudioClip(System::Object*, System::String* url, int32_t type)
{
    Record("CreateAudioClip(" + Text(url) + "," + std::to_string(type) + ")");
}
System::Array* AudioData(System::Object*)
{
    Record("AudioData");
    return nullptr;
}
void DestroyDownload(System::Object*)
{
    Record("DestroyDownloadHandler");
}
void CreateRaw(System::Object*, System::Array* data)
{
    Record("CreateRaw(" + Payload(data) + ")");
}
void DestroyUpload(System::Object*)
{
    Record("DestroyUploadHandler");
}

const morlat::InternalCallEntry kStandIns[] = {
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalCreate", &RequestCreate),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalDestroy", &RequestDestroy),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetUrl", &SetUrl),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetMethod", &SetMethod),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetCustomMethod", &SetCustomMethod),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::InternalSetRequestHeader", &SetHeader),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::GetUploadHandler", &GetUpload),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::GetDownloadHandler", &GetDownload),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::set_uploadHandler", &SetUpload),
    morlat::InternalCall("VemroEngine.Networking.VemroWebRequest::set_downloadHandler", &SetDownload),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalCreateBuffer", &CreateBuffer),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalCreateAssetBundle", &CreateBundle),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandler::InternalDestroy", &DestroyDownload),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip",
                         &CreateAudioClip),
    morlat::InternalCall("VemroEngine.Networking.DownloadHandlerAudioClip::InternalGetData", &AudioData),
    morlat::InternalCall("VemroEngine.Networking.UploadHandler::InternalCreateRaw", &CreateRaw),
    morlat::InternalCall("VemroEngine.Networking.UploadHandler::InternalDestroy", &DestroyUpload),
    morlat::InternalCall("VemroEngine.WWW::InitWWW", &InitWWW),
    morlat::InternalCall("VemroEngine.WWW::INTERNAL_CALL_WWW", &CachedWWW),
    morlat::InternalCall("VemroEngine.WWW::DestroyWWW", &DestroyWWW),
    morlat::InternalCall("VemroEngine.WWW::get_isDone", &IsDone),
    morlat::InternalCall("VemroEngine.WWW::get_responseHeadersString", &ResponseHeaders),
    morlat::InternalCall("VemroEngine.WWW::get_bytes", &Bytes),
    morlat::InternalCall("VemroEngine.Random::RandomRangeInt", &RandomRangeInt),
    morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_Log", &InternalLog),
};
} // namespace

State& Recorded()
{
    static State state;
    return state;
}

void Reset()
{
    Recorded() = State();
}

void RegisterAll()
{
    morlat::RegisterInternalCalls(kStandIns, sizeof(kStandIns) / sizeof(kStandIns[0]));
}

} // namespace DownloadStandIn
