#include "Platform/morlat/String.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/Exception.h"

namespace System
{
static_assert(sizeof(String) == 24, "header, 32-bit length, padding");
}

namespace morlat
{

struct StringAccess
{
    static void SetLength(System::String* s, int32_t length) noexcept { s->length_ = length; }
};

namespace
{

size_t StringBytes(int32_t length) noexcept
{
    return System::String::kCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
}

System::String* ConstructString(void* memory, int32_t length) noexcept
{
    Class* klass = System::String::StaticClass();
    ConstructingClassScope scope(klass);
    klass->rawConstruct(memory);
    auto* s = static_cast<System::String*>(memory);
    StringAccess::SetLength(s, length);
    return s;
}

struct InternTable
{
    std::mutex mutex;
    std::unordered_map<std::u16string_view, System::String*> strings;
};

InternTable& Interned() noexcept
{
    static InternTable* table = new InternTable;
    return *table;
}

} // namespace

System::String* AllocateString(int32_t length) noexcept
{
    if (length < 0 || length > (1 << 30))
        return nullptr;
    size_t bytes = StringBytes(length);
    void* memory = GC_MALLOC_ATOMIC(bytes);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, bytes);
    return ConstructString(memory, length);
}

System::String* StringFromUtf8(const char* utf8, size_t byteCount) noexcept
{
    if (utf8 == nullptr)
        byteCount = 0;
    if (byteCount > (size_t(1) << 30))
        return nullptr;
    // One unit per byte at most; decode on the stack when short.
    char16_t stackUnits[512];
    std::unique_ptr<char16_t[]> heapUnits;
    char16_t* units = stackUnits;
    if (byteCount > 512)
    {
        heapUnits.reset(new (std::nothrow) char16_t[byteCount]);
        if (!heapUnits)
            return nullptr;
        units = heapUnits.get();
    }
    size_t count = Utf8ToUtf16(utf8, byteCount, units);
    System::String* s = AllocateString(static_cast<int32_t>(count));
    if (s != nullptr && count != 0)
        std::memcpy(s->MutableChars(), units, count * sizeof(char16_t));
    return s;
}

System::String* InternString(const char16_t* chars, size_t length) noexcept
{
    InternTable& table = Interned();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.strings.find(std::u16string_view(chars, length));
    if (it != table.strings.end())
        return it->second;
    // Interned strings live for the process: uncollectable and unscanned.
    size_t bytes = StringBytes(static_cast<int32_t>(length));
    void* memory = GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, bytes);
    System::String* s = ConstructString(memory, static_cast<int32_t>(length));
    if (length != 0)
        std::memcpy(s->MutableChars(), chars, length * sizeof(char16_t));
    table.strings.emplace(s->View(), s);
    return s;
}

size_t Utf16ToUtf8(const char16_t* chars, size_t length, char* out) noexcept
{
    size_t o = 0;
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        {
            uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
            out[o++] = static_cast<char>(0xF0 | (cp >> 18));
            out[o++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (c < 0x80)
        {
            out[o++] = static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out[o++] = static_cast<char>(0xC0 | (c >> 6));
            out[o++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // Includes lone surrogates, written as their own three-byte form.
            out[o++] = static_cast<char>(0xE0 | (c >> 12));
            out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[o++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return o;
}

size_t Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t o = 0;
    size_t i = 0;
    while (i < byteCount)
    {
        uint32_t b = s[i];
        if (b < 0x80)
        {
            out[o++] = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        if ((b & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        }
        else
        {
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = 1;
        for (; ok && j <= static_cast<size_t>(extra); ++j)
        {
            if (i + j >= byteCount || (s[i + j] & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF)
        {
            // One replacement for the bad lead byte; resynchronise on the next byte.
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out[o++] = static_cast<char16_t>(cp);
        }
    }
    return o;
}

} // namespace morlat

namespace System
{

morlat::Ref<String> String::New(const char16_t* chars, int32_t length)
{
    String* s = morlat::AllocateString(length);
    if (s == nullptr)
    {
        if (length < 0)
            morlat::RaiseNew<ArgumentOutOfRangeException>(MORLAT_LITERAL(u"length"));
        morlat::RaiseOutOfMemory();
    }
    if (length != 0)
        std::memcpy(s->MutableChars(), chars, static_cast<size_t>(length) * sizeof(char16_t));
    return morlat::Ref<String>(s);
}

morlat::Ref<String> String::FromUtf8(const char* utf8, size_t byteCount)
{
    String* s = morlat::StringFromUtf8(utf8, byteCount);
    if (s == nullptr)
        morlat::RaiseOutOfMemory();
    return morlat::Ref<String>(s);
}

morlat::Ref<String> String::Empty()
{
    return MORLAT_LITERAL(u"");
}

char16_t String::get_Chars(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(length_))
        morlat::RaiseIndexOutOfRange();
    return Chars()[index];
}

std::string String::ToUtf8() const
{
    std::string out(static_cast<size_t>(length_) * 3, '\0');
    out.resize(morlat::Utf16ToUtf8(Chars(), static_cast<size_t>(length_), out.data()));
    return out;
}

int32_t String::GetHashCode()
{
    // FNV-1a over the units: stable across runs, so hashed containers enumerate the same way.
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < length_; ++i)
    {
        h ^= Chars()[i];
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

bool String::Equals(morlat::Ref<Object> other)
{
    Object* o = other.Get();
    return o != nullptr && (o->GetClass()->flags & morlat::kClassString) &&
           Equals(this, static_cast<String*>(o));
}

bool String::Equals(const String* a, const String* b) noexcept
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return a->View() == b->View();
}

} // namespace System
