#include "Platform/morlat/corlib/TextBuffer.h"

#include <limits>

namespace morlat::corlib
{

void TextBuffer::Grow(size_t extra)
{
    constexpr size_t kMaxUnits = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (extra > kMaxUnits || size_ > kMaxUnits - extra)
        RaiseOutOfMemory();
    size_t wanted = size_ + extra;
    size_t capacity = capacity_ * 2;
    if (capacity < wanted)
        capacity = wanted;
    if (capacity > kMaxUnits)
        capacity = kMaxUnits;
    char16_t* data;
    if (data_ == inline_)
    {
        data = static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t)));
        if (data != nullptr)
            std::memcpy(data, inline_, size_ * sizeof(char16_t));
    }
    else
    {
        data = static_cast<char16_t*>(std::realloc(data_, capacity * sizeof(char16_t)));
    }
    if (data == nullptr)
        RaiseOutOfMemory();
    data_ = data;
    capacity_ = capacity;
}

} // namespace morlat::corlib
