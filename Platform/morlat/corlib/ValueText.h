#pragma once
// The text of the library's value structs when they travel boxed (composite formatting, a box's
// ToString): GUIDs, dates and time spans.
#include <string_view>

#include "Platform/morlat/corlib/IFormatProvider.h"

namespace morlat::corlib
{

class TextBuffer;

// False, with nothing written, for a box of any other type.
bool AppendLibraryValueText(TextBuffer& out, System::Object* box, std::u16string_view format,
                            System::IFormatProvider* provider);

} // namespace morlat::corlib
