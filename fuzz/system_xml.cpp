// Feeds untrusted bytes to XmlDocument's reader, as a configuration file on disk reaches it.
// Only XmlException may come out; a document that loads must save, and its saved form must load
// again and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/system/XmlDocument.h"

using morlat::Ref;
using namespace System::Xml;

namespace
{

Ref<morlat::Array<uint8_t>> SavedXmlBytes(const Ref<XmlDocument>& document)
{
    Ref<XmlWriterSettings> settings = morlat::New<XmlWriterSettings>();
    settings->set_Indent(true);
    Ref<System::IO::MemoryStream> stream = morlat::New<System::IO::MemoryStream>();
    document->Save(XmlWriter::Create(stream, settings));
    return stream->ToArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return morlat_init("Morlat Root Domain") == nullptr ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    Ref<XmlDocument> document = morlat::New<XmlDocument>();
    try
    {
        document->LoadBytes(data, static_cast<int32_t>(size));
    }
    catch (const morlat::Thrown<XmlException>&)
    {
        return 0;
    }
    Ref<morlat::Array<uint8_t>> saved = SavedXmlBytes(document);
    Ref<XmlDocument> again = morlat::New<XmlDocument>();
    again->LoadBytes(saved->Elements(), saved->get_Length());
    Ref<morlat::Array<uint8_t>> resaved = SavedXmlBytes(again);
    if (resaved->get_Length() != saved->get_Length() ||
        std::memcmp(resaved->Elements(), saved->Elements(), size_t(saved->get_Length())) != 0)
        std::abort();
    return 0;
}
