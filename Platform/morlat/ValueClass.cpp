#include "Platform/morlat/ValueClass.h"

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"

namespace morlat
{
namespace
{

Class* DefineAbstractBase(const char* name, Class* parent) noexcept
{
    ClassDefinition d{};
    d.image = "mscorlib";
    d.namespaze = "System";
    d.name = name;
    d.parent = parent;
    d.flags = kClassAbstract;
    d.instanceSize = sizeof(System::Object);
    return RegisterClass(d);
}

template <class T>
Class* DefinePrimitive(const char* name) noexcept
{
    ClassDefinition d{};
    d.image = "mscorlib";
    d.namespaze = "System";
    d.name = name;
    d.parent = ValueTypeClass();
    d.flags = kClassValueType | kClassSealed | kClassPrimitive | kClassPointerFree;
    d.instanceSize = static_cast<uint32_t>(sizeof(Box<T>));
    d.elementSize = static_cast<uint32_t>(sizeof(T));
    d.rawConstruct = &RawConstructThunk<Box<T>>;
    return RegisterClass(d);
}

} // namespace

Class* ValueTypeClass() noexcept
{
    static Class* const klass = DefineAbstractBase("ValueType", System::Object::StaticClass());
    return klass;
}

Class* EnumClass() noexcept
{
    static Class* const klass = DefineAbstractBase("Enum", ValueTypeClass());
    return klass;
}

Class* DefineValueClass(const char* image, const char* namespaze, const char* name, uint32_t size,
                        bool pointerFree, Class* enumUnderlying, void (*rawConstructBox)(void*),
                        void (*describe)(Class*, ClassMetadata*), uint32_t extraFlags) noexcept
{
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = enumUnderlying != nullptr ? EnumClass() : ValueTypeClass();
    d.flags = kClassValueType | kClassSealed | (pointerFree ? kClassPointerFree : 0u) |
              (enumUnderlying != nullptr ? kClassEnum : 0u) | extraFlags;
    // The boxed value sits at offset 16; the box is at least a header.
    d.instanceSize = static_cast<uint32_t>(16 + ((size + 7) & ~7u));
    d.elementSize = size;
    d.elementClass = enumUnderlying;
    d.rawConstruct = rawConstructBox;
    d.describe = describe;
    return RegisterClass(d);
}

Class* DefineGenericValueClass(const char* image, const char* namespaze, const char* name, uint32_t size,
                               bool pointerFree, void (*rawConstructBox)(void*), Class* const* arguments,
                               uint32_t argumentCount) noexcept
{
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = ValueTypeClass();
    d.flags = kClassValueType | kClassSealed | kClassGenericInstance | (pointerFree ? kClassPointerFree : 0u);
    d.instanceSize = static_cast<uint32_t>(16 + ((size + 7) & ~7u));
    d.elementSize = size;
    d.rawConstruct = rawConstructBox;
    d.genericDefinition = GetGenericDefinition(image, namespaze, name);
    d.genericArguments = arguments;
    d.genericArgumentCount = argumentCount;
    return RegisterClass(d);
}

#define MORLAT_DEFINE_PRIMITIVE(T, name)                                                                     \
    Class* ValueClass<T>::Get() noexcept                                                                     \
    {                                                                                                        \
        static Class* const klass = DefinePrimitive<T>(name);                                                \
        return klass;                                                                                        \
    }

MORLAT_DEFINE_PRIMITIVE(bool, "Boolean")
MORLAT_DEFINE_PRIMITIVE(char16_t, "Char")
MORLAT_DEFINE_PRIMITIVE(int8_t, "SByte")
MORLAT_DEFINE_PRIMITIVE(uint8_t, "Byte")
MORLAT_DEFINE_PRIMITIVE(int16_t, "Int16")
MORLAT_DEFINE_PRIMITIVE(uint16_t, "UInt16")
MORLAT_DEFINE_PRIMITIVE(int32_t, "Int32")
MORLAT_DEFINE_PRIMITIVE(uint32_t, "UInt32")
MORLAT_DEFINE_PRIMITIVE(int64_t, "Int64")
MORLAT_DEFINE_PRIMITIVE(uint64_t, "UInt64")
MORLAT_DEFINE_PRIMITIVE(float, "Single")
MORLAT_DEFINE_PRIMITIVE(double, "Double")
MORLAT_DEFINE_PRIMITIVE(void*, "IntPtr")

} // namespace morlat
