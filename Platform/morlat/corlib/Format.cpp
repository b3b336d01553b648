#include "Platform/morlat/corlib/Format.h"

#include <vector>

#include "Platform/morlat/corlib/Enum.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IFormattable.h"
#include "Platform/morlat/corlib/NumberFormatInfo.h"
#include "Platform/morlat/corlib/NumberFormatter.h"
#include "Platform/morlat/corlib/ValueText.h"

namespace morlat::corlib
{
namespace
{

// Indexes and alignments stop below a million; past it the item is malformed.
constexpr int32_t kCompositeLimit = 1000000;

[[noreturn]] void RaiseBadComposite()
{
    RaiseFormat();
}

bool IsCompositeDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

template <class T>
T ReadBoxed(const System::Object* box) noexcept
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(box) + Box<T>::kValueOffset);
}

// A boxed primitive written like the value itself; false for anything else.
bool AppendBoxedPrimitive(TextBuffer& out, const System::Object* box, uint32_t typeCode,
                          std::u16string_view format, System::IFormatProvider* provider)
{
    switch (typeCode)
    {
    case kTypeBoolean:
        FormatArg(ReadBoxed<bool>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeChar:
        out.Append(ReadBoxed<char16_t>(box));
        return true;
    case kTypeI1:
        FormatArg(ReadBoxed<int8_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeU1:
        FormatArg(ReadBoxed<uint8_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeI2:
        FormatArg(ReadBoxed<int16_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeU2:
        FormatArg(ReadBoxed<uint16_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeI4:
        FormatArg(ReadBoxed<int32_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeU4:
        FormatArg(ReadBoxed<uint32_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeI8:
    case kTypeIntPtr:
        FormatArg(ReadBoxed<int64_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeU8:
        FormatArg(ReadBoxed<uint64_t>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeR4:
        FormatArg(ReadBoxed<float>(box)).AppendTo(out, format, provider);
        return true;
    case kTypeR8:
        FormatArg(ReadBoxed<double>(box)).AppendTo(out, format, provider);
        return true;
    default:
        return false;
    }
}

// The value of a boxed enum, widened as its underlying type says.
int64_t BoxedEnumValue(const System::Object* box, const Class* enumClass) noexcept
{
    switch (enumClass->elementClass != nullptr ? enumClass->elementClass->elementTypeCode : uint32_t(kTypeI4))
    {
    case kTypeI1:
        return ReadBoxed<int8_t>(box);
    case kTypeU1:
        return ReadBoxed<uint8_t>(box);
    case kTypeI2:
        return ReadBoxed<int16_t>(box);
    case kTypeU2:
        return ReadBoxed<uint16_t>(box);
    case kTypeU4:
        return ReadBoxed<uint32_t>(box);
    case kTypeI8:
    case kTypeU8:
        return ReadBoxed<int64_t>(box);
    default:
        return ReadBoxed<int32_t>(box);
    }
}

Ref<System::String> FormatTextOrNull(std::u16string_view format)
{
    return format.empty() ? Ref<System::String>() : System::String::New(format);
}

} // namespace

bool AppendBoxedValue(TextBuffer& out, System::Object* box, std::u16string_view format,
                      System::IFormatProvider* provider)
{
    Class* klass = box->GetClass();
    if (klass->flags & kClassPrimitive)
        return AppendBoxedPrimitive(out, box, klass->elementTypeCode, format, provider);
    if (klass->flags & kClassEnum)
    {
        AppendEnumText(out, klass, BoxedEnumValue(box, klass), format);
        return true;
    }
    return AppendLibraryValueText(out, box, format, provider);
}

void AppendObjectText(TextBuffer& out, System::Object* object, std::u16string_view format,
                      System::IFormatProvider* provider)
{
    if (object == nullptr)
        return;
    Class* klass = object->GetClass();
    if (klass->flags & kClassString)
    {
        out.Append(static_cast<System::String*>(object));
        return;
    }
    if (AppendBoxedValue(out, object, format, provider))
        return;
    if (auto* formattable = CastToInterface<System::IFormattable>(object))
    {
        Ref<System::String> text =
            formattable->ToString(FormatTextOrNull(format), Ref<System::IFormatProvider>(provider));
        out.Append(text.Get());
        return;
    }
    out.Append(object->ToString().Get());
}

void FormatArg::AppendTo(TextBuffer& out, std::u16string_view format, System::IFormatProvider* provider) const
{
    switch (kind_)
    {
    case Kind::kNull:
        return;
    case Kind::kBoolean:
        out.Append(u_.boolean ? std::u16string_view(u"True") : std::u16string_view(u"False"));
        return;
    case Kind::kChar:
        out.Append(u_.character);
        return;
    case Kind::kSigned:
        FormatSignedInteger(out, u_.signedValue, bytes_, format, NumberFormatOf(provider));
        return;
    case Kind::kUnsigned:
        FormatUnsignedInteger(out, u_.unsignedValue, bytes_, format, NumberFormatOf(provider));
        return;
    case Kind::kSingle:
        FormatFloatingPoint(out, u_.floating, true, format, NumberFormatOf(provider));
        return;
    case Kind::kDouble:
        FormatFloatingPoint(out, u_.floating, false, format, NumberFormatOf(provider));
        return;
    case Kind::kEnum:
        AppendEnumText(out, u_.enumValue.klass, u_.enumValue.value, format);
        return;
    case Kind::kObject:
        AppendObjectText(out, u_.object, format, provider);
        return;
    }
}

void AppendCompositeFormat(TextBuffer& out, System::IFormatProvider* provider, std::u16string_view format,
                           const FormatArg* args, size_t count)
{
    const size_t length = format.size();
    size_t pos = 0;
    TextBuffer itemFormat;
    while (true)
    {
        while (pos < length)
        {
            char16_t c = format[pos++];
            if (c == u'}')
            {
                if (pos < length && format[pos] == u'}')
                    ++pos;
                else
                    RaiseBadComposite();
            }
            else if (c == u'{')
            {
                if (pos < length && format[pos] == u'{')
                {
                    ++pos;
                }
                else
                {
                    --pos;
                    break;
                }
            }
            out.Append(c);
        }
        if (pos == length)
            break;
        ++pos; // the '{'
        if (pos == length || !IsCompositeDigit(format[pos]))
            RaiseBadComposite();
        int32_t index = 0;
        do
        {
            index = index * 10 + (format[pos] - u'0');
            if (++pos == length)
                RaiseBadComposite();
        } while (IsCompositeDigit(format[pos]) && index < kCompositeLimit);
        while (format[pos] == u' ')
            if (++pos == length)
                RaiseBadComposite();
        bool leftAlign = false;
        int32_t width = 0;
        if (format[pos] == u',')
        {
            do
            {
                if (++pos == length)
                    RaiseBadComposite();
            } while (format[pos] == u' ');
            if (format[pos] == u'-')
            {
                leftAlign = true;
                if (++pos == length)
                    RaiseBadComposite();
            }
            if (!IsCompositeDigit(format[pos]))
                RaiseBadComposite();
            do
            {
                width = width * 10 + (format[pos] - u'0');
                if (++pos == length)
                    RaiseBadComposite();
            } while (IsCompositeDigit(format[pos]) && width < kCompositeLimit);
            if (width >= kCompositeLimit)
                RaiseBadComposite();
        }
        while (format[pos] == u' ')
            if (++pos == length)
                RaiseBadComposite();
        itemFormat.Truncate(0);
        if (format[pos] == u':')
        {
            ++pos;
            while (true)
            {
                if (pos == length)
                    RaiseBadComposite();
                char16_t c = format[pos++];
                if (c == u'{')
                {
                    if (pos < length && format[pos] == u'{')
                        ++pos;
                    else
                        RaiseBadComposite();
                }
                else if (c == u'}')
                {
                    if (pos < length && format[pos] == u'}')
                    {
                        ++pos;
                    }
                    else
                    {
                        --pos;
                        break;
                    }
                }
                itemFormat.Append(c);
            }
        }
        if (format[pos] != u'}')
            RaiseBadComposite();
        ++pos;
        if (static_cast<size_t>(index) >= count)
            RaiseFormat(
                u"Index (zero based) must be greater than or equal to zero and less than the size of the "
                u"argument list.");
        size_t start = out.Size();
        args[index].AppendTo(out, itemFormat.View(), provider);
        size_t written = out.Size() - start;
        if (static_cast<size_t>(width) > written)
        {
            size_t pad = static_cast<size_t>(width) - written;
            if (leftAlign)
                out.AppendRepeat(u' ', pad);
            else
                out.InsertRepeat(start, u' ', pad);
        }
    }
}

Ref<System::String> FormatArgs(System::IFormatProvider* provider, const Ref<System::String>& format,
                               const FormatArg* args, size_t count)
{
    if (format.IsNull())
        RaiseArgumentNull(u"format");
    TextBuffer out;
    AppendCompositeFormat(out, provider, format->View(), args, count);
    return out.ToManaged();
}

Ref<System::String> ConcatArgs(const FormatArg* args, size_t count)
{
    TextBuffer out;
    for (size_t i = 0; i < count; ++i)
        args[i].AppendTo(out, {}, nullptr);
    return out.ToManaged();
}

Ref<System::String> JoinArgs(const Ref<System::String>& separator, const FormatArg* args, size_t count)
{
    TextBuffer out;
    for (size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            out.Append(separator.Get());
        args[i].AppendTo(out, {}, nullptr);
    }
    return out.ToManaged();
}

} // namespace morlat::corlib

namespace System
{

using morlat::Ref;
using morlat::corlib::FormatArg;

namespace
{

// Arguments of an object array as format arguments.
std::vector<FormatArg> FormatArgsOfArray(const Ref<morlat::Array<Ref<Object>>>& values)
{
    std::vector<FormatArg> list;
    int32_t count = values->get_Length();
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        list.emplace_back(values->Elements()[i]);
    return list;
}

} // namespace

Ref<String> Format(Ref<String> format, Ref<morlat::Array<Ref<Object>>> args)
{
    return Format(Ref<IFormatProvider>(), format, args);
}

Ref<String> Format(Ref<IFormatProvider> provider, Ref<String> format, Ref<morlat::Array<Ref<Object>>> args)
{
    if (format.IsNull())
        morlat::corlib::RaiseArgumentNull(u"format");
    if (args.IsNull())
        morlat::corlib::RaiseArgumentNull(u"args");
    std::vector<FormatArg> list = FormatArgsOfArray(args);
    return morlat::corlib::FormatArgs(provider.Get(), format, list.data(), list.size());
}

Ref<String> Concat(Ref<morlat::Array<Ref<String>>> values)
{
    if (values.IsNull())
        morlat::corlib::RaiseArgumentNull(u"values");
    morlat::corlib::TextBuffer out;
    for (int32_t i = 0; i < values->get_Length(); ++i)
        out.Append(values->Elements()[i].Get());
    return out.ToManaged();
}

Ref<String> Concat(Ref<morlat::Array<Ref<Object>>> values)
{
    if (values.IsNull())
        morlat::corlib::RaiseArgumentNull(u"args");
    std::vector<FormatArg> list = FormatArgsOfArray(values);
    return morlat::corlib::ConcatArgs(list.data(), list.size());
}

Ref<String> Join(Ref<String> separator, Ref<morlat::Array<Ref<String>>> values)
{
    if (values.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    return Join(separator, values, 0, values->get_Length());
}

Ref<String> Join(Ref<String> separator, Ref<morlat::Array<Ref<String>>> values, int32_t startIndex,
                 int32_t count)
{
    if (values.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    if (startIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than 0.");
    if (count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"count", u"Count cannot be less than zero.");
    if (startIndex > values->get_Length() - count)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"startIndex", u"Index and count must refer to a location within the buffer.");
    morlat::corlib::TextBuffer out;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != 0)
            out.Append(separator.Get());
        out.Append(values->Elements()[startIndex + i].Get());
    }
    return out.ToManaged();
}

Ref<String> Join(Ref<String> separator, Ref<morlat::Array<Ref<Object>>> values)
{
    if (values.IsNull())
        morlat::corlib::RaiseArgumentNull(u"values");
    std::vector<FormatArg> list = FormatArgsOfArray(values);
    return morlat::corlib::JoinArgs(separator, list.data(), list.size());
}

} // namespace System
