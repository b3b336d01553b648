#pragma once
// System.IO.TextReader: the base of character readers. A line ends at "\n", "\r" or "\r\n", and
// the end is not part of the line; ReadLine gives null once nothing is left. Readers are used by
// one thread at a time.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/String.h"

namespace System::IO
{

class TextReader : public Object, public IDisposable
{
    MORLAT_CLASS(TextReader, Object, "mscorlib", "System.IO", "TextReader")
    MORLAT_INTERFACES(TextReader, IDisposable);

    // The next character without taking it, or -1 at the end.
    virtual int32_t Peek() { return -1; }
    // The next character, or -1 at the end.
    virtual int32_t Read() { return -1; }
    // Up to `count` characters into buffer[index...]; 0 at the end.
    virtual int32_t Read(morlat::Ref<morlat::Array<char16_t>> buffer, int32_t index, int32_t count);
    virtual morlat::Ref<String> ReadLine();
    virtual morlat::Ref<String> ReadToEnd();
    virtual void Close();
    void Dispose() override { Close(); }

protected:
    TextReader() = default;
    virtual void Dispose(bool disposing);
};

} // namespace System::IO

namespace morlat::corlib
{

[[noreturn]] void RaiseReaderClosed(); // "Cannot read from a closed TextReader."
void CheckCharBufferRange(const Ref<Array<char16_t>>& buffer, int32_t index, int32_t count);

} // namespace morlat::corlib
