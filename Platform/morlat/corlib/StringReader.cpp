#include "Platform/morlat/corlib/StringReader.h"

#include <cstring>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

StringReader::StringReader(Ref<String> s)
{
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    _s = s;
}

const String& StringReader::Text()
{
    if (_s.IsNull())
        morlat::corlib::RaiseReaderClosed();
    return *_s.Get();
}

int32_t StringReader::Peek()
{
    const String& s = Text();
    return _pos < s.get_Length() ? s.Chars()[_pos] : -1;
}

int32_t StringReader::Read()
{
    const String& s = Text();
    return _pos < s.get_Length() ? s.Chars()[_pos++] : -1;
}

int32_t StringReader::Read(Ref<Array<char16_t>> buffer, int32_t index, int32_t count)
{
    morlat::corlib::CheckCharBufferRange(buffer, index, count);
    const String& s = Text();
    int32_t n = s.get_Length() - _pos;
    if (n > count)
        n = count;
    if (n <= 0)
        return 0;
    std::memcpy(buffer->Elements() + index, s.Chars() + _pos, static_cast<size_t>(n) * sizeof(char16_t));
    _pos += n;
    return n;
}

Ref<String> StringReader::ReadLine()
{
    const String& s = Text();
    const int32_t length = s.get_Length();
    if (_pos >= length)
        return nullptr;
    const char16_t* chars = s.Chars();
    int32_t end = _pos;
    while (end < length && chars[end] != u'\r' && chars[end] != u'\n')
        ++end;
    Ref<String> line = String::New(chars + _pos, end - _pos);
    _pos = end;
    if (_pos < length)
    {
        if (chars[_pos] == u'\r' && _pos + 1 < length && chars[_pos + 1] == u'\n')
            ++_pos;
        ++_pos;
    }
    return line;
}

Ref<String> StringReader::ReadToEnd()
{
    const String& s = Text();
    Ref<String> rest = _pos == 0 ? _s : String::New(s.Chars() + _pos, s.get_Length() - _pos);
    _pos = s.get_Length();
    return rest;
}

} // namespace System::IO
