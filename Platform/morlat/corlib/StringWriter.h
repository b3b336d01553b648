#pragma once
// System.IO.StringWriter: writes into a StringBuilder; its encoding is UTF-16 without a mark.
#include "Platform/morlat/corlib/StringBuilder.h"
#include "Platform/morlat/corlib/TextWriter.h"

namespace System::IO
{

class StringWriter final : public TextWriter
{
    MORLAT_CLASS(StringWriter, TextWriter, "mscorlib", "System.IO", "StringWriter")

    StringWriter();
    // Null raises ArgumentNullException.
    explicit StringWriter(morlat::Ref<Text::StringBuilder> sb);

    morlat::Ref<Text::Encoding> get_Encoding() override;
    morlat::Ref<Text::StringBuilder> GetStringBuilder() { return _sb; }

    using TextWriter::Write;
    void Write(char16_t value) override;
    void Write(morlat::Ref<String> value) override;
    morlat::Ref<String> ToString() override { return _sb->ToString(); }
    using TextWriter::Dispose;

    morlat::Ref<Text::StringBuilder> _sb;
    bool _isOpen;

protected:
    void Dispose(bool disposing) override { _isOpen = false; }
    void WriteUnits(const char16_t* units, size_t count) override;
};

} // namespace System::IO
