#pragma once
// Class metadata: fields, methods, properties and attributes of managed classes, and calls by
// name through invoker thunks.
//
// A class lists its members in one registration block in its .cpp:
//   class Player : public System::Object
//   {
//       MORLAT_CLASS(Player, System::Object, "Assembly-CSharp", "", "Player")
//       MORLAT_MEMBERS(Player);
//       ...
//   };
//   MORLAT_DESCRIBE(Player, r)
//   {
//       r.field("health", &Player::health, morlat::kFieldPublic);
//       r.method("TakeDamage", &Player::TakeDamage);
//   }
// Fields go in declaration order. Engine message methods (Update, Start, OnDestroy, ...) need no
// line: every class registers the ones it declares itself, after the listed methods. A message
// name the class overloads must be listed, since its address alone does not say which one.
// The block runs on the first metadata query of the class.
//
// Calls use the `void** args` protocol: a value argument is passed as the address of the value,
// a reference argument as the object pointer itself, a by-reference parameter (Ref<T>&, V&, V*) as
// the address of the caller's variable. A value result comes back boxed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Ref.h"
#include "Platform/morlat/ValueClass.h"

namespace morlat
{

// Field attributes, with the managed runtime's values.
enum FieldFlags : uint32_t
{
    kFieldPrivate = 0x0001,
    kFieldPublic = 0x0006,
    kFieldAccessMask = 0x0007,
    kFieldStatic = 0x0010,
    kFieldInitOnly = 0x0020,
    kFieldNotSerialized = 0x0080,
};

enum MethodFlags : uint32_t
{
    kMethodPublic = 0x0006,
    kMethodStatic = 0x0010,
    kMethodVirtual = 0x0040,
    kMethodAbstract = 0x0400,
    kMethodGenericDefinition = 0x10000, // an open generic method: never invoked
    kMethodGenericInstance = 0x20000,   // a closed instance of a generic method
};

// The type of a field, parameter or result.
struct TypeRef
{
    Class* klass; // null for void
    bool byRef;
};

struct Attribute
{
    Class* klass;
    System::Object* instance; // kept alive by a strong GC handle for the whole process
};

struct AttributeList
{
    const Attribute* items = nullptr;
    uint32_t count = 0;
};

struct Field
{
    const char* name;
    Class* parent; // the declaring class
    TypeRef type;
    uint32_t offset; // from the start of the object
    uint32_t size;
    uint32_t flags;
    AttributeList attributes;
};

struct Method;
// Runs a method: `target` is the object for instance methods (ignored for static ones), `args`
// one pointer per parameter. May raise a managed exception.
typedef System::Object* (*Invoker)(const Method* method, void* target, void** args);

struct Method
{
    const char* name;
    Class* klass; // the declaring class
    uint32_t flags;
    uint32_t paramCount;
    const TypeRef* params;
    TypeRef returnType;
    Invoker invoker;
    alignas(16) unsigned char function[16]; // the C++ function or member-function pointer
    AttributeList attributes;

    bool IsStatic() const noexcept { return (flags & kMethodStatic) != 0; }
};

struct Property
{
    const char* name;
    Class* parent;
    const Method* getter; // either may be null
    const Method* setter;
};

// What a class declares itself, in declaration order.
struct ClassView
{
    const Field* const* fields;
    uint32_t fieldCount;
    const Method* const* methods;
    uint32_t methodCount;
    const Property* const* properties;
    uint32_t propertyCount;
    Class* const* nestedTypes;
    uint32_t nestedTypeCount;
    AttributeList attributes;
};

// The class's own members (built on the first call); an empty view for null.
ClassView GetClassView(Class* klass) noexcept;

// The first method named `name` (and taking `paramCount` parameters, any when -1) in the class's
// own methods in registration order, then in its bases'. Open generic methods are skipped.
const Method* FindMethod(Class* klass, const char* name, int32_t paramCount = -1) noexcept;
// The first instance method named `name` whose parameters take `types` (`count` of them), from
// `klass` up its bases, stopping before `stopBefore` (null searches every base). A parameter takes
// a type that is its class or derived from it, passed by value, and only when both are primitive
// or neither is: the reflection layer's search with parameter types. Null when none fits.
const Method* FindMethodByParameterTypes(Class* klass, const char* name, Class* const* types, uint32_t count,
                                         Class* stopBefore) noexcept;
// The class's own field of that name; null when it has none.
const Field* FindField(Class* klass, const char* name) noexcept;
const Property* FindProperty(Class* klass, const char* name) noexcept;
// The override of `method` that an object of class `klass` runs: the first method of the same
// name and parameter count from `klass` up to the method's own class.
const Method* FindVirtualMethod(Class* klass, const Method* method) noexcept;

bool HasAttribute(const AttributeList& list, Class* attributeClass) noexcept;
// The first attribute of that class (or derived from it); null when none.
System::Object* GetAttribute(const AttributeList& list, Class* attributeClass) noexcept;

// Whether the own fields lie in increasing order without overlap and, with their padding, cover
// the part of the object the class adds to its base: a field missing from a registration
// block shows as a hole. Classes without fields pass.
bool FieldLayoutCoversObject(Class* klass) noexcept;

// The invoke boundary: runs the method and returns its result (a reference, a boxed value, or
// null for void). Whatever the method raises comes back through `exception` (when given) and
// never unwinds into the caller; a native C++ exception comes back as ExecutionEngineException.
// An instance method without a target raises NullReferenceException the same way.
System::Object* RuntimeInvoke(const Method* method, void* target, void** args,
                              System::Exception** exception) noexcept;
// The same with the number of arguments given: a count other than the method's parameter count
// gives TargetParameterCountException instead of a call.
System::Object* RuntimeInvoke(const Method* method, void* target, void** args, uint32_t argCount,
                              System::Exception** exception) noexcept;
// Arguments as objects (value arguments boxed, by-reference ones ignored): as the reflection
// invoke does, without wrapping. The target is an object here too: a value type's instance method
// takes the box and works on its value in place (a box of another type raises TargetException).
System::Object* RuntimeInvokeObjects(const Method* method, void* target, System::Object* const* args,
                                     uint32_t argCount, System::Exception** exception) noexcept;
// The reflection invoke: an exception raised by the method is raised again wrapped in
// TargetInvocationException; a wrong argument count raises TargetParameterCountException.
Ref<System::Object> InvokeReflection(const Method* method, Ref<System::Object> target,
                                     System::Object* const* args, uint32_t argCount);

// The System.Type object of a class, made on first request and kept for the whole process.
System::Object* GetTypeObject(Class* klass) noexcept;
// The class of a type object; null for anything else.
Class* ClassFromTypeObject(System::Object* typeObject) noexcept;

// Enum member names, in declaration order: registered once per enum, before first use.
struct EnumMember
{
    const char* name;
    int64_t value;
};
void RegisterEnumMembers(Class* enumClass, const EnumMember* members, uint32_t count) noexcept;
// The first member of that value; null when none has it.
const char* GetEnumName(Class* enumClass, int64_t value) noexcept;
// The value of the member of that name (exact match); false when there is none.
bool GetEnumValue(Class* enumClass, const char* name, int64_t* value) noexcept;
uint32_t GetEnumMembers(Class* enumClass, const EnumMember** members) noexcept;

// Generic classes. The open class ("List`1") is registered on first use of any instance, so
// it is found by name; each instance is a class of its own with the same name.
Class* GetGenericDefinition(const char* image, const char* namespaze, const char* name) noexcept;

template <class T>
struct ClassOfTypeImpl
{
    static Class* Get() noexcept
    {
        if constexpr (requires { T::StaticClass(); })
            return T::StaticClass();
        else
            return ValueClass<T>::Get();
    }
};
template <class U>
struct ClassOfTypeImpl<Ref<U>>
{
    static Class* Get() noexcept { return U::StaticClass(); }
};

// The class of a type argument: Ref<U> is U's class, a value type its value class.
template <class T>
Class* ClassOfType() noexcept
{
    return ClassOfTypeImpl<T>::Get();
}

template <class... Args>
Class* const* GenericArgumentClasses() noexcept
{
    static Class* const classes[] = {ClassOfType<Args>()...};
    return classes;
}

// Interface support.
void* InterfaceCastOf(System::Object* object, Class* interfaceClass) noexcept;

template <class I>
I* CastToInterface(System::Object* object) noexcept
{
    return static_cast<I*>(InterfaceCastOf(object, I::StaticClass()));
}

// The whole managed object an interface pointer is part of.
template <class I>
System::Object* ObjectOfInterface(I* pointer) noexcept
{
    if constexpr (std::is_base_of_v<System::Object, I>)
        return pointer;
    else
        return pointer != nullptr ? static_cast<System::Object*>(dynamic_cast<void*>(pointer)) : nullptr;
}

// Registers an interface class (abstract C++ class, no managed base).
Class* DefineInterface(const char* image, const char* namespaze, const char* name,
                       void (*describe)(Class*, ClassMetadata*)) noexcept;
// Registers one instance of a generic interface ("IList`1" of Int32); as with generic classes,
// only the open definition is found by name. The type arguments are named by a function run on
// first need (GetGenericArguments): a class may implement an interface over itself
// (IComparable`1 of its own type), and it names that interface while its own record is still
// being built.
Class* DefineGenericInterface(const char* image, const char* namespaze, const char* name,
                              void (*describe)(Class*, ClassMetadata*), Class* const* (*arguments)() noexcept,
                              uint32_t argumentCount) noexcept;

template <class T>
concept InterfaceClass = !std::is_base_of_v<System::Object, T> && requires
{
    T::kMorlatInterface;
};

} // namespace morlat

// Declares an interface in its (abstract) class body.
#define MORLAT_INTERFACE(Self, imageName, namespaceName, className)                                          \
public:                                                                                                      \
    static constexpr bool kMorlatInterface = true;                                                           \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass =                                                                \
            ::morlat::DefineInterface(imageName, namespaceName, className, &::morlat::DescribeThunk<Self>);  \
        return klass;                                                                                        \
    }                                                                                                        \
    friend struct ::morlat::MemberAccess;

// Declares an instance of a generic interface template in its (abstract) class body; the
// arguments are the template's parameters and the name carries the arity ("IList`1").
#define MORLAT_GENERIC_INTERFACE(Self, imageName, namespaceName, className, ...)                             \
public:                                                                                                      \
    static constexpr bool kMorlatInterface = true;                                                           \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass = ::morlat::DefineGenericInterface(                              \
            imageName, namespaceName, className, &::morlat::DescribeThunk<Self>,                             \
            &::morlat::GenericArgumentClasses<__VA_ARGS__>,                                                  \
            static_cast<uint32_t>(std::tuple_size_v<std::tuple<__VA_ARGS__>>));                              \
        return klass;                                                                                        \
    }                                                                                                        \
    friend struct ::morlat::MemberAccess;

// Declares an instance of a generic class template in its body; the arguments are the template's
// parameters, and the name carries the arity ("List`1"):
//   template <class T> class List : public System::Object
//   { MORLAT_GENERIC_CLASS(List, System::Object, "mscorlib", "System.Collections.Generic", "List`1", T) ...
//   };
#define MORLAT_GENERIC_CLASS(Self, BaseClass, imageName, namespaceName, className, ...)                      \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass = ::morlat::DefineClass<Self>(                                   \
            imageName, namespaceName, className, ::morlat::kClassGenericInstance, nullptr,                   \
            ::morlat::GetGenericDefinition(imageName, namespaceName, className),                             \
            ::morlat::GenericArgumentClasses<__VA_ARGS__>(),                                                 \
            static_cast<uint32_t>(std::tuple_size_v<std::tuple<__VA_ARGS__>>));                              \
        return klass;                                                                                        \
    }                                                                                                        \
    explicit Self(::morlat::RawInit raw) noexcept : BaseClass(raw) {}                                        \
    friend struct ::morlat::MemberAccess;

// The registration block of a class declared with MORLAT_MEMBERS.
#define MORLAT_DESCRIBE(Self, builder) void Self::MorlatDescribe(::morlat::ClassBuilder<Self>& builder)

namespace System
{

// System.Attribute: the base of attribute classes.
class Attribute : public Object
{
    MORLAT_CLASS(Attribute, Object, "mscorlib", "System", "Attribute")
    Attribute() = default;
};

// System.Type: the reflection object of a class.
class Type final : public Object
{
    MORLAT_CLASS(Type, Object, "mscorlib", "System", "Type")
    Type() = default;
    morlat::Class* _class;
};

} // namespace System

namespace System::Reflection
{
MORLAT_EXCEPTION_CLASS(TargetInvocationException, Exception, "mscorlib", "System.Reflection");
MORLAT_EXCEPTION_CLASS(TargetParameterCountException, Exception, "mscorlib", "System.Reflection");
MORLAT_EXCEPTION_CLASS(TargetException, Exception, "mscorlib", "System.Reflection");
} // namespace System::Reflection

namespace morlat
{

// ---- Registration machinery ----------------------------------------------------------------

namespace detail
{

template <class T>
struct IsRef : std::false_type
{
};
template <class U>
struct IsRef<Ref<U>> : std::true_type
{
    using Target = U;
};

template <class U>
Class* ClassOfTarget() noexcept
{
    return U::StaticClass();
}

// The object an argument pointer holds for a reference parameter of type Ref<U>.
template <class U>
U* ReferenceFrom(System::Object* object)
{
    if constexpr (std::is_base_of_v<System::Object, U>)
    {
        if (object != nullptr && !ClassIsSubclassOf(object->GetClass(), U::StaticClass()))
            RaiseInvalidCast();
        return static_cast<U*>(object);
    }
    else
    {
        if (object == nullptr)
            return nullptr;
        U* cast = CastToInterface<U>(object);
        if (cast == nullptr)
            RaiseInvalidCast();
        return cast;
    }
}

// How one parameter type travels through `void** args`.
template <class P>
struct Param
{
    using V = std::remove_cv_t<P>;
    static TypeRef Type() noexcept { return {ValueClass<V>::Get(), false}; }
    static P From(void* arg) { return *static_cast<const V*>(arg); }
};

template <class U>
struct Param<Ref<U>>
{
    static TypeRef Type() noexcept { return {ClassOfTarget<U>(), false}; }
    static Ref<U> From(void* arg) { return Ref<U>(ReferenceFrom<U>(static_cast<System::Object*>(arg))); }
};

template <class U>
struct Param<const Ref<U>&> : Param<Ref<U>>
{
};

// An out or ref reference parameter: the caller's variable holds an object pointer.
template <class U>
struct Param<Ref<U>&>
{
    static_assert(std::is_base_of_v<System::Object, U>,
                  "by-reference interface parameters are not supported");
    static TypeRef Type() noexcept { return {ClassOfTarget<U>(), true}; }
    static Ref<U>& From(void* arg) { return *static_cast<Ref<U>*>(arg); }
};

template <class U>
struct Param<Ref<U>*>
{
    static_assert(std::is_base_of_v<System::Object, U>,
                  "by-reference interface parameters are not supported");
    static TypeRef Type() noexcept { return {ClassOfTarget<U>(), true}; }
    static Ref<U>* From(void* arg) { return static_cast<Ref<U>*>(arg); }
};

// A value passed by constant reference is passed by value in managed terms.
template <class V>
requires(!IsRef<V>::value) struct Param<const V&>
{
    static TypeRef Type() noexcept { return {ValueClass<V>::Get(), false}; }
    static const V& From(void* arg) { return *static_cast<const V*>(arg); }
};

template <class V>
requires(!IsRef<V>::value) struct Param<V&>
{
    static TypeRef Type() noexcept { return {ValueClass<V>::Get(), true}; }
    static V& From(void* arg) { return *static_cast<V*>(arg); }
};

template <class V>
requires(!IsRef<V>::value && !std::is_void_v<V>) struct Param<V*>
{
    static TypeRef Type() noexcept { return {ValueClass<V>::Get(), true}; }
    static V* From(void* arg) { return static_cast<V*>(arg); }
};

template <class R>
TypeRef ReturnType() noexcept
{
    if constexpr (std::is_void_v<R>)
        return {nullptr, false};
    else if constexpr (IsRef<R>::value)
        return {ClassOfTarget<typename IsRef<R>::Target>(), false};
    else
        return {ValueClass<std::remove_cv_t<R>>::Get(), false};
}

template <class R>
System::Object* ReturnObject(R&& result)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (IsRef<D>::value)
        return ObjectOfInterface(result.Get());
    else
        return Box<D>::Make(result).Get();
}

template <class F>
struct FunctionTraits;

template <class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    using Return = R;
    using Args = std::tuple<A...>;
    using Owner = void;
    static constexpr bool kStatic = true;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)>
{
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)>
{
    using Return = R;
    using Args = std::tuple<A...>;
    using Owner = C;
    static constexpr bool kStatic = false;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)>
{
};

template <class C>
C* TargetAs(void* target)
{
    auto* object = static_cast<System::Object*>(target);
    if (object == nullptr)
        RaiseNullReference();
    if constexpr (std::is_base_of_v<System::Object, C>)
        return static_cast<C*>(object);
    else if constexpr (!InterfaceClass<C>)
        return static_cast<C*>(target); // a value struct: the target is the unboxed value
    else
    {
        C* cast = CastToInterface<C>(object);
        if (cast == nullptr)
            RaiseInvalidCast();
        return cast;
    }
}

template <class F, class... A, size_t... I>
System::Object* InvokeWith(const Method* method, void* target, void** args, std::tuple<A...>*,
                           std::index_sequence<I...>)
{
    using Traits = FunctionTraits<F>;
    using R = typename Traits::Return;
    F fn;
    std::memcpy(&fn, method->function, sizeof(F));
    if constexpr (Traits::kStatic)
    {
        (void)target;
        if constexpr (std::is_void_v<R>)
        {
            fn(Param<A>::From(args[I])...);
            return nullptr;
        }
        else
            return ReturnObject(fn(Param<A>::From(args[I])...));
    }
    else
    {
        auto* self = TargetAs<typename Traits::Owner>(target);
        if constexpr (std::is_void_v<R>)
        {
            (self->*fn)(Param<A>::From(args[I])...);
            return nullptr;
        }
        else
            return ReturnObject((self->*fn)(Param<A>::From(args[I])...));
    }
}

template <class F>
System::Object* InvokerThunk(const Method* method, void* target, void** args)
{
    using Args = typename FunctionTraits<F>::Args;
    return InvokeWith<F>(method, target, args, static_cast<Args*>(nullptr),
                         std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <class... A>
const TypeRef* ParamTypes(std::tuple<A...>*) noexcept
{
    if constexpr (sizeof...(A) == 0)
        return nullptr;
    else
    {
        static const TypeRef types[] = {Param<A>::Type()...};
        return types;
    }
}

template <class M>
struct MemberOf;
template <class F, class C>
struct MemberOf<F C::*>
{
    using Type = F;
    using Owner = C;
};

} // namespace detail

// What a registration block fills; lives in ClassMetadata (Metadata.cpp).
struct MetadataSink;
Field* AddField(MetadataSink* sink, const Field& field) noexcept;
Method* AddMethod(MetadataSink* sink, const Method& method) noexcept;
void AddProperty(MetadataSink* sink, const char* name, const Method* getter, const Method* setter) noexcept;
// Attributes go to the class (target null) or to a field or method of it.
void AddAttribute(MetadataSink* sink, const void* target, System::Object* attribute) noexcept;
bool SinkHasMethod(MetadataSink* sink, const char* name) noexcept;
MetadataSink* SinkOf(ClassMetadata* metadata) noexcept;

class ClassBuilderBase
{
public:
    ClassBuilderBase(Class* klass, ClassMetadata* metadata) noexcept : klass_(klass), sink_(SinkOf(metadata))
    {
    }
    ClassBuilderBase(const ClassBuilderBase&) = delete;
    ClassBuilderBase& operator=(const ClassBuilderBase&) = delete;

    Class* GetClass() const noexcept { return klass_; }

    // An attribute of the class, made with its constructor's arguments.
    template <ManagedClass A, class... Args>
    void attribute(Args&&... args)
    {
        AddAttribute(sink_, nullptr, New<A>(std::forward<Args>(args)...).Get());
    }

    struct MemberHandle
    {
        MetadataSink* sink;
        const void* member;
        template <ManagedClass A, class... Args>
        MemberHandle& attribute(Args&&... args)
        {
            AddAttribute(sink, member, New<A>(std::forward<Args>(args)...).Get());
            return *this;
        }
    };

    // A method called by name. Instance methods take &Class::Name, static ones a plain function
    // pointer; a nested template or overload needs the cast that picks it.
    template <class F>
    MemberHandle method(const char* name, F function, uint32_t extraFlags = 0)
    {
        using Traits = detail::FunctionTraits<F>;
        static_assert(sizeof(F) <= sizeof(Method::function));
        Method m{};
        m.name = name;
        m.klass = klass_;
        m.flags = kMethodPublic | extraFlags | (Traits::kStatic ? kMethodStatic : 0u);
        m.paramCount = static_cast<uint32_t>(std::tuple_size_v<typename Traits::Args>);
        m.params = detail::ParamTypes(static_cast<typename Traits::Args*>(nullptr));
        m.returnType = detail::ReturnType<typename Traits::Return>();
        m.invoker = &detail::InvokerThunk<F>;
        std::memcpy(m.function, &function, sizeof(F));
        return {sink_, AddMethod(sink_, m)};
    }

    // A property: registers its accessors as the methods "get_<name>" and "set_<name>" too.
    template <class G, class S = std::nullptr_t>
    void property(const char* name, G getter, S setter = nullptr)
    {
        const Method* g = static_cast<const Method*>(method(AccessorName("get_", name), getter).member);
        const Method* s = nullptr;
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            s = static_cast<const Method*>(method(AccessorName("set_", name), setter).member);
        AddProperty(sink_, name, g, s);
    }

    bool hasMethod(const char* name) const noexcept { return SinkHasMethod(sink_, name); }

protected:
    // "get_" + name, kept for the whole process.
    static const char* AccessorName(const char* prefix, const char* name) noexcept;
    Field* AddFieldRecord(const Field& f) noexcept { return AddField(sink_, f); }

    Class* klass_;
    MetadataSink* sink_;
};

template <class T>
class ClassBuilder : public ClassBuilderBase
{
public:
    using ClassBuilderBase::ClassBuilderBase;

    // A field of T itself, in declaration order.
    template <class F, class C>
    MemberHandle field(const char* name, F C::*member, uint32_t flags = kFieldPrivate)
    {
        static_assert(std::is_same_v<C, T>, "register only the class's own fields");
        Field f{};
        f.name = name;
        f.parent = klass_;
        f.type = detail::Param<F>::Type();
        // A data-member pointer is the member's offset (Itanium C++ ABI); reading it needs no object.
        static_assert(sizeof(member) == sizeof(ptrdiff_t));
        ptrdiff_t offset;
        std::memcpy(&offset, &member, sizeof(offset));
        f.offset = static_cast<uint32_t>(offset);
        f.size = static_cast<uint32_t>(sizeof(F));
        f.flags = flags;
        return {sink_, AddFieldRecord(f)};
    }

    // A static field of T: listed in declaration order with the instance fields, at offset 0,
    // since it lives outside the object.
    template <class F>
    MemberHandle staticField(const char* name, F* address, uint32_t flags = kFieldPrivate)
    {
        (void)address;
        Field f{};
        f.name = name;
        f.parent = klass_;
        f.type = detail::Param<std::remove_cv_t<F>>::Type();
        f.size = static_cast<uint32_t>(sizeof(F));
        f.flags = flags | kFieldStatic;
        return {sink_, AddFieldRecord(f)};
    }
};

// Engine message names: a class's own member of one of these names is registered on its own.
#define MORLAT_ENGINE_MESSAGES(X)                                                                            \
    X(Update)                                                                                                \
    X(LateUpdate)                                                                                            \
    X(FixedUpdate)                                                                                           \
    X(Awake)                                                                                                 \
    X(Start)                                                                                                 \
    X(Main)                                                                                                  \
    X(OnRenderObject)                                                                                        \
    X(OnEnable) X(OnDisable) X(OnDisableINTERNAL) X(OnRenderImage) X(OnDrawGizmos) X(OnGUI) X(OnValidate) X( \
        OnSerializeNetworkView) X(OnNetworkInstantiate) X(OnDestroy) X(OnAudioFilterRead)                    \
        X(OnDidApplyAnimationProperties) X(OnStateEnter) X(OnStateExit) X(OnStateUpdate) X(OnStateMove) X(   \
            OnStateIK) X(OnStateMachineEnter) X(OnStateMachineExit) X(OnAnimatorIK) X(OnAnimatorMove)        \
            X(OnCollisionEnter) X(OnCollisionEnter2D) X(OnCollisionExit) X(OnCollisionExit2D) X(             \
                OnCollisionStay) X(OnCollisionStay2D) X(OnTriggerEnter) X(OnTriggerEnter2D) X(OnTriggerExit) \
                X(OnTriggerExit2D) X(OnTriggerStay) X(OnTriggerStay2D) X(OnWillRenderObject) X(              \
                    OnApplicationFocus) X(OnApplicationPause) X(OnApplicationQuit) X(OnBecameInvisible)      \
                    X(OnBecameVisible) X(OnBeforeTransformParentChanged) X(OnTransformParentChanged) X(      \
                        OnTransformChildrenChanged) X(OnCanvasGroupChanged) X(OnCanvasHierarchyChanged)      \
                        X(OnConnectedToServer) X(OnControllerColliderHit) X(OnDisconnectedFromMasterServer)  \
                            X(OnDisconnectedFromServer) X(OnFailedToConnect)                                 \
                                X(OnFailedToConnectToMasterServer) X(OnJointBreak) X(OnJointBreak2D)         \
                                    X(OnLevelWasLoaded) X(OnMasterServerEvent) X(OnParticleCollision)        \
                                        X(OnParticleTrigger) X(OnPlayerConnected) X(OnPlayerDisconnected)    \
                                            X(OnServerInitialized) X(OnPostRender) X(OnPreCull)              \
                                                X(OnPreRender) X(OnRectTransformDimensionsChange)            \
                                                    X(OnRectTransformRemoved) X(OnAudioConfigurationChanged) \
                                                        X(OnBeforeSerialize) X(OnAfterDeserialize)           \
                                                            X(OnDidAddComponent) X(OnDidRemoveComponent)     \
                                                                X(OnTransformChanged) X(OnLayersChanged)

struct MemberAccess
{
    template <class T>
    static void Describe(Class* klass, ClassMetadata* metadata)
    {
        ClassBuilder<T> r(klass, metadata);
        if constexpr (requires(ClassBuilder<T> & b) { T::MorlatDescribe(b); })
            T::MorlatDescribe(r);
            // Only member functions T declares itself: &T::Update of an inherited one names the base.
#define MORLAT_REGISTER_MESSAGE(Name)                                                                        \
    if constexpr (requires { &T::Name; })                                                                    \
    {                                                                                                        \
        if constexpr (std::is_member_function_pointer_v<decltype(&T::Name)>)                                 \
        {                                                                                                    \
            if constexpr (std::is_same_v<typename detail::FunctionTraits<decltype(&T::Name)>::Owner, T>)     \
            {                                                                                                \
                if (!r.hasMethod(#Name))                                                                     \
                    r.method(#Name, &T::Name);                                                               \
            }                                                                                                \
        }                                                                                                    \
    }
        MORLAT_ENGINE_MESSAGES(MORLAT_REGISTER_MESSAGE)
#undef MORLAT_REGISTER_MESSAGE
    }
};

template <class T>
void DescribeThunk(Class* klass, ClassMetadata* metadata)
{
    MemberAccess::Describe<T>(klass, metadata);
}

template <class Owner, class... Interfaces>
struct InterfaceList
{
};

template <class T, class I>
void* CastThunk(System::Object* object)
{
    return static_cast<I*>(static_cast<T*>(object));
}

template <class T, class Owner, class... Interfaces>
void FillInterfaces(ClassDefinition& d, InterfaceList<Owner, Interfaces...>*) noexcept
{
    // A class that does not list interfaces itself only inherits its base's list.
    if constexpr (std::is_same_v<Owner, T>)
    {
        static Class* const classes[] = {Interfaces::StaticClass()...};
        static const InterfaceCast casts[] = {&CastThunk<T, Interfaces>...};
        d.interfaces = classes;
        d.interfaceCasts = casts;
        d.interfaceCount = sizeof...(Interfaces);
    }
}

// `as` for interfaces: the interface pointer of an object that implements I, else null.
template <class I, class U>
requires InterfaceClass<I> I* AsInterface(Ref<U> object) noexcept
{
    return CastToInterface<I>(ObjectOfInterface(object.Get()));
}

} // namespace morlat

// Value results come back boxed.
#include "Platform/morlat/Box.h"
