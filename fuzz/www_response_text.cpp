// Reads server input as a script's download does: the response header block parsed into its
// dictionary, the text encoding chosen from its charset (iconv's sets too), and the body decoded
// with it. The input is the header block, a NUL byte, then the body. Parsing must never raise for
// a text; every key must be found again in lower case when it is ASCII; decoding must give a text.
//
// Seeds come from our writers: VEMRO_WWW_RESPONSE_TEXT_SEEDS=<folder> fuzz_www_response_text
// writes them into the folder and exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"

namespace
{
using VemroEngine::WWW;

// An unknown charset is logged; the fuzzer has no engine log to take it.
void IgnoreLog(int32_t, System::String*, System::Object*) {}
// The form's boundary draws; any value in range makes a valid boundary.
int32_t FirstOfRange(int32_t min, int32_t)
{
    return min;
}
const morlat::InternalCallEntry kStandIns[] = {
    morlat::InternalCall("VemroEngine.DebugLogHandler::Internal_Log", &IgnoreLog),
    morlat::InternalCall("VemroEngine.Random::RandomRangeInt", &FirstOfRange),
};

void WriteSeed(const std::string& path, const std::string& headers,
               const morlat::Ref<morlat::Array<uint8_t>>& body)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(headers.data(), 1, headers.size(), file);
        std::fputc(0, file);
        std::fwrite(body->Elements(), 1, size_t(body->get_Length()), file);
        std::fclose(file);
    }
}

// Response heads around the content types our own forms send, with bodies in the encodings they
// name.
void WriteSeeds(const char* folder)
{
    using System::Text::Encoding;
    auto form = morlat::New<VemroEngine::WWWForm>();
    form->AddField(System::String::FromUtf8("이름"), System::String::FromUtf8("홍길동"));
    auto text = System::String::FromUtf8("홍길동 home run");
    const std::string status = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nset-cookie: b=2\r\n";
    morlat::Ref<System::String> urlEncoded;
    form->get_headers()->TryGetValue(System::String::FromUtf8("Content-Type"), urlEncoded);
    WriteSeed(std::string(folder) + "/form.txt", status + "Content-Type: " + urlEncoded->ToUtf8() + "\r\n",
              form->get_data());
    WriteSeed(std::string(folder) + "/utf16.txt",
              status + "Content-Type: text/plain; charset='utf-16'; x\r\n",
              Encoding::get_Unicode()->GetBytes(text));
    WriteSeed(std::string(folder) + "/latin1.txt", "Content-type: text/html; CHARSET=\"iso-8859-1\"",
              Encoding::GetEncoding(System::String::FromUtf8("iso-8859-1"))->GetBytes(text));
    // Sets the class library converts through iconv, one of them stateful.
    WriteSeed(std::string(folder) + "/euckr.txt", status + "Content-Type: text/html; charset=euc-kr\r\n",
              Encoding::GetEncoding(System::String::FromUtf8("euc-kr"))->GetBytes(text));
    WriteSeed(std::string(folder) + "/iso2022kr.txt",
              status + "Content-Type: text/plain; charset=ISO-2022-KR\r\n",
              Encoding::GetEncoding(System::String::FromUtf8("iso-2022-kr"))->GetBytes(text));
    form->AddBinaryData(System::String::FromUtf8("photo"), Encoding::get_UTF8()->GetBytes(text), nullptr,
                        nullptr);
    morlat::Ref<System::String> multipart;
    form->get_headers()->TryGetValue(System::String::FromUtf8("Content-Type"), multipart);
    WriteSeed(std::string(folder) + "/multipart.txt",
              status + "Content-Type: " + multipart->ToUtf8() + "\r\n", form->get_data());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        std::abort();
    VemroEngine::RegisterScriptApiClasses();
    morlat::RegisterInternalCalls(kStandIns, sizeof(kStandIns) / sizeof(kStandIns[0]));
    if (const char* folder = std::getenv("VEMRO_WWW_RESPONSE_TEXT_SEEDS"))
    {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t headerSize = nul == nullptr ? size : size_t(nul - data);
    const size_t bodyOffset = nul == nullptr ? size : headerSize + 1;
    morlat::Ref<WWW::Headers> headers =
        WWW::ParseHTTPHeaderString(System::String::FromUtf8(reinterpret_cast<const char*>(data), headerSize));
    auto keys = headers->GetEnumerator();
    while (keys->MoveNext())
    {
        // An ASCII key is found again in lower case; casing beyond ASCII is the culture's business.
        morlat::Ref<System::String> key = keys->get_Current().key;
        bool ascii = true;
        for (char16_t c : key->View())
            ascii = ascii && c < 0x80;
        morlat::Ref<System::String> value;
        if (ascii && !headers->TryGetValue(System::ToLowerInvariant(key), value))
            __builtin_trap();
    }
    auto body = morlat::Array<uint8_t>::New(int64_t(size - bodyOffset));
    if (size > bodyOffset)
        std::memcpy(body->Elements(), data + bodyOffset, size - bodyOffset);
    morlat::Ref<System::String> text = WWW::TextEncodingFor(headers)->GetString(body, 0, body->get_Length());
    if (text.IsNull())
        __builtin_trap();
    return 0;
}
