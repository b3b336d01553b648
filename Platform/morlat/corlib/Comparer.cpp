#include "Platform/morlat/corlib/Comparer.h"

#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{
namespace
{

const void* ComparerBoxedValueOf(System::Object* box) noexcept
{
    return reinterpret_cast<const char*>(box) + 16;
}

// The class whose element-type code says how to read a boxed primitive or enum; null for other
// value types.
Class* ComparerPrimitiveClassOf(Class* klass) noexcept
{
    if (klass->flags & kClassEnum)
        klass = klass->elementClass;
    return (klass != nullptr && (klass->flags & kClassPrimitive)) ? klass : nullptr;
}

template <class F>
auto ComparerVisitBoxedPrimitive(Class* primitive, const void* value, F&& visit)
{
    auto read = [value]<class T>(T*)
    {
        T v;
        std::memcpy(&v, value, sizeof(T));
        return v;
    };
    switch (primitive->elementTypeCode)
    {
    case kTypeBoolean:
        return visit(read(static_cast<bool*>(nullptr)));
    case kTypeChar:
        return visit(read(static_cast<char16_t*>(nullptr)));
    case kTypeI1:
        return visit(read(static_cast<int8_t*>(nullptr)));
    case kTypeU1:
        return visit(read(static_cast<uint8_t*>(nullptr)));
    case kTypeI2:
        return visit(read(static_cast<int16_t*>(nullptr)));
    case kTypeU2:
        return visit(read(static_cast<uint16_t*>(nullptr)));
    case kTypeI4:
        return visit(read(static_cast<int32_t*>(nullptr)));
    case kTypeU4:
        return visit(read(static_cast<uint32_t*>(nullptr)));
    case kTypeI8:
        return visit(read(static_cast<int64_t*>(nullptr)));
    case kTypeU8:
        return visit(read(static_cast<uint64_t*>(nullptr)));
    case kTypeR4:
        return visit(read(static_cast<float*>(nullptr)));
    case kTypeR8:
        return visit(read(static_cast<double*>(nullptr)));
    default:
        return visit(read(static_cast<void**>(nullptr)));
    }
}

} // namespace

bool DefaultBoxedValueEquals(System::Object* a, System::Object* b)
{
    if (a == b)
        return true;
    if (b == nullptr)
        return false;
    Class* klass = a->GetClass();
    if (b->GetClass() != klass)
        return false;
    if (Class* primitive = ComparerPrimitiveClassOf(klass))
    {
        const void* other = ComparerBoxedValueOf(b);
        return ComparerVisitBoxedPrimitive(primitive, ComparerBoxedValueOf(a),
                                           [&]<class T>(T x)
                                           {
                                               T y;
                                               std::memcpy(&y, other, sizeof(T));
                                               return DefaultEquality<T>::Equal(x, y);
                                           });
    }
    // A struct compares field by field; its bytes hold exactly its fields' values.
    return std::memcmp(ComparerBoxedValueOf(a), ComparerBoxedValueOf(b), klass->elementSize) == 0;
}

int32_t DefaultBoxedValueHashCode(System::Object* a)
{
    Class* klass = a->GetClass();
    if (Class* primitive = ComparerPrimitiveClassOf(klass))
        return ComparerVisitBoxedPrimitive(primitive, ComparerBoxedValueOf(a),
                                           []<class T>(T x) { return DefaultEquality<T>::Hash(x); });
    const auto* bytes = static_cast<const unsigned char*>(ComparerBoxedValueOf(a));
    uint32_t hash = 0;
    for (uint32_t i = 0; i < klass->elementSize; ++i)
        hash = hash * 31u + bytes[i];
    return static_cast<int32_t>(hash);
}

bool ObjectEquals(System::Object* a, System::Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    Class* klass = a->GetClass();
    if (klass->flags & kClassString)
        return (b->GetClass()->flags & kClassString) &&
               System::String::Equals(static_cast<System::String*>(a), static_cast<System::String*>(b));
    // Boxed values go through their box, which runs the type's own Equals or the default above.
    return a->Equals(Ref<System::Object>(b));
}

int32_t ObjectHashCode(System::Object* a)
{
    if (a == nullptr)
        return 0;
    return a->GetHashCode();
}

int32_t ObjectCompare(System::Object* a, System::Object* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    Class* ka = a->GetClass();
    Class* kb = b->GetClass();
    if ((ka->flags & kClassString) && (kb->flags & kClassString))
        return System::Compare(Ref<System::String>(static_cast<System::String*>(a)),
                               Ref<System::String>(static_cast<System::String*>(b)));
    if (Class* primitive = ka->IsValueType() ? ComparerPrimitiveClassOf(ka) : nullptr)
    {
        if (kb != ka)
            RaiseArgument(u"Object must be of the same type.", u"obj");
        const void* other = ComparerBoxedValueOf(b);
        return ComparerVisitBoxedPrimitive(primitive, ComparerBoxedValueOf(a),
                                           [&]<class T>(T x)
                                           {
                                               T y;
                                               std::memcpy(&y, other, sizeof(T));
                                               if constexpr (std::is_pointer_v<T>)
                                                   return x < y ? -1 : (y < x ? 1 : 0);
                                               else
                                                   return DefaultOrder<T>::Compare(x, y);
                                           });
    }
    if (auto* comparable = CastToInterface<System::IComparable>(a))
        return comparable->CompareTo(Ref<System::Object>(b));
    if (auto* comparable = CastToInterface<System::IComparable>(b))
        return -comparable->CompareTo(Ref<System::Object>(a));
    RaiseArgument(u"At least one object must implement IComparable.", nullptr);
}

} // namespace morlat::corlib

namespace System::Collections
{

using morlat::Ref;

Ref<Comparer> Comparer::get_Default()
{
    static Comparer* const instance = morlat::New<Comparer>().Get();
    return Ref<Comparer>(instance);
}

int32_t Comparer::Compare(Ref<Object> x, Ref<Object> y)
{
    return morlat::corlib::ObjectCompare(x.Get(), y.Get());
}

} // namespace System::Collections

MORLAT_DESCRIBE(System::Collections::Comparer, r)
{
    r.method("Compare", &Comparer::Compare);
    r.method("get_Default", &Comparer::get_Default);
}
