// Feeds untrusted text to URI parsing and reference resolution, as a web request's address and a
// server's redirect reach them. Up to the first 0 byte the input is the base, after it the
// reference, both UTF-8. Only UriFormatException may come out, and every absolute form the
// library gives must parse again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/system/Uri.h"

using morlat::Ref;
using System::Uri;

namespace
{

void CheckUriReadsBack(const Ref<Uri>& uri)
{
    Ref<System::String> text = uri->get_AbsoluteUri();
    Ref<Uri> again = morlat::New<Uri>(text);
    if (!System::String::Equals(again->get_AbsoluteUri().Get(), text.Get()))
        std::abort();
    uri->ToString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return morlat_init("Morlat Root Domain") == nullptr ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string_view baseText = input.substr(0, split);
    std::string_view referenceText =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    Ref<Uri> base;
    try
    {
        base = morlat::New<Uri>(System::String::FromUtf8(baseText));
        CheckUriReadsBack(base);
    }
    catch (const morlat::Thrown<System::UriFormatException>&)
    {
        return 0;
    }
    try
    {
        Ref<Uri> reference =
            morlat::New<Uri>(System::String::FromUtf8(referenceText), System::UriKind::RelativeOrAbsolute);
        Ref<Uri> resolved = morlat::New<Uri>(base, reference);
        CheckUriReadsBack(resolved);
    }
    catch (const morlat::Thrown<System::UriFormatException>&)
    {
    }
    return 0;
}
