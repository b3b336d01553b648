#include "Platform/morlat/corlib/TextReader.h"

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

int32_t TextReader::Read(Ref<Array<char16_t>> buffer, int32_t index, int32_t count)
{
    morlat::corlib::CheckCharBufferRange(buffer, index, count);
    int32_t n = 0;
    while (n < count)
    {
        const int32_t c = Read();
        if (c < 0)
            break;
        buffer->Elements()[index + n++] = static_cast<char16_t>(c);
    }
    return n;
}

Ref<String> TextReader::ReadLine()
{
    morlat::corlib::TextBuffer line;
    while (true)
    {
        const int32_t c = Read();
        if (c < 0)
            return line.Size() == 0 ? Ref<String>() : line.ToManaged();
        if (c == u'\n')
            return line.ToManaged();
        if (c == u'\r')
        {
            if (Peek() == u'\n')
                Read();
            return line.ToManaged();
        }
        line.Append(static_cast<char16_t>(c));
    }
}

Ref<String> TextReader::ReadToEnd()
{
    morlat::corlib::TextBuffer text;
    for (int32_t c = Read(); c >= 0; c = Read())
        text.Append(static_cast<char16_t>(c));
    return text.ToManaged();
}

void TextReader::Close()
{
    Dispose(true);
}

void TextReader::Dispose(bool) {}

} // namespace System::IO

namespace morlat::corlib
{

void RaiseReaderClosed()
{
    RaiseObjectDisposed(u"Cannot read from a closed TextReader.");
}

void CheckCharBufferRange(const Ref<Array<char16_t>>& buffer, int32_t index, int32_t count)
{
    if (buffer.IsNull())
        RaiseArgumentNull(u"buffer");
    if (index < 0)
        RaiseArgumentOutOfRange(u"index", u"Non-negative number required.");
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    if (buffer->get_Length() - index < count)
        RaiseArgument(
            u"Offset and length were out of bounds for the array or count is greater than the number of "
            u"elements from index to the end of the source collection.",
            nullptr);
}

} // namespace morlat::corlib
