#include "Platform/morlat/corlib/StringWriter.h"

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System::IO
{

using morlat::Ref;

StringWriter::StringWriter() : StringWriter(morlat::New<Text::StringBuilder>()) {}

StringWriter::StringWriter(Ref<Text::StringBuilder> sb)
{
    if (sb.IsNull())
        morlat::corlib::RaiseArgumentNull(u"sb");
    _sb = sb;
    _isOpen = true;
}

Ref<Text::Encoding> StringWriter::get_Encoding()
{
    static Text::Encoding* const encoding = []
    {
        Ref<Text::Encoding> e = morlat::New<Text::UnicodeEncoding>(false, false);
        morlat_gchandle_new(e.Get(), false);
        return e.Get();
    }();
    return Ref<Text::Encoding>(encoding);
}

void StringWriter::Write(char16_t value)
{
    if (!_isOpen)
        morlat::corlib::RaiseWriterClosed();
    _sb->Append(value);
}

void StringWriter::Write(Ref<String> value)
{
    if (!_isOpen)
        morlat::corlib::RaiseWriterClosed();
    _sb->Append(value);
}

void StringWriter::WriteUnits(const char16_t* units, size_t count)
{
    if (!_isOpen)
        morlat::corlib::RaiseWriterClosed();
    _sb->Append(String::New(units, static_cast<int32_t>(count)));
}

} // namespace System::IO
