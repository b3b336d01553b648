#include "ScriptApi/tests/www/DownloadStandIns.h"

#include <cstring>

#include "Platform/morlat/InternalCall.h"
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

const morlat::InternalCallEntry kStandIns[] = {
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
