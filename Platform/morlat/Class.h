#pragma once
// Class records of the managed runtime. A class record is native data that lives as long as the
// process; every managed object points at one from its header. Records are built on first use of
// a class (or at start-up for the core library) and are never freed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace System
{
class Object;
}

namespace morlat
{

struct Image;
struct Class;

// Tag of the constructor that only makes a C++ object out of zeroed collector memory (vtable and
// class pointer), without the managed constructor: objects the bridge creates "without
// constructor" are made through it.
struct RawInit
{
};

enum ClassFlags : uint32_t
{
    kClassValueType = 1u << 0,
    kClassEnum = 1u << 1,
    kClassInterface = 1u << 2,
    kClassAbstract = 1u << 3,
    kClassSealed = 1u << 4,
    kClassArray = 1u << 5,
    kClassString = 1u << 6,
    kClassPrimitive = 1u << 7,
    kClassHasFinalizer = 1u << 8,
    kClassPointerFree = 1u << 9, // instances hold no managed references: allocated unscanned
    kClassException = 1u << 10,
    kClassSerializable = 1u << 11,
    kClassGenericDefinition = 1u << 12, // an open generic type (`List`1` itself)
    kClassGenericInstance = 1u << 13,   // a closed one (`List`1` of Int32)
    kClassDelegate = 1u << 14,
};

// Element-type codes of the managed type system, as field and parameter types report them.
enum ElementTypeCode : uint8_t
{
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericInstance = 0x15,
    kTypeIntPtr = 0x18,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
};

struct ClassMetadata;

// Interface subobject of an object whose class implements the interface (C++ multiple
// inheritance puts it at an offset of its own).
typedef void* (*InterfaceCast)(System::Object* object);

// Deepest managed inheritance chain the fast subclass test supports; deeper chains are refused
// at definition and fail start-up.
constexpr uint32_t kMaxClassDepth = 32;

struct Class
{
    const char* name;      // the class's own name ("Inner" of Outer/Inner); "`N" marks generic arity
    const char* namespaze; // empty for the global namespace
    Image* image;
    Class* parent;         // null for System.Object and interfaces
    Class* declaringClass; // the outer class of a nested class, else null
    uint32_t flags;
    uint32_t depth;        // 0 for System.Object
    uint32_t instanceSize; // bytes of one instance, header included (0 for interfaces)
    uint32_t elementSize;  // arrays: bytes per element; value types: size of the unboxed value
    Class* elementClass;   // arrays: the element class; enums: the underlying class
    uint32_t rank;         // arrays: 1
    uint32_t interfaceCount;
    Class* const* interfaces;            // every interface the class itself lists, inherited ones included
    const InterfaceCast* interfaceCasts; // one per interface, same order
    uint32_t elementTypeCode;            // ElementTypeCode of a value of this class
    Class* genericDefinition;            // generic instances: the open class
    uint32_t genericArgumentCount;
    Class* const* genericArguments; // null for interfaces: see GetGenericArguments
    std::atomic<Class*> arrayClass; // the rank-1 array class of this class, built on first use
    // ancestors[d] is the base at depth d, ancestors[depth] == this.
    Class* ancestors[kMaxClassDepth];

    // Makes the C++ object (vtable and class pointer) in zeroed memory without the managed
    // constructor. Null for abstract classes, interfaces and value types.
    void (*rawConstruct)(void* memory);
    // Runs the parameterless managed constructor on an existing object; null when there is none.
    // May raise a managed exception.
    void (*defaultConstruct)(System::Object* object);
    // Throws the object as the C++ exception type of exactly this class (exception classes only).
    void (*raise)(System::Object* exception);

    // Fills the class's fields, methods, properties and attributes; run once, on the first
    // metadata query (Metadata.h). Null for classes that register nothing.
    void (*describe)(Class* klass, ClassMetadata* metadata);
    std::atomic<ClassMetadata*> metadata;
    std::atomic<System::Object*> typeObject; // the System.Type object, made on first request

    bool IsValueType() const noexcept { return (flags & kClassValueType) != 0; }
    bool IsInterface() const noexcept { return (flags & kClassInterface) != 0; }
    bool IsArray() const noexcept { return (flags & kClassArray) != 0; }
};

struct Image
{
    const char* name;         // "mscorlib", "VemroEngine", ...
    const char* assemblyName; // "mscorlib.dll", ...
};

// Is `klass` the class `parent`, derived from it, or (when checkInterfaces) implementing it?
inline bool ClassIsSubclassOf(const Class* klass, const Class* parent, bool checkInterfaces = true) noexcept
{
    if (klass == nullptr || parent == nullptr)
        return false;
    if (parent->depth <= klass->depth && klass->ancestors[parent->depth] == parent && !parent->IsInterface())
        return true;
    if (checkInterfaces && parent->IsInterface())
    {
        for (const Class* k = klass; k != nullptr; k = k->parent)
        {
            if (k == parent)
                return true;
            for (uint32_t i = 0; i < k->interfaceCount; ++i)
                if (ClassIsSubclassOf(k->interfaces[i], parent, true))
                    return true;
        }
    }
    return false;
}

// Description handed to the registry when a class is defined.
struct ClassDefinition
{
    const char* image;
    const char* namespaze;
    const char* name;
    Class* parent;
    uint32_t flags;
    uint32_t instanceSize;
    uint32_t elementSize;
    Class* elementClass;
    void (*rawConstruct)(void*);
    void (*defaultConstruct)(System::Object*);
    void (*raise)(System::Object*);
    Class* const* interfaces;
    uint32_t interfaceCount;
    const InterfaceCast* interfaceCasts;
    Class* declaringClass;
    Class* genericDefinition;
    Class* const* genericArguments;
    uint32_t genericArgumentCount;
    void (*describe)(Class* klass, ClassMetadata* metadata);
};

// Builds, registers and returns a class record. A second class of the same (image, namespace,
// name) or a chain deeper than kMaxClassDepth marks the registry inconsistent, which makes
// start-up fail; the record is still returned so callers never see null.
Class* RegisterClass(const ClassDefinition& definition) noexcept;

// The image of that name, made on first request. The name is the assembly's file name with or
// without ".dll" and any folder.
Image* GetImage(const char* name) noexcept;
Image* FindImage(const char* name) noexcept;
Image* GetCorlib() noexcept;

// Class by (image, namespace, name); null on a miss. A nested class is named by its outer
// classes and its own name joined by "/" ("Outer/Inner").
Class* FindClass(const Image* image, const char* namespaze, const char* name) noexcept;

// The name a type's text shows: namespace and name, "+" before a nested class's name, the type
// arguments of a generic instance in brackets ("System.Collections.Generic.List`1[System.Int32]"),
// "[]" after an array's element type. Empty for null.
std::string GetClassFullName(const Class* klass);

// The type arguments of a generic instance (genericArgumentCount of them); null for other classes.
// Read them through here: an interface instance names its arguments on first need.
Class* const* GetGenericArguments(const Class* klass) noexcept;

// The rank-1 array class of an element class.
Class* GetArrayClass(Class* elementClass) noexcept;

// False after a duplicate or over-deep class was registered.
bool ClassRegistryConsistent() noexcept;

// Calls `visit` for every registered class, under the registry lock (visit must not register).
void ForEachClass(void (*visit)(Class* klass, void* userData), void* userData) noexcept;

} // namespace morlat
