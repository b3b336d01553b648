#pragma once
// A growing UTF-16 buffer for building text on the native side: short texts stay on the stack,
// longer ones move to the heap. Managed code never sees it; it ends as a new managed string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace morlat::corlib
{

class TextBuffer
{
public:
    TextBuffer() noexcept = default;
    ~TextBuffer()
    {
        if (data_ != inline_)
            std::free(data_);
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    size_t Size() const noexcept { return size_; }
    const char16_t* Data() const noexcept { return data_; }
    char16_t* Data() noexcept { return data_; }
    std::u16string_view View() const noexcept { return {data_, size_}; }

    void Append(char16_t c)
    {
        if (size_ == capacity_)
            Grow(1);
        data_[size_++] = c;
    }
    void Append(const char16_t* chars, size_t count)
    {
        if (count > capacity_ - size_)
            Grow(count);
        if (count != 0)
            std::memcpy(data_ + size_, chars, count * sizeof(char16_t));
        size_ += count;
    }
    void Append(std::u16string_view text) { Append(text.data(), text.size()); }
    void Append(const System::String* text)
    {
        if (text != nullptr)
            Append(text->Chars(), static_cast<size_t>(text->get_Length()));
    }
    // ASCII only (digits, signs, exponent letters).
    void AppendAscii(const char* chars, size_t count)
    {
        if (count > capacity_ - size_)
            Grow(count);
        for (size_t i = 0; i < count; ++i)
            data_[size_ + i] = static_cast<char16_t>(static_cast<unsigned char>(chars[i]));
        size_ += count;
    }
    // A non-negative value in decimal, zero-padded on the left to at least minDigits digits.
    void AppendDecimal(int64_t value, size_t minDigits)
    {
        char digits[24];
        size_t n = 0;
        do
        {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (minDigits > n)
            AppendRepeat(u'0', minDigits - n);
        while (n > 0)
            Append(static_cast<char16_t>(digits[--n]));
    }
    void AppendRepeat(char16_t c, size_t count)
    {
        if (count > capacity_ - size_)
            Grow(count);
        for (size_t i = 0; i < count; ++i)
            data_[size_ + i] = c;
        size_ += count;
    }
    // Moves [from, Size()) right by `count` units and fills the gap with `c`.
    void InsertRepeat(size_t from, char16_t c, size_t count)
    {
        if (count > capacity_ - size_)
            Grow(count);
        std::memmove(data_ + from + count, data_ + from, (size_ - from) * sizeof(char16_t));
        for (size_t i = 0; i < count; ++i)
            data_[from + i] = c;
        size_ += count;
    }
    void Truncate(size_t size) noexcept
    {
        if (size < size_)
            size_ = size;
    }

    // A new managed string of the text; raises OutOfMemoryException when the heap is exhausted.
    Ref<System::String> ToManaged() const { return System::String::New(data_, static_cast<int32_t>(size_)); }

private:
    // Managed texts stop at 2^31 - 1 units; a buffer that would pass it raises
    // OutOfMemoryException rather than wrap.
    void Grow(size_t extra);

    static constexpr size_t kInlineUnits = 120;
    char16_t* data_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = kInlineUnits;
    char16_t inline_[kInlineUnits];
};

} // namespace morlat::corlib
