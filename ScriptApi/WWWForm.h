#pragma once
// A request body built field by field: URL-encoded while it holds only text fields, multipart as
// soon as one binary field is added. Its four lists grow together, one entry per field; `data`
// and `headers` are made afresh at every read. The boundary is 40 random digits and letters
// drawn from the engine's random generator. Main thread (the random draw).
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/List.h"

namespace VemroEngine
{

class WWWForm final : public System::Object
{
    MORLAT_CLASS(WWWForm, System::Object, "VemroEngine.dll", "VemroEngine", "WWWForm")
    MORLAT_MEMBERS(WWWForm);
    using Bytes = morlat::Array<uint8_t>;
    using Headers =
        System::Collections::Generic::Dictionary<morlat::Ref<System::String>, morlat::Ref<System::String>>;

    WWWForm();

    void AddField(morlat::Ref<System::String> fieldName, morlat::Ref<System::String> value);
    // A null encoding raises NullReferenceException and adds nothing.
    void AddField(morlat::Ref<System::String> fieldName, morlat::Ref<System::String> value,
                  morlat::Ref<System::Text::Encoding> e);
    // A missing file name or type is chosen by whether the contents are a PNG image. Null
    // contents raise NullReferenceException and add nothing (the form is multipart from then on).
    void AddBinaryData(morlat::Ref<System::String> fieldName, morlat::Ref<Bytes> contents,
                       morlat::Ref<System::String> fileName, morlat::Ref<System::String> mimeType);

    morlat::Ref<Headers> get_headers();
    morlat::Ref<Bytes> get_data();

    morlat::Ref<System::Collections::Generic::List<morlat::Ref<Bytes>>> formData;
    morlat::Ref<System::Collections::Generic::List<morlat::Ref<System::String>>> fieldNames;
    morlat::Ref<System::Collections::Generic::List<morlat::Ref<System::String>>> fileNames;
    morlat::Ref<System::Collections::Generic::List<morlat::Ref<System::String>>> types;
    morlat::Ref<Bytes> boundary; // 40 ASCII digits and letters
    bool containsFiles;
};

} // namespace VemroEngine
