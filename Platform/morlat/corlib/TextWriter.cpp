#include "Platform/morlat/corlib/TextWriter.h"

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextReader.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

TextWriter::TextWriter() : _newLine(MORLAT_LITERAL(u"\n")) {}

void TextWriter::set_NewLine(Ref<String> value)
{
    _newLine = value.IsNull() ? MORLAT_LITERAL(u"\n") : value;
}

void TextWriter::Write(Ref<String> value)
{
    if (!value.IsNull())
        WriteUnits(value->Chars(), static_cast<size_t>(value->get_Length()));
}

void TextWriter::Write(Ref<Array<char16_t>> buffer, int32_t index, int32_t count)
{
    morlat::corlib::CheckCharBufferRange(buffer, index, count);
    WriteUnits(buffer->Elements() + index, static_cast<size_t>(count));
}

void TextWriter::WriteUnits(const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Write(units[i]);
}

void TextWriter::WriteLine()
{
    Write(_newLine);
}

void TextWriter::WriteFormatted(const Ref<String>& format, const morlat::corlib::FormatArg* args,
                                size_t count)
{
    if (format.IsNull())
        morlat::corlib::RaiseArgumentNull(u"format");
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendCompositeFormat(text, nullptr, format->View(), args, count);
    WriteUnits(text.Data(), text.Size());
}

void TextWriter::Close()
{
    Dispose(true);
}

void TextWriter::Dispose(bool) {}

} // namespace System::IO

namespace morlat::corlib
{

void RaiseWriterClosed()
{
    RaiseObjectDisposed(u"Cannot write to a closed TextWriter.");
}

} // namespace morlat::corlib
