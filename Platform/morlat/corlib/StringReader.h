#pragma once
// System.IO.StringReader: reads the characters of a string, with the line rules of TextReader.
#include "Platform/morlat/corlib/TextReader.h"

namespace System::IO
{

class StringReader final : public TextReader
{
    MORLAT_CLASS(StringReader, TextReader, "mscorlib", "System.IO", "StringReader")

    // Null raises ArgumentNullException.
    explicit StringReader(morlat::Ref<String> s);

    int32_t Peek() override;
    int32_t Read() override;
    int32_t Read(morlat::Ref<morlat::Array<char16_t>> buffer, int32_t index, int32_t count) override;
    morlat::Ref<String> ReadLine() override;
    morlat::Ref<String> ReadToEnd() override;
    using TextReader::Dispose;

    morlat::Ref<String> _s;
    int32_t _pos;

protected:
    void Dispose(bool disposing) override { _s = nullptr; }

private:
    const String& Text();
};

} // namespace System::IO
