#include "ScriptApi/WWWForm.h"

#include <cstring>
#include <string>

#include "Platform/morlat/Exception.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/WWWTranscoder.h"

namespace VemroEngine
{
namespace
{
using System::Text::Encoding;

// A growing body; written out as one managed array at the end.
class Body
{
public:
    Body() { m_Bytes.reserve(1024); }
    void Ascii(const char* text)
    {
        m_Bytes.append(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    void Write(const morlat::Ref<morlat::Array<uint8_t>>& bytes)
    {
        m_Bytes.append(bytes->Elements(), size_t(bytes->get_Length()));
    }
    morlat::Ref<morlat::Array<uint8_t>> ToArray() const
    {
        auto array = morlat::Array<uint8_t>::New(int64_t(m_Bytes.size()));
        if (!m_Bytes.empty())
            std::memcpy(array->Elements(), m_Bytes.data(), m_Bytes.size());
        return array;
    }

private:
    std::basic_string<uint8_t> m_Bytes;
};

bool IsPng(const morlat::Ref<morlat::Array<uint8_t>>& contents)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return contents->get_Length() > 8 && std::memcmp(contents->Elements(), kSignature, 8) == 0;
}

// A multipart name as it goes into a header: its UTF-8 bytes, or an RFC 2047 Q-encoded word when
// it is not plain ASCII or could be read as one.
morlat::Ref<morlat::Array<uint8_t>> HeaderName(const morlat::Ref<System::String>& name)
{
    morlat::Ref<Encoding> utf8 = Encoding::get_UTF8();
    const bool looksEncoded = name->ToUtf8().find("=?") != std::string::npos;
    if (!WWWTranscoder::SevenBitClean(name, utf8) || looksEncoded)
    {
        const std::string word = "=?" + utf8->get_HeaderName()->ToUtf8() + "?Q?" +
                                 WWWTranscoder::QPEncode(name, utf8)->ToUtf8() + "?=";
        return utf8->GetBytes(System::String::FromUtf8(word));
    }
    return utf8->GetBytes(name);
}
} // namespace

WWWForm::WWWForm()
    : formData(morlat::New<System::Collections::Generic::List<morlat::Ref<Bytes>>>()),
      fieldNames(morlat::New<System::Collections::Generic::List<morlat::Ref<System::String>>>()),
      fileNames(morlat::New<System::Collections::Generic::List<morlat::Ref<System::String>>>()),
      types(morlat::New<System::Collections::Generic::List<morlat::Ref<System::String>>>()),
      boundary(Bytes::New(40)), containsFiles(false)
{
    for (int32_t i = 0; i < 40; ++i)
    {
        int32_t r = Random::Range(48, 110);
        if (r > 57)
            r += 7; // past the digits, the upper-case letters
        if (r > 90)
            r += 6; // past those, the lower-case letters
        (*boundary)[i] = uint8_t(r);
    }
}

void WWWForm::AddField(morlat::Ref<System::String> fieldName, morlat::Ref<System::String> value)
{
    AddField(fieldName, value, Encoding::get_UTF8());
}

void WWWForm::AddField(morlat::Ref<System::String> fieldName, morlat::Ref<System::String> value,
                       morlat::Ref<System::Text::Encoding> e)
{
    // Everything that can raise comes before the first list grows, so the lists stay in step.
    morlat::Ref<Bytes> bytes = e->GetBytes(value);
    const std::string type = "text/plain; charset=\"" + e->get_WebName()->ToUtf8() + "\"";
    fieldNames->Add(fieldName);
    fileNames->Add(nullptr);
    formData->Add(bytes);
    types->Add(System::String::FromUtf8(type));
}

void WWWForm::AddBinaryData(morlat::Ref<System::String> fieldName, morlat::Ref<Bytes> contents,
                            morlat::Ref<System::String> fileName, morlat::Ref<System::String> mimeType)
{
    containsFiles = true;
    const bool png = IsPng(contents);
    if (fileName.IsNull())
        fileName = System::String::FromUtf8(fieldName->ToUtf8() + (png ? ".png" : ".dat"));
    if (mimeType.IsNull())
        mimeType = System::String::FromUtf8(png ? "image/png" : "application/octet-stream");
    fieldNames->Add(fieldName);
    fileNames->Add(fileName);
    formData->Add(contents);
    types->Add(mimeType);
}

morlat::Ref<WWWForm::Headers> WWWForm::get_headers()
{
    auto headers = morlat::New<Headers>();
    if (containsFiles)
    {
        const std::string type =
            "multipart/form-data; boundary=\"" + Encoding::get_UTF8()->GetString(boundary)->ToUtf8() + "\"";
        headers->set_Item(MORLAT_LITERAL(u"Content-Type"), System::String::FromUtf8(type));
    }
    else
        headers->set_Item(MORLAT_LITERAL(u"Content-Type"),
                          MORLAT_LITERAL(u"application/x-www-form-urlencoded"));
    return headers;
}

morlat::Ref<morlat::Array<uint8_t>> WWWForm::get_data()
{
    morlat::Ref<Encoding> utf8 = Encoding::get_UTF8();
    Body body;
    const int32_t count = fieldNames->get_Count();
    if (!containsFiles)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                body.Ascii("&");
            body.Write(WWWTranscoder::URLEncode(utf8->GetBytes(fieldNames->get_Item(i))));
            body.Ascii("=");
            body.Write(WWWTranscoder::URLEncode(formData->get_Item(i)));
        }
        return body.ToArray();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        body.Ascii("\r\n--");
        body.Write(boundary);
        body.Ascii("\r\nContent-Type: ");
        body.Write(utf8->GetBytes(types->get_Item(i)));
        body.Ascii("\r\nContent-Disposition: form-data; name=\"");
        body.Write(HeaderName(fieldNames->get_Item(i)));
        body.Ascii("\"");
        morlat::Ref<System::String> fileName = fileNames->get_Item(i);
        if (!fileName.IsNull())
        {
            body.Ascii("; filename=\"");
            body.Write(HeaderName(fileName));
            body.Ascii("\"");
        }
        body.Ascii("\r\n\r\n");
        body.Write(formData->get_Item(i));
    }
    body.Ascii("\r\n--");
    body.Write(boundary);
    body.Ascii("--\r\n");
    return body.ToArray();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::WWWForm, r)
{
    r.field("formData", &WWWForm::formData);
    r.field("fieldNames", &WWWForm::fieldNames);
    r.field("fileNames", &WWWForm::fileNames);
    r.field("types", &WWWForm::types);
    r.field("boundary", &WWWForm::boundary);
    r.field("containsFiles", &WWWForm::containsFiles);
    r.property("headers", &WWWForm::get_headers);
    r.property("data", &WWWForm::get_data);
}
