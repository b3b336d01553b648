#pragma once
// System.IO.TextWriter: the base of character writers. Numbers, booleans and objects are written
// as their default text in the current culture, and the composite forms take the formats of
// System::Format. Lines end with NewLine, "\n" unless set otherwise. Writers are used by one
// thread at a time.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Format.h"

namespace System::IO
{

class TextWriter : public Object, public IDisposable
{
    MORLAT_CLASS(TextWriter, Object, "mscorlib", "System.IO", "TextWriter")
    MORLAT_INTERFACES(TextWriter, IDisposable);

    virtual morlat::Ref<Text::Encoding> get_Encoding() = 0;
    morlat::Ref<String> get_NewLine() { return _newLine; }
    // Null restores "\n".
    void set_NewLine(morlat::Ref<String> value);

    virtual void Write(char16_t value) = 0;
    // Null writes nothing.
    virtual void Write(morlat::Ref<String> value);
    virtual void Write(morlat::Ref<morlat::Array<char16_t>> buffer, int32_t index, int32_t count);
    // Numbers, booleans and objects: their default text.
    template <class T>
    void Write(const T& value)
    {
        morlat::corlib::TextBuffer text;
        morlat::corlib::FormatArg(value).AppendTo(text, {}, nullptr);
        WriteUnits(text.Data(), text.Size());
    }
    template <class A0, class... A>
    void Write(morlat::Ref<String> format, const A0& arg0, const A&... args)
    {
        const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(arg0),
                                                  morlat::corlib::FormatArg(args)...};
        WriteFormatted(format, list, 1 + sizeof...(A));
    }

    virtual void WriteLine();
    void WriteLine(char16_t value)
    {
        Write(value);
        WriteLine();
    }
    void WriteLine(morlat::Ref<String> value)
    {
        Write(value);
        WriteLine();
    }
    template <class T>
    void WriteLine(const T& value)
    {
        Write(value);
        WriteLine();
    }
    template <class A0, class... A>
    void WriteLine(morlat::Ref<String> format, const A0& arg0, const A&... args)
    {
        Write(format, arg0, args...);
        WriteLine();
    }

    virtual void Flush() {}
    virtual void Close();
    void Dispose() override { Close(); }

    morlat::Ref<String> _newLine;

protected:
    TextWriter();
    virtual void Dispose(bool disposing);
    // Writes text that is not a managed string; the base writes character by character.
    virtual void WriteUnits(const char16_t* units, size_t count);

private:
    void WriteFormatted(const morlat::Ref<String>& format, const morlat::corlib::FormatArg* args,
                        size_t count);
};

} // namespace System::IO

namespace morlat::corlib
{

[[noreturn]] void RaiseWriterClosed(); // "Cannot write to a closed TextWriter."

} // namespace morlat::corlib
